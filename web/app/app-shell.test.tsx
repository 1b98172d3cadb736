// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Portfolio } from '../engine';
import { createMemoryStore } from '../storage/memory-store';
import { SyncProvided } from '../test-support/sync-provided';
import { syncOff } from '../test-support/sync-off';
import { renderInApp, type RenderedApp } from '../test-support/render-in-app';
import { AppShell, LAZY_PARTS } from './app-shell';

let rendered: RenderedApp;

// The screens and layers as they are once loaded ahead of use (their loading
// is tested in lazy-part.test.tsx).
await Promise.all(LAZY_PARTS.map((part) => part.load()));

async function mountShell(options: { yazilabilir?: (ownerId: string) => boolean; portfolio?: Portfolio } = {}) {
  const store = createMemoryStore();
  if (options.portfolio) await store.save({ portfolio: options.portfolio, labels: new Map() });
  rendered = await renderInApp(
    <SyncProvided value={{ ...syncOff, yazilabilir: options.yazilabilir ?? syncOff.yazilabilir }}>
      <AppShell />
    </SyncProvided>,
    store,
  );
  return rendered.root;
}

afterEach(() => {
  rendered.unmount();
  vi.restoreAllMocks();
  localStorage.clear();
});

const heading = (root: HTMLElement) => root.querySelector('main > .ekran:not([hidden]) .screen h1')?.textContent;
const addEntries = (root: HTMLElement) => root.querySelectorAll('.hz-ekle, .topbar .add').length;

describe('AppShell', () => {
  it('holds the sidebar and the main area as the direct children of the window', async () => {
    const root = await mountShell();
    const window = root.querySelector('.window')!;
    expect([...window.children].slice(0, 2).map((c) => c.tagName)).toEqual(['ASIDE', 'MAIN']);
  });

  it("lists the sample's profiles after Tümü and filters by the chosen one", async () => {
    const root = await mountShell();
    const select = root.querySelector<HTMLSelectElement>('.unit select')!;
    expect([...select.options].map((o) => o.textContent)).toEqual(['Tümü', 'Kişisel', 'Mavi Çini Atölyesi']);
    expect(root.querySelector<HTMLElement>('.unit-dot')!.style.background).toBe('var(--accent)');
    await act(async () => {
      select.value = 'kisisel';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(rendered.navigation().sahip).toBe('kisisel');
  });

  it.each<[string, Portfolio | undefined, (ownerId: string) => boolean, number]>([
    ['every profile writable', undefined, () => true, 2],
    ['one writable profile', undefined, (id) => id === 'kisisel', 2],
    ['every profile read-only', undefined, () => false, 0],
    ['no profile yet', {}, () => false, 2],
  ])('offers "Ekle" with %s', async (_name, portfolio, yazilabilir, entries) => {
    const root = await mountShell({ yazilabilir, ...(portfolio ? { portfolio } : {}) });
    expect(addEntries(root)).toBe(entries);
    expect(root.querySelectorAll('.hz-odeme, .hz-ekstre, .hz-vade')).toHaveLength(6);
  });

  it.each([
    ['bugun', 'Bugün'],
    ['borclar', 'Ödemeler'],
    ['kartlar', 'Kartlar'],
    ['takvim', 'Takvim'],
    ['analiz', 'Analiz'],
    ['hareketler', 'Hareketler'],
    ['bilinmeyen', 'Hareketler'],
  ])('shows for the tab %s the screen %s', async (sekme, title) => {
    const root = await mountShell();
    await act(async () => rendered.navigation().setSekme(sekme));
    expect(heading(root)).toBe(title);
  });

  it('marks the current tab and switches by the sidebar', async () => {
    const root = await mountShell();
    const tabs = () => [...root.querySelectorAll('nav .nav')];
    expect(tabs().map((b) => b.className)).toEqual(['nav active', 'nav', 'nav', 'nav', 'nav', 'nav']);
    await act(async () => (tabs()[3] as HTMLButtonElement).click());
    expect([rendered.navigation().sekme, tabs()[3]!.className]).toEqual(['takvim', 'nav active']);
  });
});

describe('scrolling on a tab change', () => {
  async function mountWithScrollSpy() {
    const root = await mountShell();
    const main = root.querySelector('main')!;
    const scrolls = vi.fn();
    main.scrollTo = scrolls as unknown as typeof main.scrollTo;
    return { root, scrolls };
  }

  it('goes to the top on every tab change', async () => {
    const { root, scrolls } = await mountWithScrollSpy();
    await act(async () => root.querySelector<HTMLButtonElement>('nav .nav[aria-label="Analiz"]')!.click());
    expect(scrolls).toHaveBeenCalledWith(0, 0);
  });

  it('keeps the place for the due-finder jump from another tab, then lands on its first field', async () => {
    const { root, scrolls } = await mountWithScrollSpy();
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((frame) => frames.push(frame));
    await act(async () => root.querySelector<HTMLButtonElement>('.topbar .hz-vade')!.click());
    expect([rendered.navigation().sekme, scrolls.mock.calls.length]).toEqual(['kartlar', 0]);

    // The Cards screen is drawn by now; the frame finds its due finder.
    const panel = root.querySelector<HTMLElement>('#hesaplayici')!;
    const scrolledTo = vi.fn();
    panel.scrollIntoView = scrolledTo;
    frames.forEach((frame) => frame(0));
    expect(scrolledTo).toHaveBeenCalledWith({ behavior: 'smooth', block: 'start' });
    expect(document.activeElement).toBe(panel.querySelector('input'));

    // The next tab change scrolls as usual.
    await act(async () => rendered.navigation().setSekme('bugun'));
    expect(scrolls).toHaveBeenCalledTimes(1);
  });
});
