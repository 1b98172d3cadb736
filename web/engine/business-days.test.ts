import { describe, expect, it } from 'vitest';
import { isBusinessDay, nextBusinessDay, previousBusinessDay } from './business-days';
import { trRules } from './tr-rules';

describe('business days under the Turkish rules', () => {
  it.each([
    ['2025-03-28', true], // Friday before the festival
    ['2025-03-29', false], // festival eve, but a Saturday
    ['2025-03-31', false], // festival, Monday
    ['2025-04-01', false], // festival, Tuesday
    ['2025-04-02', true],
    ['2025-10-28', true], // half-day eve on a Tuesday
    ['2025-10-29', false],
    ['2028-01-03', true], // past the holiday table: only weekends count
  ])('%s is a business day: %s', (date, open) => {
    expect(isBusinessDay(date, trRules)).toBe(open);
  });

  it.each([
    ['2025-03-29', '2025-04-02'],
    ['2025-04-02', '2025-04-02'],
    ['2025-05-31', '2025-06-02'],
    ['2025-06-05', '2025-06-05'], // eve: open
    ['2025-06-06', '2025-06-10'],
  ])('next business day from %s is %s', (date, expected) => {
    expect(nextBusinessDay(date, trRules)).toBe(expected);
  });

  it('moves a date only for custom holidays that close the banks', () => {
    const date = '2025-07-01';
    expect(nextBusinessDay(date, trRules, [{ date, closes_banks: true }])).toBe('2025-07-02');
    expect(nextBusinessDay(date, trRules, [{ date, closes_banks: false }])).toBe(date);
    expect(nextBusinessDay(date, trRules, [{ date, name: 'Şirket günü' }])).toBe(date);
  });

  it('looks back without the custom holidays', () => {
    expect(previousBusinessDay('2025-04-01', trRules)).toBe('2025-03-28');
    expect(previousBusinessDay('2025-04-02', trRules)).toBe('2025-04-02');
  });

  it('gives up after 366 dates', () => {
    const closed = { weekend: [0, 1, 2, 3, 4, 5, 6], holidays: [] };
    expect(() => nextBusinessDay('2025-01-01', closed)).toThrow(new RangeError('iş günü bulunamadı: 2025-01-01'));
    expect(() => previousBusinessDay('2025-01-01', closed)).toThrow(new RangeError('iş günü bulunamadı: 2025-01-01'));
  });

  it('refuses an invalid date', () => {
    expect(() => isBusinessDay('2025-02-30', trRules)).toThrow(new RangeError('geçersiz tarih: 2025-02-30'));
  });
});
