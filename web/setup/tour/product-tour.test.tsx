// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it } from 'vitest';
import type { Layer } from '../../state/layer';
import { openForm, type FormDriver } from '../../test-support/form-driver';
import { TOUR_PAGES } from './tour-pages';
import { TourLayer } from './tour-layer';

let view: FormDriver | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});

const q = (selector: string) => document.querySelector<HTMLElement>(selector);
const all = (selector: string) => [...document.querySelectorAll<HTMLElement>(selector)];
const buttons = () => all('.tr-alt > button').map((b) => b.textContent);
const heading = () => q('#tr-baslik')?.textContent;
const key = (k: string) => act(async () => void window.dispatchEvent(new KeyboardEvent('keydown', { key: k })));

async function openTour(layer: Layer = { type: 'tur' }) {
  view = await openForm(layer, <TourLayer />);
  return view;
}

describe('the product tour', () => {
  it('pages with the arrow keys, staying put at either end', async () => {
    await openTour();
    expect([heading(), buttons()]).toEqual(['Bütün ödemelerin tek takvimde', ['İleri']]);
    await key('ArrowLeft');
    expect(heading()).toBe(TOUR_PAGES[0]!.baslik);
    for (let k = 0; k < TOUR_PAGES.length; k++) await key('ArrowRight');
    expect([heading(), buttons()]).toEqual(['Verin sende, şifreli', ['Geri', 'İlk ödemeni ekle']]);
    await key('ArrowLeft');
    expect(heading()).toBe(TOUR_PAGES[7]!.baslik);
  });

  it('marks only the current dot, and a dot goes to its page', async () => {
    await openTour();
    const dots = all('.tr-noktalar button');
    expect(dots[2]!.getAttribute('aria-label')).toBe('3. sayfa: Ekstre gelince tutarı yaz');
    await act(async () => dots[6]!.click());
    expect(all('[aria-current="step"]')).toEqual([dots[6]]);
    expect([heading(), q('.tr-nerede')?.textContent]).toEqual(['Alışverişi hangi kartla yapmalı?', 'Nerede: Üstteki Vade bul']);
  });

  it('shows where to find the feature on four pages only', async () => {
    await openTour();
    const shown: string[] = [];
    for (const page of TOUR_PAGES) {
      if (q('.tr-nerede')) shown.push(page.id);
      await act(async () => q('.tr-alt .btn-primary')!.click());
    }
    expect(shown).toEqual(['ekle', 'ekstre', 'odeme', 'vade']);
  });

  it.each<[string, Layer, (t: FormDriver) => Promise<void>, Layer | null]>([
    ['Escape from the wizard', { type: 'tur', geri: { type: 'sihirbaz' } }, () => key('Escape'), { type: 'sihirbaz' }],
    ['the close button from Settings', { type: 'tur', geri: { type: 'settings' } }, (t) => t.click('.tr-kapat'), { type: 'settings' }],
    [
      '"İlk ödemeni ekle", with nothing to come back to',
      { type: 'tur', geri: { type: 'sihirbaz' } },
      async (t) => {
        await act(async () => all('.tr-noktalar button').at(-1)!.click());
        await t.click('.tr-alt .btn-primary');
      },
      { type: 'add' },
    ],
  ])('%s', async (_, layer, leave, after) => {
    const t = await openTour(layer);
    await leave(t);
    expect(t.navigation().katman).toEqual(after);
  });

  it('starts on the first page each time and stops listening for keys once closed', async () => {
    const t = await openTour({ type: 'tur', geri: { type: 'settings' } });
    await key('ArrowRight');
    await key('Escape');
    await key('Escape');
    expect(t.navigation().katman).toEqual({ type: 'settings' });
    await act(async () => t.navigation().open({ type: 'tur' }));
    expect([heading(), document.activeElement]).toEqual([TOUR_PAGES[0]!.baslik, q('.sh-arka')]);
  });

  it('takes a key pressed as soon as it is drawn, before the frame after it', async () => {
    const t = await openTour({ type: 'tur', geri: { type: 'settings' } });
    await key('Escape');
    // Opened outside act: the update is drawn, and nothing that waits for a frame has run yet.
    t.navigation().open({ type: 'tur' });
    await Promise.resolve();
    expect(heading()).toBe(TOUR_PAGES[0]!.baslik);
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight' }));
    await act(async () => {});
    expect(heading()).toBe(TOUR_PAGES[1]!.baslik);
  });

  it('draws a scene for every page', async () => {
    await openTour();
    const scenes: string[] = [];
    let calendarCells = 0;
    for (let k = 0; k < TOUR_PAGES.length; k++) {
      scenes.push(q('.tr-sahne > .tr-g')!.className);
      calendarCells += all('.tr-izgara span').length;
      await key('ArrowRight');
    }
    expect(scenes).toEqual(['tr-g tr-hos', 'tr-g tr-ekle', 'tr-g tr-form', 'tr-g tr-liste', 'tr-g tr-blok', 'tr-g tr-takvim', 'tr-g tr-vade', 'tr-g tr-grafik', 'tr-g tr-guven']);
    expect(calendarCells).toBe(42);
  });
});
