import { describe, expect, it } from 'vitest';
import type { Portfolio } from '../engine';
import {
  amountText,
  daysUntilText,
  frequencyName,
  fxRateText,
  longDateText,
  monthShort,
  ratePercentText,
  shortDateText,
  summaryAmountText,
  unitAmountText,
  weekdayShort,
} from './display-texts';

describe('date texts', () => {
  it('names days and months in Turkish', () => {
    expect(longDateText('2026-11-14', '2026-11-14')).toBe('Cumartesi, 14 Kasım');
    expect(shortDateText('2026-02-01', '2026-11-14')).toBe('1 Şub');
    expect([weekdayShort('2026-11-15'), monthShort('2026-08'), monthShort('2026-12-31')]).toEqual(['Paz', 'Ağu', 'Ara']);
    expect([frequencyName('quarterly'), frequencyName('biweekly')]).toEqual(['3 ayda bir', 'biweekly']);
  });

  // One rule on every screen: a date outside today's year carries its year.
  it.each([
    ['next January, seen in December', '2027-01-15', '2026-12-14', 'Cuma, 15 Ocak 2027', '15 Oca 2027'],
    ['last December, seen in January', '2026-12-31', '2027-01-02', 'Perşembe, 31 Aralık 2026', '31 Ara 2026'],
    ['the same year', '2026-01-15', '2026-12-14', 'Perşembe, 15 Ocak', '15 Oca'],
  ])('writes a date of %s', (_, date, today, long, short) => {
    expect([longDateText(date, today), shortDateText(date, today)]).toEqual([long, short]);
  });

  it.each([
    ['2026-11-14', 'Bugün'],
    ['2026-11-15', 'Yarın'],
    ['2026-11-11', '-3 gün'],
    ['2026-12-01', '17 gün'],
  ])('from 2026-11-14 to %s', (to, text) => expect(daysUntilText('2026-11-14', to)).toBe(text));
});

describe('amount texts', () => {
  it.each([
    [null, 'exact', 'Tutar eksik'],
    [0, 'estimated', '₺0 (yaklaşık)'],
    [123_456_789, 'unverified', '₺1,23 Mn (yaklaşık)'],
    [12_345, 'exact', '₺123'],
  ] as const)('amountText(%j, %s)', (amount, status, text) => expect(amountText(amount, status)).toBe(text));

  it('summary, unit and rate texts', () => {
    expect(summaryAmountText(123_456, 'estimated')).toBe('₺1.235 (yaklaşık)');
    expect([unitAmountText(20_000, 'XAU_G'), unitAmountText(50_000, 'USD')]).toEqual(['20 gr', '500 USD']);
    // A foreign amount keeps its cents (and gold its milligrams) as they are kept.
    expect([unitAmountText(125_050, 'EUR'), unitAmountText(100_005, 'USD'), unitAmountText(37_250, 'XAU_G'), unitAmountText(5_125, 'XAU_G')]).toEqual([
      '1.250,50 EUR',
      '1.000,05 USD',
      '37,25 gr',
      '5,125 gr',
    ]);
    expect([ratePercentText(425), ratePercentText(1000), ratePercentText(5)]).toEqual(['%4,25', '%10', '%0,05']);
  });
});

describe('fxRateText', () => {
  const portfolio: Portfolio = {
    fx_rates: [
      { unit: 'USD', rate_try: 4150, as_of: '2026-11-13', source: 'user' },
      { unit: 'XAU_G', rate_try: 321_540, as_of: '2026-11-13', source: 'user' },
    ],
  };
  it.each([
    ['USD', '2026-11-14', '1 USD = ₺41,50 · 13 Kas'],
    ['XAU_G', '2026-11-14', '1 gr altın = ₺3.215,40 · 13 Kas'],
    ['USD', '2026-11-12', null],
    ['EUR', '2026-11-14', null],
    ['TRY', '2026-11-14', null],
  ] as const)('%s on %s', (unit, date, text) => expect(fxRateText(portfolio, unit, date)).toBe(text));
});
