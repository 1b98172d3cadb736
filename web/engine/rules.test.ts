import { describe, expect, it } from 'vitest';
import { addDays, parseIsoDate } from './dates';
import { latestValidRow, taxMultiplier, type TaxProduct, type TaxProfile } from './rules';
import { defaultRules, trRules } from './tr-rules';

// A typo in these tables silently moves due dates and amounts: check the shape.
describe('the Turkish package', () => {
  it('is complete, dated and ordered', () => {
    expect(defaultRules).toBe(trRules);
    expect(trRules).toMatchObject({
      id: 'tr',
      version: 1,
      holidays_until: '2027-12-31',
      weekend: [0, 6],
      heavy_month_threshold_x100: 125,
      fx_stale_days: 7,
      gram_per_troy_ounce_x10000: 311035,
    });
    expect(trRules.assumptions).toHaveLength(5);
    expect(Object.keys(trRules.sources)).toEqual(['holidays_law']);

    const { holidays } = trRules;
    expect(holidays).toHaveLength(50);
    expect(holidays.filter((row) => row.half_day)).toHaveLength(9);
    holidays.forEach((row, i) => {
      parseIsoDate(row.date);
      if (i > 0) expect(row.date > holidays[i - 1]!.date, row.date).toBe(true);
      expect(row.date <= trRules.holidays_until).toBe(true);
    });
    // Every eve is the day before a full holiday.
    for (const eve of holidays.filter((row) => row.half_day)) {
      const next = holidays[holidays.indexOf(eve) + 1]!;
      expect(next.date, eve.date).toBe(addDays(eve.date, 1));
      expect(next.half_day).toBe(false);
    }

    expect(trRules.interest_tax).toHaveLength(10);
    expect(trRules.card_min_rate).toHaveLength(4);
    for (const row of [...holidays, ...trRules.interest_tax, ...trRules.card_min_rate]) {
      expect(row.checked).toBe('2026-11-14');
      expect(row.source).toMatch(/^https:\/\//);
    }
    for (const row of [...trRules.interest_tax, ...trRules.card_min_rate]) parseIsoDate(row.valid_from);
    expect(trRules.card_min_rate.map((r) => [r.valid_from, r.threshold, r.low_bp, r.high_bp])).toEqual([
      ['2020-03-30', 0, 2000, 2000],
      ['2022-06-09', 2_500_000, 2000, 4000],
      ['2024-09-26', 5_000_000, 2000, 4000],
      ['2026-10-01', 10_000_000, 2000, 4000],
    ]);
  });

  it('cannot be changed', () => {
    expect(Object.isFrozen(trRules)).toBe(true);
    expect(Object.isFrozen(trRules.holidays)).toBe(true);
    expect(Object.isFrozen(trRules.holidays[0])).toBe(true);
    expect(Object.isFrozen(trRules.interest_tax[0])).toBe(true);
    expect(Object.isFrozen(trRules.card_min_rate[0])).toBe(true);
  });
});

describe('latestValidRow', () => {
  it.each([
    ['2026-09-30', '2024-09-26'],
    ['2026-10-01', '2026-10-01'],
    ['2022-06-08', '2020-03-30'],
    ['2020-03-29', undefined],
  ])('card minimum row on %s is %s', (date, validFrom) => {
    expect(latestValidRow(trRules.card_min_rate, date)?.valid_from).toBe(validFrom);
  });

  it('takes the first of equal dates, in any list order', () => {
    const rows = [
      { valid_from: '2025-01-01', tag: 'late' },
      { valid_from: '2024-01-01', tag: 'first' },
      { valid_from: '2024-01-01', tag: 'second' },
    ];
    expect(latestValidRow(rows, '2024-06-01')?.tag).toBe('first');
    expect(latestValidRow(rows, '2025-01-01')?.tag).toBe('late');
  });
});

describe('taxMultiplier', () => {
  it.each<[TaxProfile, string, TaxProduct | undefined, number, boolean]>([
    ['individual', '2023-07-07', 'card', 13000, false],
    ['individual', '2023-07-06', 'loan', 12500, true],
    ['individual', '2022-06-10', 'overdraft', 12000, false],
    ['individual', '2022-06-11', 'overdraft', 12500, false],
    ['individual', '2030-01-01', 'loan', 13000, true],
    ['commercial', '2025-01-01', 'card', 10500, true],
    ['commercial', '1900-01-01', undefined, 10500, true],
  ])('%s on %s for %s: %s', (profile, date, product, multiplier_bp, verified) => {
    expect(taxMultiplier(trRules, profile, date, product)).toEqual({ multiplier_bp, verified });
  });

  it.each<[TaxProfile, string, TaxProduct | undefined]>([
    ['individual', '2024-01-01', undefined],
    ['individual', '1899-12-31', 'loan'],
    ['commercial', '1899-12-31', 'card'],
  ])('has no row for %s on %s (%s)', (profile, date, product) => {
    expect(() => taxMultiplier(trRules, profile, date, product)).toThrow(
      new RangeError(`vergi kuralı yok: ${profile} @ ${date}`),
    );
  });

  it('has no second fallback when the product rows start later', () => {
    const rules = {
      interest_tax: [
        { ...trRules.interest_tax[9]!, profile: 'individual' as const },
        { ...trRules.interest_tax[0]!, valid_from: '2020-01-01' },
      ],
    };
    expect(() => taxMultiplier(rules, 'individual', '2019-01-01', 'loan')).toThrow('vergi kuralı yok');
    expect(taxMultiplier(rules, 'individual', '2019-01-01', 'card').multiplier_bp).toBe(10500);
  });
});
