// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SyncProvided } from '../test-support/sync-provided';
import { syncOff } from '../test-support/sync-off';
import { renderInApp, type RenderedApp } from '../test-support/render-in-app';
import { AppShell, LAZY_PARTS } from './app-shell';

let rendered: RenderedApp;

await Promise.all(LAZY_PARTS.map((part) => part.load()));

async function mountShell() {
  rendered = await renderInApp(
    <SyncProvided value={syncOff}>
      <AppShell />
    </SyncProvided>,
  );
  return rendered.root;
}

afterEach(() => {
  rendered.unmount();
  localStorage.clear();
});

const screens = (root: HTMLElement) => [...root.querySelectorAll<HTMLElement>('main > .ekran')];
const shown = (root: HTMLElement) => screens(root).filter((s) => !s.hidden);
const headingOf = (screen: Element) => screen.querySelector('.screen-head h1')?.textContent;
const show = (sekme: string) => act(async () => rendered.navigation().setSekme(sekme));

describe('the screens of the main area', () => {
  it('keeps a screen drawn before, hidden, while another is shown', async () => {
    const root = await mountShell();
    const today = shown(root)[0]!;
    await show('analiz');
    expect(shown(root).map(headingOf)).toEqual(['Analiz']);
    expect(today.isConnected && today.hidden).toBe(true);
    await show('bugun');
    expect(shown(root)).toEqual([today]);
  });

  it('leaves a hidden screen as it was drawn through a change, and shows the change once it is shown', async () => {
    const root = await mountShell();
    await show('borclar');
    const payments = shown(root)[0]!;
    await show('bugun');
    const before = payments.innerHTML;
    expect(before).toContain('İhtiyaç Kredisi');
    await act(async () => {
      await rendered.actions().update((s) => ({ ...s, labels: new Map([...s.labels, ['kredi', { name: 'Ev Kredisi' }]]) }));
    });
    expect(payments.innerHTML).toBe(before);
    await show('borclar');
    expect(payments.textContent).toContain('Ev Kredisi');
    expect(payments.textContent).not.toContain('İhtiyaç Kredisi');
  });

  it('draws the other screens ahead, hidden, once the first frame is drawn', async () => {
    const root = await mountShell();
    await vi.waitFor(() => expect(screens(root)).toHaveLength(6), { timeout: 10_000 });
    expect(shown(root).map(headingOf)).toEqual(['Bugün']);
    expect(screens(root).map(headingOf)).toEqual(['Bugün', 'Ödemeler', 'Kartlar', 'Takvim', 'Analiz', 'Hareketler']);
  });
});
