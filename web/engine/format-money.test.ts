import { describe, expect, it } from 'vitest';
import { estimatedSuffix, formatMoney, type FormatMoneyOptions } from './format-money';

describe('formatMoney', () => {
  it.each<[number, FormatMoneyOptions, string]>([
    [123_450, {}, '₺1.234,50'],
    [100_000, {}, '₺1.000'],
    [100_000, { style: 'full' }, '₺1.000,00'],
    [100_000, { symbol: 'suffix' }, '1.000 TL'],
    [-150, {}, '−₺1,50'],
    [-1, { style: 'summary' }, '₺0'],
    [-1, {}, '−₺0,01'],
    [0, { style: 'full' }, '₺0,00'],
    [5_000, { estimated: true }, '₺50 (yaklaşık)'],
    [123_456_789_012, { style: 'summary' }, '₺1.234.567.890'],
    [150, { style: 'summary' }, '₺2'],
    [-150, { style: 'summary' }, '−₺2'],
    // other units
    [1_999, { unit: 'USD' }, '$19,99'],
    [-200_000, { unit: 'EUR', symbol: 'suffix' }, '−2.000 EUR'],
    [1_500, { unit: 'XAU_G' }, '1,5 gr'],
    [2_000, { unit: 'XAU_G' }, '2 gr'],
    [2_000, { unit: 'XAU_G', style: 'full', symbol: 'prefix' }, '2 gr'],
    [1_234_005, { unit: 'XAU_G' }, '1.234,005 gr'],
    [-50, { unit: 'XAU_G' }, '−0,05 gr'],
    [2_500, { unit: 'XAU_G', style: 'summary' }, '2,5 gr'],
    [22_500, { unit: 'XAU_G', style: 'compact' }, '22,5 gr'],
    [15_500, { unit: 'XAU_G', style: 'summary', symbol: 'suffix' }, '15,5 gr'],
    [1_234_567, { unit: 'XAU_G', style: 'summary' }, '1.234,567 gr'],
    [2_500_000_000, { unit: 'XAU_G', style: 'compact' }, '2,5 Mn gr'],
    // compact
    [123_456_789, { style: 'compact' }, '₺1,23 Mn'],
    [99_999_999, { style: 'compact' }, '₺1 Mn'],
    [105_000_000, { style: 'compact' }, '₺1,05 Mn'],
    [99_999_999_900, { style: 'compact' }, '₺1 Mr'],
    [99_999_499_900, { style: 'compact' }, '₺999,99 Mn'],
    [150_000_000_000, { style: 'compact' }, '₺1,5 Mr'],
    [123_456_000_000_000, { style: 'compact' }, '₺1.234,56 Mr'],
    [50_000_000, { style: 'compact' }, '₺500.000'],
    [-123_456_789, { style: 'compact', symbol: 'suffix' }, '−1,23 Mn TL'],
    [Number.MAX_SAFE_INTEGER, { style: 'compact' }, '₺90.071,99 Mr'],
  ])('%s %j → %s', (amount, options, text) => {
    expect(formatMoney(amount, options)).toBe(text);
  });

  it('marks estimates with the shared suffix', () => {
    expect(estimatedSuffix).toBe(' (yaklaşık)');
  });

  it('refuses a unit it does not know', () => {
    expect(() => formatMoney(100, { unit: 'GBP' as 'USD' })).toThrow(new RangeError('geçersiz birim: GBP'));
  });

  it.each([1.5, 2 ** 53, NaN])('refuses %s', (amount) => {
    expect(() => formatMoney(amount)).toThrow(new RangeError(`tutar güvenli tam sayı değil: ${amount}`));
  });
});
