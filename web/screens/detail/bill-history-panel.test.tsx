// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import type { Payment } from '../../engine';
import { obligation, paid, stateOf } from '../../test-support/view-fixtures';
import { openDrawer, type OpenDrawer } from '../../test-support/drawer-harness';

let d: OpenDrawer;
afterEach(() => d.unmount());

// Today is 14 November 2026; the bill falls on the 5th of every month.
const on = (month: string, lira: number | null): Payment =>
  paid({ kind: 'recurring', obligation_id: 'E', original_date: `${month}-05` }, lira === null ? null : lira * 100, `${month}-06`);

async function billDrawer(first: string, payments: Payment[]) {
  const bill = obligation('E', { amount: 40_000, first_date: `${first}-05` });
  d = await openDrawer('E', { state: stateOf({ obligations: [bill], payments }, { E: { name: 'Elektrik' } }) });
}

const warning = () => d.q('.fg .fg-uyari[role=status]')?.textContent ?? null;
const risingMonths = ['2026-07', '2026-08', '2026-09', '2026-10', '2026-11'];
const rising = [400, 420, 410, 430, 700].map((lira, k) => on(risingMonths[k]!, lira));

describe('bill history', () => {
  it('warns when the last payment rose well above the months before it', async () => {
    await billDrawer('2026-07', rising);
    expect(warning()).toBe(
      'Son ödeme önceki ayların ortalamasının %69 üstünde (₺415 → ₺700). Tarife değişmediyse kaçak ya da sayaç hatası olabilir.',
    );
    expect(d.q('.fg-uyari b')?.textContent).toBe('%69');
  });

  it.each([
    ['the same month a year earlier was as high', '2025-11', [on('2025-11', 600), ...rising]],
    ['only three months were paid', '2026-09', rising.slice(2)],
  ])('does not warn when %s', async (_, first, payments) => {
    await billDrawer(first, payments);
    expect(d.q('.fg-grafik')).not.toBeNull();
    expect(warning()).toBeNull();
  });

  it('draws twelve months on a scale that holds last year, with floors for small and missing amounts', async () => {
    // November a year ago was twice this November; June was only marked paid.
    await billDrawer('2025-10', [on('2025-10', 300), on('2025-11', 1400), on('2026-05', 10), on('2026-06', null), ...rising]);
    const columns = [...d.root.querySelectorAll<HTMLElement>('.fg-grafik[role=list] .fg-sutun[role=listitem]')];
    expect(columns).toHaveLength(12);
    const view = (k: number) => {
      const column = columns[k]!;
      const bar = column.querySelector<HTMLElement>('.fg-bar')!;
      const marker = column.querySelector<HTMLElement>('.fg-gecen');
      return [column.title, bar.className, bar.style.height, marker?.style.bottom ?? null, column.querySelector('.fg-ay')?.textContent];
    };
    expect(view(0)).toEqual(['Ara: ödenmedi', 'fg-bar bos', '3%', null, 'Ara']);
    expect(view(5)).toEqual(['May: ₺10', 'fg-bar', '4%', null, 'May']);
    expect(view(6)[1]).toBe('fg-bar tahmini');
    expect(view(10)).toEqual(['Eki: ₺430 · geçen yıl ₺300', 'fg-bar', `${(430 / 1400) * 100}%`, `${(300 / 1400) * 100}%`, 'Eki']);
    expect(view(11)).toEqual(['Kas: ₺700 · geçen yıl ₺1.400', 'fg-bar', '50%', '100%', 'Kas']);
  });

  it('tells months without a bill from unpaid ones, and sums up', async () => {
    await billDrawer('2026-07', [on('2026-07', 400), on('2026-08', 420), on('2026-10', 430)]);
    const titles = [...d.root.querySelectorAll<HTMLElement>('.fg-sutun')].map((c) => c.title);
    expect(titles.slice(6)).toEqual(['Haz: fatura yok', 'Tem: ₺400', 'Ağu: ₺420', 'Eyl: ödenmedi', 'Eki: ₺430', 'Kas: ödenmedi']);
    expect(d.q('.fg-acik')?.textContent).toBe(' ödenen  geçen yılın aynı ayı');
    const summary = [...d.root.querySelectorAll('.fg-ozet div')].map((row) => [row.querySelector('dt')?.textContent, row.querySelector('dd')?.textContent]);
    expect(summary).toEqual([
      ['Son ödeme (Eki)', '₺430'],
      ['3 ay ortalaması', '₺417'],
      // Three bills make no mean of six.
      ['6 ay ortalaması', '—'],
      ['Bu yıl toplam', '₺1.250'],
    ]);
  });

  it('before any payment explains how it fills', async () => {
    await billDrawer('2026-07', []);
    expect(d.texts('.fg > *')).toEqual([
      'Fatura geçmişi',
      'Henüz ödeme yok. Her ay Ödeme bildir ile ödediğin tutarı girdikçe geçmiş ve ortalamalar burada birikir.',
    ]);
  });

  it.each([
    ['a bill named for its supply', { name: 'Elektrik' }, 'Fatura geçmişi'],
    ['a bill of its category', { name: 'Ev', category: 'Doğalgaz' }, 'Fatura geçmişi'],
    ['an amount that varies', { name: 'Ortak gider', degisken: true }, 'Fatura geçmişi'],
    ['rent', { name: 'Ev', category: 'Kira' }, 'Ödeme geçmişi'],
    ['dues', { name: 'Site aidatı' }, 'Ödeme geçmişi'],
  ])('heads the history of %s', async (_, label, title) => {
    const payment = obligation('E', { amount: 40_000, first_date: '2026-07-05' });
    d = await openDrawer('E', { state: stateOf({ obligations: [payment], payments: rising }, { E: label }) });
    expect(d.q('.fg h3')?.textContent).toBe(title);
  });

  it('is drawn only for recurring payments', async () => {
    const plan = obligation('E', { kind: 'installment', amount: 40_000, first_date: '2026-07-05', count: 6 });
    d = await openDrawer('E', { state: stateOf({ obligations: [plan], payments: rising }, {}) });
    expect(d.q('.fg')).toBeNull();
  });
});
