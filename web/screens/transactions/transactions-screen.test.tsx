// @vitest-environment happy-dom
import { useState } from 'preact/hooks';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { addDays, type Payment, type Portfolio } from '../../engine';
import { addPayment } from '../../state/mutations';
import type { AppState } from '../../state/store';
import { renderWithState, type RenderedApp } from '../../test-support/render-in-app';
import { card, obligation, paid, stateOf } from '../../test-support/view-fixtures';
import { FIRST_STEP } from '../../ui/drawn-in-steps';
import { ROWS_PER_PART, TransactionsScreen } from './transactions-screen';

let rendered: RenderedApp;
afterEach(() => rendered.unmount());

const busy = (root: HTMLElement) => root.querySelector('.hr-yukleniyor[aria-busy="true"]');

/** Waits until the rows are worked out: the list is busy until then. */
async function listed(root: HTMLElement) {
  await vi.waitFor(() => expect(busy(root)).toBeNull());
}

/** The screen over `state`, its rows worked out. */
async function mount(state: AppState): Promise<RenderedApp> {
  const app = await renderWithState(<TransactionsScreen />, state);
  await listed(app.root);
  return app;
}

// The demo store's day is Saturday 14 November 2026. Card K's November
// statement was paid twice on the 10th, and the first payment was reversed;
// a payment dated after today has been entered too. The bill belongs to the
// second profile.
const period = { kind: 'card', source_id: 'K', period: '2026-11' } as const;
const first: Payment = { ...paid(period, 100_000, '2026-11-10'), id: 'a' };
const second: Payment = { ...paid(period, 50_000, '2026-11-10'), id: 'b' };
const reversal: Payment = { ...first, id: 'c', kind: 'reversal', amount: null, reverses: 'a', paid_on: '2026-11-12' };
const later: Payment = { ...paid(period, 10_000, '2026-11-20'), id: 'd' };
const bill = obligation('R', { amount: 50_000, first_date: '2026-10-10', source_id: 'bank', owner_id: 'dukkan' });
const portfolio: Portfolio = {
  owners: [
    { id: 'ev', name: 'Ev', color: '#19b5a8' },
    { id: 'dukkan', name: 'Dükkan', color: '#4c7dff' },
  ],
  cards: [{ ...card('K', 4, { '2026-11-04': 500_000 }), owner_id: 'ev' }],
  obligations: [bill],
  payments: [later, second, first, reversal, paid({ kind: 'recurring', obligation_id: 'R', original_date: '2026-10-10' }, 50_000, '2026-10-10')],
};
const state = stateOf(portfolio, { K: { name: 'Şahsi kart' }, R: { name: 'Çiçekçi' } });

const rows = (root: HTMLElement) => [...root.querySelectorAll<HTMLButtonElement>('.hr-row')];
const options = (root: HTMLElement) => [...root.querySelectorAll('select option')].map((o) => o.textContent);
const names = (root: HTMLElement) => rows(root).map((row) => row.getAttribute('aria-label'));

