// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Portfolio } from '../../engine';
import type { Label } from '../../state/item-label';
import { addPayment } from '../../state/mutations';
import { createMemoryStore } from '../../storage/memory-store';
import { permissionsOf, type Permissions } from '../../sync/permissions';
import type { Role } from '../../sync/roles';
import { SyncProvided } from '../../test-support/sync-provided';
import { renderInApp, type RenderedApp } from '../../test-support/render-in-app';
import { syncOff } from '../../test-support/sync-off';
import { TodayHost } from '../../test-support/today-host';
import { card, obligation, paid, stateOf } from '../../test-support/view-fixtures';

// The demo store's day: Saturday 14 November 2026. Its week runs to Friday the 20th.

let shown: RenderedApp | null = null;

async function showToday(portfolio: Portfolio, labels: Record<string, Label> = {}, yetkiOf: (id: string) => Permissions = syncOff.yetkiOf) {
  const store = createMemoryStore();
  await store.save(stateOf(portfolio, labels));
  shown = await renderInApp(
    <SyncProvided value={{ ...syncOff, yetkiOf }}>
      <TodayHost />
    </SyncProvided>,
    store,
  );
  // The rows below the first screenful come a frame after it.
  await act(() => new Promise<void>((drawn) => requestAnimationFrame(() => requestAnimationFrame(() => drawn()))));
  return shown.root;
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  shown?.unmount();
  shown = null;
});

const texts = (root: HTMLElement, selector: string) => [...root.querySelectorAll(selector)].map((el) => el.textContent);

async function click(element: Element | null) {
  await act(async () => {
    (element as HTMLElement).click();
  });
}

/** A monthly bill of `lira` first due on `date`. */
const bill = (id: string, lira: number, date: string | null) =>
  obligation(id, { kind: 'recurring', amount: lira * 100, first_date: date, source_id: 'bank' });

describe('Today', () => {
  it('on an empty portfolio shows zeros, the empty texts and twelve bars at the floor', async () => {
    const root = await showToday({});
    const expected: [string, (string | null)[]][] = [
      ['.screen-head p', ['Cumartesi, 14 Kasım']],
      ['.bg-deger b', ['₺0']],
      ['.bg-alt', ['0 ödeme']],
      ['.bg-bos', ['Önümüzdeki 7 günde ödeme yok.']],
      ['.deck-cap', []],
      ['.av dd.num', ['—']],
      ['.av small', ['Kartlara limit ekle']],
      ['.odemeler .empty', ['Bu hafta ödeme yok']],
      ['.kesimler .empty', ['Kesim günü olan kart yok']],
      ['.chart-note', []],
    ];
    for (const [selector, want] of expected) expect(texts(root, selector), selector).toEqual(want);
    const days = [...root.querySelectorAll('.bg-gunler button')];
    expect(days.map((day) => day.getAttribute('title'))).toEqual(Array(7).fill('Ödeme yok'));
    expect(days[0]!.getAttribute('aria-label')).toBe('Bugün 14, ödeme yok, takvimde aç');
    expect([...root.querySelectorAll<HTMLElement>('.bar')].map((bar) => bar.style.height)).toEqual(Array(12).fill('4%'));
  });

  it('lists six of seven upcoming rows, counts all seven in the total, and expands', async () => {
    const dates = ['2026-11-16', '2026-11-16', '2026-11-17', '2026-11-18', '2026-11-19', '2026-11-19', '2026-11-20'];
    const root = await showToday({ obligations: dates.map((date, k) => bill(`f${k + 1}`, (k + 1) * 100, date)) });
    expect(root.querySelectorAll('.od-li')).toHaveLength(6);
    expect(texts(root, '.od-grup h3 .num')).toEqual(['₺2.800']);
    const more = root.querySelector('.od-hepsi.alt')!;
    expect(more.textContent).toBe('1 ödeme daha');
    expect(more.getAttribute('aria-expanded')).toBe('false');
    await click(more);
    expect(root.querySelectorAll('.od-li')).toHaveLength(7);
    expect(more.textContent).toBe('Daha az göster');
    expect(more.getAttribute('aria-expanded')).toBe('true');
  });

  it.each([
    // role, the actions of a card row without an amount and of a bill
    ['sahip', ['Ekstre gir', 'Ödendi']],
    ['muhasebeci', ['', 'Ödendi']],
    ['goruntuleyici', ['', '']],
  ] as [Role, string[]][])('gives the role %s only the actions its rights allow', async (role, actions) => {
    // The card is cut on the 10th without a statement and falls due on the 20th.
    const root = await showToday({ cards: [card('K', 10)], obligations: [bill('su', 300, '2026-11-18')] }, { K: { name: 'Kart' } }, () =>
      permissionsOf(role),
    );
    const rows = [...root.querySelectorAll('.od-li')];
    expect(rows.map((row) => row.querySelector('b')!.textContent)).toEqual(['su', 'Kart']);
    expect(rows.map((row) => row.lastElementChild!.textContent)).toEqual([actions[1], actions[0]]);
  });

  it('opens the pay and statement layers with the row keys', async () => {
    const root = await showToday({ cards: [card('K', 10)], obligations: [bill('su', 300, '2026-11-18')] });
    await click(root.querySelector('[aria-label="su ödendi"]'));
    expect(shown!.navigation().katman).toEqual({ type: 'pay', item_ref: 'recurring|su|2026-11-18' });
    await click(root.querySelector('[aria-label="K ekstre gir"]'));
    expect(shown!.navigation().katman).toEqual({ type: 'statement', ref: 'K' });
  });

  it('counts overdue and undated rows in "Bu ay" only', async () => {
    const root = await showToday({
      obligations: [bill('gecmis', 100, '2026-11-02'), bill('hafta', 200, '2026-11-17'), bill('sonra', 300, '2026-11-27'), bill('tarihsiz', 400, null)],
    });
    const period = (name: string) => click([...root.querySelectorAll('.bg-donem button')].find((b) => b.textContent === name)!);
    const figures = () => [root.querySelector('.bg-etiket')!.textContent, root.querySelector('.bg-deger b')!.textContent, root.querySelector('.bg-alt')!.textContent];
    expect(figures()).toEqual(['7 gün içinde ödenecek', '₺200', '1 ödeme · son gün 17 Kas']);
    await period('Bugün');
    expect(figures()).toEqual(['Bugün ödenecek', '₺0', '0 ödeme']);
    expect(texts(root, '.bg-bos')).toEqual(['Bugün ödenecek bir şey yok.']);
    await period('Bu ay');
    expect(figures()).toEqual(['Bu ay ödenecek', '₺1.000', '4 ödeme']);
    expect(root.querySelector('.bg-donem [aria-pressed="true"]')!.textContent).toBe('Bu ay');
  });

  it('counts in "Bu ay" and "Bu ay en az" what earlier months left unpaid, and says so', async () => {
    // A cheque of October never paid, and this month's bill.
    const cheque = obligation('cek', { kind: 'cheque', amount: 50_000, first_date: '2026-10-20', count: 1 });
    const root = await showToday({ obligations: [cheque, bill('hafta', 200, '2026-11-17')] });
    await click([...root.querySelectorAll('.bg-donem button')].find((b) => b.textContent === 'Bu ay')!);
    expect([root.querySelector('.bg-deger b')!.textContent, root.querySelector('.bg-alt')!.textContent]).toEqual(['₺700', '2 ödeme · 1 gecikmiş dahil']);
    expect(texts(root, '.defter dl > div:first-child dd')).toEqual(['₺700', '₺500 gecikmiş dahil']);
  });

  it('opens a deck card by Enter or Space only while the card itself has the focus', async () => {
    const root = await showToday({ cards: [card('A', 5), card('B', 9)] }, { A: { name: 'Ana' } });
    const [first, second] = [...root.querySelectorAll<HTMLElement>('.deck-card')];
    expect(first!.getAttribute('title')).toBe('Ana ayrıntısı');
    expect(second!.style.getPropertyValue('--i')).toBe('1');
    const press = (target: Element, key: string) =>
      act(async () => {
        target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
      });
    await press(first!.querySelector('.ky-face')!, 'Enter');
    expect(shown!.navigation().katman).toBeNull();
    await press(second!, ' ');
    expect(shown!.navigation().katman).toEqual({ type: 'detail', ref: 'B' });
    await press(first!, 'Enter');
    expect(shown!.navigation().katman).toEqual({ type: 'detail', ref: 'A' });
  });
});

