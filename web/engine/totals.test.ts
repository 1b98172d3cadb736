import { describe, expect, it } from 'vitest';
import { MoneyError, TotalsError } from './errors';
import { aggregateTotals, heavyMonths, type TotalsItem } from './totals';
import { trRules } from './tr-rules';

const exact = (amount: number, extra: Partial<TotalsItem> = {}): TotalsItem => ({ amount, status: 'exact', ...extra });

describe('aggregateTotals', () => {
  it('keeps unknown items out of a subtotal and estimated ones in a part of their own', () => {
    const items: TotalsItem[] = [exact(100), { amount: 50, status: 'unverified' }, { amount: null, status: 'unknown' }];
    expect(aggregateTotals(items)).toEqual({
      total: 150,
      status: 'INCOMPLETE',
      exact_part: 100,
      estimated_part: 50,
      unknown_count: 1,
      item_count: 3,
      is_subtotal: true,
      empty: false,
      verified_by: null,
      bank_verified: false,
      verification: { user: 0, bank: 0, import: 0, none: 2 },
    });
  });

  it.each<[string, TotalsItem[], string, number]>([
    ['empty', [], 'EXACT', 0],
    ['all exact', [exact(1), exact(2)], 'EXACT', 3],
    ['one estimated', [exact(1), { amount: 2, status: 'estimated' }], 'ESTIMATED', 3],
    ['an unknown status without amount', [exact(1), { amount: null, status: 'estimated' }], 'INCOMPLETE', 1],
  ])('%s', (_, items, status, total) => {
    expect(aggregateTotals(items)).toMatchObject({ status, total, empty: items.length === 0 });
  });

  it.each<[string, TotalsItem[], string | null, boolean]>([
    ['no items', [], null, false],
    ['two bank items', [exact(1, { verified_by: 'bank' }), exact(2, { verified_by: 'bank' })], 'bank', true],
    ['a user and a bank item', [exact(1, { verified_by: 'user' }), exact(2, { verified_by: 'bank' })], 'mixed', false],
    ['an import item and one without source', [exact(1, { verified_by: 'import' }), exact(2)], 'mixed', false],
    ['items without source', [exact(1), exact(2, { verified_by: null })], null, false],
    [
      'bank items and an unknown one',
      [exact(1, { verified_by: 'bank' }), { amount: null, status: 'unknown', verified_by: 'user' }],
      'bank',
      false,
    ],
  ])('verification of %s', (_, items, verifiedBy, bankVerified) => {
    const totals = aggregateTotals(items);
    expect([totals.verified_by, totals.bank_verified]).toEqual([verifiedBy, bankVerified]);
  });

  it('counts sources over the known items and lists the parts when asked', () => {
    const items: TotalsItem[] = [
      exact(1, { verified_by: 'user', ref: 'a' }),
      { amount: 2, status: 'estimated', verified_by: 'import' },
      { amount: null, status: 'unknown', verified_by: 'bank', ref: 'c' },
    ];
    const totals = aggregateTotals(items, { withParts: true });
    expect(totals.verification).toEqual({ user: 1, bank: 0, import: 1, none: 0 });
    expect(totals.parts).toEqual([
      { amount: 1, status: 'exact', bucket: 'exact', ref: 'a', verified_by: 'user' },
      { amount: 2, status: 'estimated', bucket: 'estimated', verified_by: 'import' },
      { amount: null, status: 'unknown', bucket: 'unknown', ref: 'c', verified_by: 'bank' },
    ]);
    expect(aggregateTotals(items).parts).toBeUndefined();
  });

  it.each<[TotalsItem[], Error]>([
    [[{ amount: 0, status: 'unknown' }], new TotalsError('unknown_with_amount', 'kalem 0: unknown durumunda tutar olamaz')],
    [[exact(1), { amount: 5, status: 'paid' as never }], new TotalsError('invalid_status', 'kalem 1: geçersiz durum paid')],
    [[exact(1), exact(-1)], new MoneyError('negative_amount', 'items[1].amount negatif olamaz')],
    [[exact(Number.MAX_SAFE_INTEGER), { amount: 1, status: 'estimated' }], new MoneyError('unsafe_integer')],
  ])('refuses %j', (items, error) => {
    expect(() => aggregateTotals(items)).toThrow(error);
  });

  it('sums exactly where a float sum would round', () => {
    const big = Number.MAX_SAFE_INTEGER - 1;
    expect(aggregateTotals([exact(big), exact(1), { amount: null, status: 'unknown' }]).total).toBe(Number.MAX_SAFE_INTEGER);
  });

  it('fails with a TotalsError whose code a caller can read', () => {
    try {
      aggregateTotals([{ amount: 1, status: 'unknown' }]);
    } catch (error) {
      expect(error).toBeInstanceOf(TotalsError);
      expect((error as TotalsError).code).toBe('unknown_with_amount');
      expect((error as TotalsError).name).toBe('TotalsError');
    }
    expect.assertions(3);
  });
});

describe('heavyMonths', () => {
  it('compares each month with 1.25 times the median of the months above zero', () => {
    // Positives 100, 125, 200, 300: median 162.5; 200 falls short, 300 is heavy.
    expect(heavyMonths({ minimums: [0, 100, 200, 300, 125], threshold_x100: 125 }, trRules)).toEqual({
      positive_median: 163,
      threshold: 203,
      threshold_x100: 125,
      heavy_indices: [3],
      heavy_months: null,
    });
  });

  it.each<[number[], number | undefined, number[], number, number]>([
    [[100, 200, 300], undefined, [2], 200, 250], // the package's 125
    [[100, 100, 125], 125, [2], 100, 125], // exactly at the limit counts
    [[100, 100, 124], 125, [], 100, 125],
    [[100, 100, 150], 150, [2], 100, 150],
    [[7], 125, [], 7, 9], // a lone month is its own median
  ])('%j with threshold %s: heavy %j, median %i, limit %i', (minimums, threshold_x100, heavy, median, limit) => {
    const result = heavyMonths({ minimums, threshold_x100 }, trRules);
    expect([result.heavy_indices, result.positive_median, result.threshold]).toEqual([heavy, median, limit]);
  });

  it('names the heavy months by their labels', () => {
    const months = ['2026-06', '2026-07', '2026-08'];
    expect(heavyMonths({ minimums: [100, 200, 300], months }, trRules).heavy_months).toEqual(['2026-08']);
    expect(heavyMonths({ minimums: [0, 0, 0], months }, trRules)).toEqual({
      positive_median: null,
      threshold: null,
      threshold_x100: 125,
      heavy_indices: [],
      heavy_months: [],
    });
    expect(heavyMonths({ minimums: [] }, trRules).heavy_months).toBeNull();
  });

  it.each<[Parameters<typeof heavyMonths>[0], Error]>([
    [{ minimums: [1, 2], months: ['2026-06'] }, new TotalsError('labels_mismatch', 'ay etiketi sayısı minimum sayısıyla aynı olmalı')],
    [{ minimums: [1], threshold_x100: 0 }, new TotalsError('invalid_threshold', 'eşik pozitif tam sayı olmalı: 0')],
    [{ minimums: [1], threshold_x100: 12.5 }, new TotalsError('invalid_threshold', 'eşik pozitif tam sayı olmalı: 12.5')],
    [{ minimums: [1, -2] }, new MoneyError('negative_amount', 'minimums[1] negatif olamaz')],
  ])('refuses %j', (request, error) => {
    expect(() => heavyMonths(request, trRules)).toThrow(error);
  });
});
