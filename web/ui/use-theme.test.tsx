// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, expect, it } from 'vitest';
import { useTheme, type Theme } from './theme';

let root: HTMLElement;
afterEach(() => {
  render(null, root);
  root.remove();
  localStorage.clear();
});

function Switch({ id }: { id: string }) {
  const [theme, setTheme] = useTheme();
  return (
    <button type="button" id={id} data-tema={theme} onClick={() => setTheme(theme === 'koyu' ? 'acik' : 'koyu')} />
  );
}

it('keeps every switch on the page on the chosen theme, applied and stored', async () => {
  localStorage.setItem('tesmaron.tema', 'koyu');
  root = document.createElement('div');
  document.body.append(root);
  await act(async () =>
    render(
      <>
        <Switch id="a" />
        <Switch id="b" />
      </>,
      root,
    ),
  );
  const theme = (id: string) => root.querySelector(`#${id}`)!.getAttribute('data-tema') as Theme;
  await act(async () => root.querySelector<HTMLButtonElement>('#a')!.click());
  expect([theme('a'), theme('b')]).toEqual(['acik', 'acik']);
  expect(document.documentElement.getAttribute('data-theme')).toBe('light');
  expect(localStorage.getItem('tesmaron.tema')).toBe('acik');
});
