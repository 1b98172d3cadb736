// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { addDays, type Payment, type Portfolio } from '../../engine';
import { renderWithState, type RenderedApp } from '../../test-support/render-in-app';
import { card, obligation, paid, stateOf } from '../../test-support/view-fixtures';
import { transactionsList } from '../../views/transactions';
import { FIRST_STEP } from '../../ui/drawn-in-steps';
import { ROWS_PER_PART, TransactionsScreen } from './transactions-screen';

vi.mock('../../views/transactions', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../../views/transactions')>();
  return { ...actual, transactionsList: vi.fn(actual.transactionsList) };
});

let rendered: RenderedApp;
afterEach(() => rendered.unmount());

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
    rendered = await renderWithState(<TransactionsScreen />, state);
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
    rendered = await renderWithState(<TransactionsScreen />, state);
    expect(rows(rendered.root).map((row) => row.className)).toEqual([
      'hr-row t-geri muted',
      'hr-row t-odeme muted',
      'hr-row t-odeme',
      'hr-row t-ekstre',
      'hr-row t-odeme',
    ]);
  });

  it('offers the records in Turkish order and filters by record and type', async () => {
    rendered = await renderWithState(<TransactionsScreen />, state);
    const { root } = rendered;
    expect([...root.querySelectorAll('select option')].map((o) => o.textContent)).toEqual(['Bütün kayıtlar', 'Çiçekçi', 'Şahsi kart']);
    await choose(root, { type: 'Ekstreler' });
    expect(names(root)).toEqual(['4 Çar, Şahsi kart, Ekstre girildi, ₺5.000,00, 4 Kas']);
    expect(root.querySelector('[aria-checked="true"]')!.textContent).toBe('Ekstreler');
    await choose(root, { record: 'R', type: 'Geri almalar' });
    expect(rows(root)).toHaveLength(0);
    expect(root.querySelector('.hr-empty')!.textContent).toBe('Bu süzgeçte hareket yok.');
    expect(root.querySelector('.hr-count')!.textContent).toBe('0 hareket');
  });

  it("keeps the filters and recomputes the rows for the sidebar's profile", async () => {
    rendered = await renderWithState(<TransactionsScreen />, state);
    const { root, navigation } = rendered;
    await choose(root, { type: 'Ödemeler' });
    await act(() => navigation().setSahip('dukkan'));
    expect(names(root)).toEqual(['10 Cmt, Çiçekçi, Ödeme, ₺500,00, 10 Eki']);
    expect(root.querySelector('[aria-checked="true"]')!.textContent).toBe('Ödemeler');
    expect([...root.querySelectorAll('select option')].map((o) => o.textContent)).toEqual(['Bütün kayıtlar', 'Çiçekçi']);
  });

  it('opens the detail drawer of the row\'s record', async () => {
    rendered = await renderWithState(<TransactionsScreen />, state);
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
    rendered = await renderWithState(<TransactionsScreen />, long);
    const { root } = rendered;
    expect(rows(root)).toHaveLength(FIRST_STEP);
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

  it('picks among the rows it has for a filter change, without listing them again', async () => {
    rendered = await renderWithState(<TransactionsScreen />, long);
    vi.mocked(transactionsList).mockClear();
    await choose(rendered.root, { type: 'Ödemeler' });
    await choose(rendered.root, { record: 'K', type: 'Tümü' });
    expect(transactionsList).not.toHaveBeenCalled();
    await act(() => rendered.navigation().setSahip('kisisel'));
    expect(transactionsList).toHaveBeenCalledTimes(1);
  });
});
