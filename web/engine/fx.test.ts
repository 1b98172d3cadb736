import { describe, expect, it } from 'vitest';
import { convertToTry, fxRateOn, isFxStale } from './fx';
import type { FxRate } from './portfolio';
import { trRules } from './tr-rules';

const usd = (as_of: string, rate_try: number, source: FxRate['source'] = 'user'): FxRate => ({ unit: 'USD', rate_try, as_of, source });

describe('the rate in force', () => {
  it.each<[string, FxRate[], number | undefined]>([
    ['user before auto', [usd('2026-03-02', 3_500), usd('2026-03-02', 3_600, 'auto')], 3_500],
    ['auto before user', [usd('2026-03-02', 3_600, 'auto'), usd('2026-03-02', 3_500)], 3_500],
    ['two user rates', [usd('2026-03-02', 3_500), usd('2026-03-02', 3_550)], 3_550],
    ['two auto rates', [usd('2026-03-02', 3_500, 'auto'), usd('2026-03-02', 3_550, 'auto')], 3_550],
    ['a later day, whatever the source', [usd('2026-03-01', 3_500), usd('2026-03-02', 3_600, 'auto')], 3_600],
    ['only later rates', [usd('2026-03-03', 3_500)], undefined],
    ['another unit', [{ ...usd('2026-03-01', 3_900), unit: 'EUR' }], undefined],
  ])('%s', (_name, rates, expected) => {
    expect(fxRateOn(rates, 'USD', '2026-03-02')?.rate_try).toBe(expected);
  });

  it('refuses a rate that is not positive when it is consulted', () => {
    expect(() => fxRateOn([usd('2026-03-01', 0)], 'USD', '2026-03-02')).toThrow(new RangeError('kur pozitif olmalı: USD @ 2026-03-01'));
    expect(fxRateOn([usd('2026-03-05', 0)], 'USD', '2026-03-02')).toBeUndefined();
  });
});

describe('conversion to lira', () => {
  const rates = [usd('2026-03-02', 3_500), { unit: 'XAU_G' as const, rate_try: 300_000, as_of: '2026-03-02', source: 'auto' as const }];
  const convert = (amount: number, unit: 'TRY' | 'USD' | 'XAU_G', date: string, list: FxRate[] = rates) =>
    convertToTry(amount, unit, list, date, '2026-03-06', trRules);

  it.each<[string, number, 'TRY' | 'USD' | 'XAU_G', number]>([
    ['100 dollars', 10_000, 'USD', 350_000],
    ['2.5 grams of gold', 2_500, 'XAU_G', 750_000],
    ['a negative amount', -10_000, 'USD', -350_000],
  ])('%s', (_name, amount, unit, expected) => {
    expect(convert(amount, unit, '2026-03-04')).toMatchObject({ amount: expected, status: 'estimated', stale: false });
  });

  it('rounds a half kuruş away from zero both ways', () => {
    const odd = [usd('2026-03-02', 3_550)];
    expect(convert(1, 'USD', '2026-03-04', odd).amount).toBe(36);
    expect(convert(-1, 'USD', '2026-03-04', odd).amount).toBe(-36);
  });

  it('keeps lira as it is', () => {
    expect(convert(12_345, 'TRY', '2030-01-01')).toEqual({ amount: 12_345, status: 'exact', stale: false });
  });

  it('takes nothing of any unit as exactly ₺0, with or without a rate', () => {
    expect(convert(0, 'USD', '2026-03-04')).toEqual({ amount: 0, status: 'exact', stale: false });
    expect(convert(0, 'USD', '2026-03-04', [])).toEqual({ amount: 0, status: 'exact', stale: false });
  });

  it('falls back to the first rate set after the day, up to today', () => {
    expect(convert(10_000, 'USD', '2026-02-20')).toMatchObject({ amount: 350_000, rate: { as_of: '2026-03-02' } });
    expect(convert(10_000, 'USD', '2026-02-20', [usd('2026-03-07', 3_500)])).toEqual({
      amount: null,
      status: 'unknown',
      stale: false,
      reason: 'rate_missing',
    });
  });

  it('refuses a day after today and an amount that is not whole', () => {
    expect(() => convert(1, 'USD', '2026-03-07')).toThrow(new RangeError('kur tarihi bugünden sonra olamaz: 2026-03-07'));
    expect(() => convert(1.5, 'USD', '2026-03-04')).toThrow('amount tam sayı değil: 1.5');
  });
});

describe('stale rates', () => {
  // Banks closed Monday 2026-06-01 to Friday 06-05: with the weekends around
  // it, nine days without a business day.
  const closed = (date: string) => ({ date, name: 'kapalı', half_day: false, source: '', checked: '2026-01-01' });
  const longBreak = { ...trRules, holidays: ['2026-06-01', '2026-06-02', '2026-06-03', '2026-06-04', '2026-06-05'].map(closed) };

  it.each<[string, string, boolean]>([
    ['2026-05-04', '2026-05-11', false], // 7 days
    ['2026-05-04', '2026-05-12', true], // 8 days, a business day between
    ['2026-05-29', '2026-06-07', false], // the last business day before the break
    ['2026-05-28', '2026-06-07', true],
  ])('a rate of %s on %s is stale: %s', (rateDate, date, stale) => {
    expect(isFxStale(rateDate, date, longBreak)).toBe(stale);
  });
});
