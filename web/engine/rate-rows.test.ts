import { describe, expect, it } from 'vitest';
import { rateOnDate, rateSegments } from './rate-rows';

const rows = [
  { rate_monthly_bp: 100, valid_from: null },
  { rate_monthly_bp: 200, valid_from: '2026-03-01' },
  { rate_monthly_bp: 300, valid_from: '2026-03-01' },
  { rate_monthly_bp: 400, valid_from: '2026-05-01' },
];

describe('contract rates over time', () => {
  it.each([
    ['2026-02-28', 100],
    ['2026-03-15', 300], // the last of two rows of one day
    ['2026-05-01', 400],
  ])('on %s the rate is %s', (date, rate) => {
    expect(rateOnDate(rows, date)?.rate_monthly_bp).toBe(rate);
  });

  it('has no rate before the first dated row unless an undated one exists', () => {
    expect(rateOnDate(rows.slice(1), '2026-02-28')).toBeUndefined();
    expect(rateOnDate([{ rate_monthly_bp: 1, valid_from: null }, { rate_monthly_bp: 2, valid_from: null }], '2026-01-01')?.rate_monthly_bp).toBe(2);
  });

  it('cuts a period at every change strictly inside it', () => {
    expect(rateSegments(rows, '2026-02-15', '2026-05-01')).toEqual([
      { from: '2026-02-15', to: '2026-03-01', days: 14, rate_monthly_bp: 100 },
      { from: '2026-03-01', to: '2026-05-01', days: 61, rate_monthly_bp: 300 },
    ]);
    expect(rateSegments(rows.slice(3), '2026-04-20', '2026-05-10')).toEqual([
      { from: '2026-04-20', to: '2026-05-01', days: 11, rate_monthly_bp: null },
      { from: '2026-05-01', to: '2026-05-10', days: 9, rate_monthly_bp: 400 },
    ]);
  });

  it.each([
    [{ rate_monthly_bp: -1, valid_from: null }, 'geçersiz oran: -1'],
    [{ rate_monthly_bp: 1.5, valid_from: null }, 'geçersiz oran: 1.5'],
    [{ rate_monthly_bp: 1, valid_from: '2026-13-01' }, 'geçersiz tarih: 2026-13-01'],
  ])('refuses the row %j', (row, message) => {
    expect(() => rateSegments([row], '2026-01-01', '2026-02-01')).toThrow(new RangeError(message));
  });
});
