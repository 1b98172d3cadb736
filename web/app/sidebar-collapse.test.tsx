// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubFailingStorage } from '../test-support/failing-storage';
import { useSidebarCollapse } from './sidebar-collapse';

const KEY = 'tesmaron.kenar-dar';
let root: HTMLElement;

function Probe() {
  const [collapsed, toggle] = useSidebarCollapse();
  return (
    <div>
      <output>{collapsed ? 'dar' : 'genis'}</output>
      <button type="button" onClick={toggle} />
      <input />
      <textarea />
      <select />
      <div class="yazi" contentEditable />
    </div>
  );
}

async function mount() {
  root = document.createElement('div');
  document.body.append(root);
  await act(async () => render(<Probe />, root));
}

const shown = () => root.querySelector('output')!.textContent;

async function ctrlB(target: EventTarget, mods: KeyboardEventInit = {}) {
  const event = new KeyboardEvent('keydown', { key: 'b', ctrlKey: true, bubbles: true, cancelable: true, ...mods });
  await act(async () => {
    target.dispatchEvent(event);
  });
  return event;
}

afterEach(() => {
  render(null, root);
  root.remove();
  vi.unstubAllGlobals();
  localStorage.clear();
});

describe('useSidebarCollapse', () => {
  it.each<[string | null, string]>([
    ['1', 'dar'],
    ['0', 'genis'],
    ['true', 'genis'],
    [null, 'genis'],
  ])('starts from a stored %s as %s', async (stored, expected) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    await mount();
    expect(shown()).toBe(expected);
  });

  it('toggles on Ctrl+B and ⌘+B outside fields and keeps the flag', async () => {
    await mount();
    const first = await ctrlB(document.body);
    expect(first.defaultPrevented).toBe(true);
    expect([shown(), localStorage.getItem(KEY)]).toEqual(['dar', '1']);
    await ctrlB(root.querySelector('button')!, { ctrlKey: false, metaKey: true });
    expect([shown(), localStorage.getItem(KEY)]).toEqual(['genis', '0']);
  });

  it.each<[string, string, KeyboardEventInit]>([
    ['an input', 'input', {}],
    ['a textarea', 'textarea', {}],
    ['a select', 'select', {}],
    ['an editable element', '.yazi', {}],
    ['the page, with Shift held', 'button', { shiftKey: true }],
    ['the page, with Alt held', 'button', { altKey: true }],
  ])('leaves Ctrl+B alone in %s', async (_name, selector, mods) => {
    await mount();
    const event = await ctrlB(root.querySelector(selector)!, mods);
    expect(event.defaultPrevented).toBe(false);
    expect(shown()).toBe('genis');
  });

  it('starts expanded and still toggles when the storage fails', async () => {
    stubFailingStorage();
    await mount();
    expect(shown()).toBe('genis');
    await act(async () => root.querySelector('button')!.click());
    expect(shown()).toBe('dar');
  });
});
