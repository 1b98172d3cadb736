// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { expect, it, vi } from 'vitest';
import { reportError } from '../sync/error-reports';
import { ErrorBoundary } from './error-boundary';

vi.mock('../sync/error-reports', () => ({ reportError: vi.fn() }));

it('shows the failure in place of the screen and draws it again on "Yeniden dene"', async () => {
  const log = vi.spyOn(console, 'error').mockImplementation(() => {});
  let broken = true;
  function Screen() {
    if (broken) throw new Error('çizilemedi');
    return <p>ekran</p>;
  }
  const root = document.createElement('div');
  await act(async () => {
    render(
      <ErrorBoundary>
        <Screen />
      </ErrorBoundary>,
      root,
    );
  });
  expect(root.querySelector('.hata-siniri[role=alert] h2')?.textContent).toBe('Bu ekran açılamadı');
  expect(root.querySelector('.hata-siniri code')?.textContent).toBe('çizilemedi');
  expect(log).toHaveBeenCalledWith('Ekran hatası', expect.any(Error), expect.anything());
  expect(reportError).toHaveBeenCalledWith(expect.objectContaining({ message: 'çizilemedi' }), 'ekran');

  broken = false;
  await act(async () => root.querySelector<HTMLButtonElement>('.hata-siniri-dugmeler .btn-primary')!.click());
  expect(root.innerHTML).toBe('<p>ekran</p>');
  log.mockRestore();
});
