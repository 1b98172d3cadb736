// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Loan, Portfolio } from '../../engine';
import { renderWithState, type RenderedApp } from '../../test-support/render-in-app';
import { card, obligation, stateOf } from '../../test-support/view-fixtures';
import { FIRST_ROWS } from './payment-groups';
import { PaymentsScreen } from './payments-screen';

let rendered: RenderedApp;
afterEach(() => rendered.unmount());

const text = (root: HTMLElement, selector: string) => root.querySelector(selector)?.textContent ?? null;

// The demo store's day is Saturday 14 November 2026. The loan's first
// installment, due 14 October, is unpaid; the phone plan is charged to the card.
const loan: Loan = {
  id: 'L',
  principal: null,
  installment_amount: 100_000,
  count: 3,
  first_date: '2026-10-14',
  drawn_on: null,
  rates: [],
  balance_snapshots: [],
  early_close_fee_bp: null,
};
const portfolio: Portfolio = {
  cards: [card('K', 4, { '2026-11-04': 500_000 })],
  loans: [loan],
  obligations: [obligation('P', { kind: 'installment', source_id: 'K', amount: 30_000, first_date: '2026-10-20', count: 3 })],
};
const labels = { K: { name: 'Bonus', bank_id: 'garanti', bank: 'Garanti BBVA' }, L: { name: 'Konut' }, P: { name: 'Telefon' } };

describe('PaymentsScreen', () => {
  it('shows an empty portfolio as a zero total, "—" for the card limit, no ring and the empty text', async () => {
    rendered = await renderWithState(<PaymentsScreen />, stateOf({}));
    const { root } = rendered;
    expect(text(root, '.od-toplam small')).toBe('Toplam borç');
    expect(text(root, '.od-toplam b')).toBe('₺0');
    expect([...root.querySelectorAll('.kt-kutu small')].map((e) => e.textContent)).toEqual(['Bu ay en az', 'Kartta kullanılabilir']);
    expect(text(root, '.kt-kutu div:last-child b')).toBe('—');
    expect(root.querySelector('.kt-halka')).toBeNull();
    expect(text(root, '.bc-empty')).toBe('Henüz kayıt yok. Sağ üstteki "Ekle" ile ilk kartını ekle.');
    expect(root.querySelector('.od-kartlar')).toBeNull();
    expect(root.querySelectorAll('.bc-group')).toHaveLength(0);
  });

  it('tags a loan with an overdue installment "Gecikti" and mutes a plan charged to a card', async () => {
    rendered = await renderWithState(<PaymentsScreen />, stateOf(portfolio, labels));
    const row = (group: string) => rendered.root.querySelector(`#bc-${group} .bc-row`)!;
    expect(row('kredi').querySelector('.bc-tag')!.className).toBe('bc-tag late');
    expect(row('kredi').querySelector('.bc-tag')!.textContent).toBe('Gecikti');
    expect(row('taksit').querySelector('.bc-tag')!.className).toBe('bc-tag');
    expect(row('taksit').querySelector('.bc-tag')!.textContent).toBe('Karta yansır');
    expect(row('taksit').querySelector('.bc-row-amt')!.classList.contains('muted')).toBe(true);
  });

  it('names beside "Bu ay en az" what earlier months left unpaid, and beside the whole debt what people owe back', async () => {
    const cheque = obligation('C', { kind: 'cheque', amount: 50_000, first_date: '2026-10-20', count: 1 });
    const euros = { debt: { id: 'E', unit: 'EUR' as const, principal: 10_000, open_ended: true }, payments: [{ paid_on: '2026-11-01', amount: 12_550 }] };
    rendered = await renderWithState(<PaymentsScreen />, stateOf({ obligations: [cheque], personal_debts: [euros] }));
    const { root } = rendered;
    expect(text(root, '.kt-kutu div:first-child b')).toBe('₺500');
    expect(text(root, '.kt-kutu div:first-child small:last-child')).toBe('₺500 gecikmiş dahil');
    expect([...root.querySelectorAll('.od-toplam em')].map((e) => e.textContent)).toEqual(['25,50 EUR alacak, toplama dahil değil']);
  });

  it('draws the hero without estimate marks and the card row beneath it', async () => {
    rendered = await renderWithState(<PaymentsScreen />, stateOf(portfolio, labels));
    const { root } = rendered;
    for (const figure of root.querySelectorAll('.od-hero b')) expect(figure.textContent).not.toContain('yaklaşık');
    expect(root.querySelector('.od-hero .yaklasik')).toBeNull();
    expect(text(root, '.od-bas h2')).toBe('Kartlar · 1');
    expect(root.querySelector('.od-kart')!.getAttribute('title')).toBe('Garanti · Bonus ayrıntısı');
  });

  it('opens the detail drawer of a card or row, and the ring leads to the Cards screen', async () => {
    rendered = await renderWithState(<PaymentsScreen />, stateOf(portfolio, labels));
    const { root, navigation } = rendered;
    await act(() => root.querySelector<HTMLButtonElement>('.od-kart')!.click());
    expect(navigation().katman).toEqual({ type: 'detail', ref: 'K' });
    await act(() => root.querySelector<HTMLButtonElement>('#bc-kredi .bc-row')!.click());
    expect(navigation().katman).toEqual({ type: 'detail', ref: 'L' });
    await act(() => root.querySelector<HTMLButtonElement>('.od-halka')!.click());
    expect(navigation().sekme).toBe('kartlar');
  });

  it('draws the groups as one list in steps, and Tab from the last drawn loan goes on into the bills', async () => {
    // An observer that never reports the end near: only the first step and the keyboard draw.
    vi.stubGlobal('IntersectionObserver', class { observe() {} disconnect() {} });
    const loans = Array.from({ length: FIRST_ROWS + 5 }, (_, k) => ({ ...loan, id: `L${k}` }));
    const bills = [obligation('B', { kind: 'recurring', amount: 50_000, first_date: '2026-10-20' })];
    try {
      rendered = await renderWithState(<PaymentsScreen />, stateOf({ loans, obligations: bills }));
      const { root } = rendered;
      const drawn = () => [...root.querySelectorAll('.bc-group')].map((group) => [group.id, group.querySelectorAll('.bc-row').length]);
      expect(drawn()).toEqual([['bc-kredi', FIRST_ROWS]]);
      await act(() => root.querySelectorAll<HTMLButtonElement>('#bc-kredi .bc-row')[FIRST_ROWS - 1]!.focus());
      expect(drawn()).toEqual([['bc-kredi', FIRST_ROWS + 5], ['bc-duzenli', 1]]);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