describe('Today after a change', () => {
  it('shows the change above and in the upcoming rows at once, and the rows below as a fresh Today over the changed state does', async () => {
    const portfolio = { obligations: [bill('su', 300, '2026-11-18'), bill('kira', 900, '2026-11-16')] };
    const payment = paid({ kind: 'recurring', obligation_id: 'su', original_date: '2026-11-18' }, 30_000, '2026-11-14');
    const below = (root: HTMLElement) => texts(root, '.row-mid, .row-bottom');
    const fresh = below(await showToday({ ...portfolio, payments: [payment] }));
    shown!.unmount();

    const root = await showToday(portfolio);
    const hero = () => root.querySelector('.bg-deger b')!.textContent;
    const upcoming = () => texts(root, '.odemeler .od-li b');
    expect([hero(), upcoming()]).toEqual(['₺1.200', ['kira', 'su']]);
    expect(below(root)).not.toEqual(fresh);
    await act(async () => {
      await shown!.actions().update((state) => addPayment(state, payment));
    });
    // The row paid from the upcoming list leaves it with the hero's change.
    expect([hero(), upcoming()]).toEqual(['₺900', ['kira']]);
    // The rest below follows a frame later.
    await vi.waitFor(() => expect(below(root)).toEqual(fresh), { timeout: 5000 });
  });
});

describe('the first-steps card', () => {
  it('counts the cards still without a statement, and "Gizle" hides it for good', async () => {
    let root = await showToday({ cards: [card('A', 5), card('B', 9)] });
    expect(texts(root, '.ia-liste li')).toEqual(['✓Kartlarını ekle', 'Son ekstreleri gir (2 kart)', 'Kredi ve düzenli ödemeler']);
    expect(texts(root, '.ilk-adimlar p')).toEqual(['1 / 3 tamamlandı']);
    await click(root.querySelector('.ia-gizle'));
    expect(root.querySelector('.ilk-adimlar')).toBeNull();
    expect(JSON.parse(localStorage.getItem('tesmaron.kurulum')!)).toMatchObject({ bitti: true });

    shown!.unmount();
    root = await showToday({ cards: [card('A', 5), card('B', 9)] });
    expect(root.querySelector('.ilk-adimlar')).toBeNull();
  });
});