async function choose(root: HTMLElement, { record, type }: { record?: string; type?: string }) {
  if (record !== undefined) {
    const select = root.querySelector<HTMLSelectElement>('select[aria-label="Kayıt"]')!;
    await act(() => {
      select.value = record;
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
  }
  if (type !== undefined) {
    const option = [...root.querySelectorAll<HTMLButtonElement>('[role="radio"]')].find((b) => b.textContent === type)!;
    await act(() => option.click());
  }
}

describe('TransactionsScreen', () => {
  it('lists what happened up to today, newest first, a day in id order, by month', async () => {
    rendered = await mount(state);
    const { root } = rendered;
    expect(names(root)).toEqual([
      '12 Per, Şahsi kart, Ödeme geri alındı, 12 Kas',
      '10 Sal, Şahsi kart, Ödeme · sonra geri alındı, ₺1.000,00, 10 Kas',
      '10 Sal, Şahsi kart, Ödeme, ₺500,00, 10 Kas',
      '4 Çar, Şahsi kart, Ekstre girildi, ₺5.000,00, 4 Kas',
      '10 Cmt, Çiçekçi, Ödeme, ₺500,00, 10 Eki',
    ]);
    expect([...root.querySelectorAll('.hr-month h2')].map((h) => h.textContent)).toEqual(['Kasım 2026', 'Ekim 2026']);
    expect(root.querySelector('.hr-count')!.textContent).toBe('5 hareket');
    expect(root.querySelector('.hr-row .hr-date')!.textContent).toBe('12 Per');
  });

  it('mutes a reversed payment and its reversal, and only those', async () => {
    rendered = await mount(state);
    expect(rows(rendered.root).map((row) => row.className)).toEqual([
      'hr-row t-geri muted',
      'hr-row t-odeme muted',
      'hr-row t-odeme',
      'hr-row t-ekstre',
      'hr-row t-odeme',
    ]);
  });

  it('offers the records in Turkish order and filters by record and type', async () => {
    rendered = await mount(state);
    const { root } = rendered;
    // The choices come a frame after the rows.
    await vi.waitFor(() => expect(options(root)).toEqual(['Bütün kayıtlar', 'Çiçekçi', 'Şahsi kart']));
    await choose(root, { type: 'Ekstreler' });
    expect(names(root)).toEqual(['4 Çar, Şahsi kart, Ekstre girildi, ₺5.000,00, 4 Kas']);
    expect(root.querySelector('[aria-checked="true"]')!.textContent).toBe('Ekstreler');
    await choose(root, { record: 'R', type: 'Geri almalar' });
    expect(rows(root)).toHaveLength(0);
    expect(root.querySelector('.hr-empty')!.textContent).toBe('Bu süzgeçte hareket yok.');
    expect(root.querySelector('.hr-count')!.textContent).toBe('0 hareket');
  });

  it("keeps the filters and recomputes the rows for the sidebar's profile", async () => {
    rendered = await mount(state);
    const { root, navigation } = rendered;
    await choose(root, { type: 'Ödemeler' });
    await act(() => navigation().setSahip('dukkan'));
    await listed(root);
    expect(names(root)).toEqual(['10 Cmt, Çiçekçi, Ödeme, ₺500,00, 10 Eki']);
    expect(root.querySelector('[aria-checked="true"]')!.textContent).toBe('Ödemeler');
    await vi.waitFor(() => expect(options(root)).toEqual(['Bütün kayıtlar', 'Çiçekçi']));
  });

  it('keeps offering the chosen record while the choices of new rows are sorted', async () => {
    rendered = await mount(state);
    const { root } = rendered;
    await vi.waitFor(() => expect(options(root)).toHaveLength(3));
    await choose(root, { record: 'R' });
    await act(() => rendered.navigation().setSahip('dukkan'));
    await listed(root);
    const select = root.querySelector<HTMLSelectElement>('select[aria-label="Kayıt"]')!;
    expect(select.value).toBe('R');
    expect(names(root)).toEqual(['10 Cmt, Çiçekçi, Ödeme, ₺500,00, 10 Eki']);
    await vi.waitFor(() => expect(options(root)).toEqual(['Bütün kayıtlar', 'Çiçekçi']));
    expect(select.value).toBe('R');
  });

  it('opens the detail drawer of the row\'s record', async () => {
    rendered = await mount(state);
    await act(() => rows(rendered.root)[4]!.click());
    expect(rendered.navigation().katman).toEqual({ type: 'detail', ref: 'R' });
  });
});

describe('TransactionsScreen with a long log', { timeout: 30_000 }, () => {
  // A balance entered every day since 1 January: more rows than one part.
  const days = ROWS_PER_PART + 30;
  const snapshots = Array.from({ length: days }, (_, k) => ({ as_of: addDays('2026-01-01', k), amount: 100_000 + k, entered_by: 'user' as const }));
  const long = stateOf({ cards: [card('K', 4, {}, { balance_snapshots: snapshots })] }, { K: { name: 'Kart' } });
  let observed: ((entries: { isIntersecting: boolean }[]) => void)[] = [];

  afterEach(() => vi.unstubAllGlobals());

  function stubObserver() {
    observed = [];
    vi.stubGlobal(
      'IntersectionObserver',
      class {
        constructor(callback: (entries: { isIntersecting: boolean }[]) => void) {
          observed.push(callback);
        }
        observe() {}
        disconnect() {}
      },
    );
  }

  it('draws a first step, more as the end comes near or the focus reaches it, and starts again for a new filter', async () => {
    stubObserver();
    rendered = await mount(long);
    const { root } = rendered;
    expect(rows(root)).toHaveLength(FIRST_STEP);
    // The rows came after the first frame: so does the watch on their end.
    await vi.waitFor(() => expect(observed).not.toHaveLength(0));
    expect(root.querySelector('.hr-count')!.textContent).toBe(`${days} hareket`);
    await act(() => observed.at(-1)!([{ isIntersecting: false }]));
    expect(rows(root)).toHaveLength(FIRST_STEP);
    await act(() => observed.at(-1)!([{ isIntersecting: true }]));
    expect(rows(root)).toHaveLength(FIRST_STEP + ROWS_PER_PART);
    // Tab from the last drawn row goes on into the rows drawn for it.
    await act(() => rows(root).at(-1)!.focus());
    expect(rows(root)).toHaveLength(days);
    expect(root.querySelector('.adim-sonu')).toBeNull();
    await choose(root, { type: 'Güncel borç / bakiye' });
    expect(rows(root)).toHaveLength(FIRST_STEP);
  });

  it('picks among the rows it has for a filter change, and lists them again for a profile', async () => {
    rendered = await mount(long);
    const { root } = rendered;
    // Kept rows are drawn in the same frame: the list is never busy again.
    await choose(root, { type: 'Ödemeler' });
    expect(busy(root)).toBeNull();
    expect(root.querySelector('.hr-count')!.textContent).toBe('0 hareket');
    await choose(root, { record: 'K', type: 'Tümü' });
    expect(busy(root)).toBeNull();
    expect(rows(root)).toHaveLength(FIRST_STEP);
    await act(() => rendered.navigation().setSahip('kisisel'));
    await listed(root);
    expect(root.querySelector('.hr-count')!.textContent).toBe(`${days} hareket`);
  });
});

describe('TransactionsScreen over a kept list', () => {
  it('shows the rows kept for the state at once when opened again, and the rows of a changed state', async () => {
    let open: (on: boolean) => void = () => {};
    function Tab() {
      const [on, setOn] = useState(true);
      open = setOn;
      return on ? <TransactionsScreen /> : null;
    }
    rendered = await renderWithState(<Tab />, state);
    await listed(rendered.root);
    await vi.waitFor(() => expect(options(rendered.root)).toHaveLength(3));
    await act(() => open(false));
    expect(rows(rendered.root)).toHaveLength(0);
    await act(() => open(true));
    expect(busy(rendered.root)).toBeNull();
    expect(rows(rendered.root)).toHaveLength(5);
    expect(options(rendered.root)).toHaveLength(3);

    await act(async () => {
      await rendered.actions().update((s) => addPayment(s, { ...paid(period, 20_000, '2026-11-13'), id: 'e' }));
    });
    await listed(rendered.root);
    expect(names(rendered.root)[0]).toBe('13 Cum, Şahsi kart, Ödeme, ₺200,00, 13 Kas');
    expect(rendered.root.querySelector('.hr-count')!.textContent).toBe('6 hareket');
  });
});
