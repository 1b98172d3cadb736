import { describe, expect, it } from 'vitest';
import {
  chargeDateInMonth,
  chargeDatesBetween,
  chargeDatesInWindow,
  checkOverdraftTerms,
  defaultOverdraftTerms,
  lastChargeDateBetween,
  previousChargeDate,
} from './overdraft-terms';
import { addDays } from './dates';
import type { OverdraftTerms } from './portfolio';

const terms = (change: Partial<OverdraftTerms>): OverdraftTerms => ({
  ...defaultOverdraftTerms('monthly', '2025-01-01'),
  ...change,
});

describe('charge dates of one terms row', () => {
  it.each<[string, OverdraftTerms, string, string, string[]]>([
    ['monthly default', defaultOverdraftTerms('monthly', '2025-01-01'), '2026-02-01', '2026-04-30', ['2026-02-28', '2026-03-31', '2026-04-30']],
    [
      'quarterly default',
      defaultOverdraftTerms('quarterly', '2025-01-01'),
      '2026-01-01',
      '2026-12-31',
      ['2026-03-31', '2026-06-30', '2026-09-30', '2026-12-31'],
    ],
    ['yearly, anchor null', terms({ charge_frequency: 'yearly', anchor_month: null }), '2026-01-01', '2027-11-30', ['2026-12-31']],
    ['yearly default', defaultOverdraftTerms('yearly', '2025-01-01'), '2026-01-01', '2026-12-31', ['2026-12-31']],
    [
      'quarterly anchored on January',
      terms({ charge_frequency: 'quarterly', anchor_month: 1, charge_day: 5 }),
      '2026-01-06',
      '2026-12-31',
      ['2026-04-05', '2026-07-05', '2026-10-05'],
    ],
    ['window inside one month', terms({ charge_day: 15 }), '2026-03-16', '2026-03-31', []],
    ['empty window', terms({}), '2026-04-01', '2026-03-31', []],
  ])('%s', (_name, row, from, to, dates) => {
    expect(chargeDatesInWindow(row, from, to)).toEqual(dates);
  });

  it('gives no date in a month that is not a charge month', () => {
    const quarterly = defaultOverdraftTerms('quarterly', '2025-01-01');
    expect(chargeDateInMonth(quarterly, '2026-02')).toBeNull();
    expect(chargeDateInMonth(quarterly, '2024-06')).toBe('2024-06-30');
    expect(chargeDateInMonth(terms({ charge_day: 30 }), '2024-02')).toBe('2024-02-29');
  });

  it.each<[Partial<OverdraftTerms>, string]>([
    [{ charge_day: 0 }, 'geçersiz tahsil günü: 0'],
    [{ charge_day: 32 }, 'geçersiz tahsil günü: 32'],
    [{ charge_day: 1.5 }, 'geçersiz tahsil günü: 1.5'],
    [{ charge_frequency: 'yearly', anchor_month: 13 }, 'yıllık tahsilde anchor_month 1-12 olmalı: 13'],
    [{ charge_frequency: 'quarterly', anchor_month: null }, '3 aylık tahsilde anchor_month 1-12 olmalı: null'],
    [{ charge_frequency: 'quarterly', anchor_month: 0 }, '3 aylık tahsilde anchor_month 1-12 olmalı: 0'],
  ])('refuses the row %j', (change, message) => {
    expect(() => checkOverdraftTerms(terms(change))).toThrow(new RangeError(message));
    expect(() => chargeDateInMonth(terms(change), '2026-03')).toThrow(new RangeError(message));
  });
});

describe('charge dates across terms changes', () => {
  const changed = [
    terms({ charge_day: 15, valid_from: '2026-03-10' }),
    terms({ valid_from: '2026-01-01' }),
    terms({ charge_day: 1, valid_from: '2026-03-10' }), // same day as the first row: ignored
  ];

  it('lets each row govern its own span and charges nothing before the first', () => {
    expect(chargeDatesBetween(changed, '2025-11-01', '2026-04-30')).toEqual(['2026-01-31', '2026-02-28', '2026-03-15', '2026-04-15']);
  });

  it('refuses a row without a valid date', () => {
    expect(() => chargeDatesBetween([terms({ valid_from: '2026-02-30' })], '2026-01-01', '2026-03-01')).toThrow(
      new RangeError('geçersiz tarih: 2026-02-30'),
    );
  });

  it('starts the first period of new terms on the day they would have charged', () => {
    const fresh = [terms({ charge_day: 15, valid_from: '2026-05-20' })];
    expect(chargeDatesBetween(fresh, '2026-05-01', '2026-06-30')).toEqual(['2026-06-15']);
    expect(previousChargeDate(fresh, '2026-06-15')).toBe('2026-05-15');
    expect(previousChargeDate(fresh, '2026-06-16')).toBe('2026-06-15');
    expect(previousChargeDate(changed, '2026-03-15')).toBe('2026-02-28');
    expect(() => previousChargeDate(fresh, '2026-05-19')).toThrow(new RangeError('2026-05-19 için geçerli tahsil düzeni yok'));
  });
});

describe('the last charge date of a window, found from its end', () => {
  // Rows that change the day, the frequency and the anchor, one that starts
  // mid-month and one sharing another's start (ignored).
  const tables: [string, OverdraftTerms[]][] = [
    ['monthly on the 31st', [terms({ valid_from: '2024-01-01' })]],
    ['quarterly anchored on February', [terms({ charge_frequency: 'quarterly', anchor_month: 2, charge_day: 29, valid_from: '2024-01-01' })]],
    ['yearly, anchor null', [terms({ charge_frequency: 'yearly', anchor_month: null, charge_day: 30, valid_from: '2024-03-01' })]],
    [
      'changed twice',
      [
        terms({ charge_day: 15, valid_from: '2025-03-10' }),
        terms({ valid_from: '2024-01-01' }),
        terms({ charge_day: 1, valid_from: '2025-03-10' }),
        terms({ charge_frequency: 'quarterly', anchor_month: 3, charge_day: 5, valid_from: '2025-08-20' }),
      ],
    ],
    ['terms that start later', [terms({ charge_day: 15, valid_from: '2025-05-20' })]],
  ];

  it.each(tables)('is the last of the listed dates: %s', (_name, rows) => {
    for (let day = '2024-01-01'; day <= '2026-06-30'; day = addDays(day, 3)) {
      for (const from of [addDays(day, -370), addDays(day, -20), day]) {
        expect([from, day, lastChargeDateBetween(rows, from, day)]).toEqual([from, day, chargeDatesBetween(rows, from, day).at(-1)]);
      }
    }
  });

  it('refuses a row the window meets as the listing does, and passes over one it does not', () => {
    const bad = terms({ charge_frequency: 'quarterly', anchor_month: null, valid_from: '2025-01-01' });
    const rows = [bad, terms({ valid_from: '2025-06-01' })];
    const message = new RangeError('3 aylık tahsilde anchor_month 1-12 olmalı: null');
    expect(() => chargeDatesBetween(rows, '2025-05-01', '2025-12-31')).toThrow(message);
    expect(() => lastChargeDateBetween(rows, '2025-05-01', '2025-12-31')).toThrow(message);
    expect(lastChargeDateBetween(rows, '2025-06-01', '2025-12-31')).toBe(chargeDatesBetween(rows, '2025-06-01', '2025-12-31').at(-1));
  });
});
