import { describe, expect, it } from 'vitest';
import { installmentSchedule, scheduleDate } from './schedule';
import { trRules } from './tr-rules';

describe('schedule dates', () => {
  it.each<[string, 'weekly' | 'monthly' | 'quarterly' | 'yearly' | undefined, number, string]>([
    ['2026-01-31', 'monthly', 1, '2026-02-28'],
    ['2026-01-31', 'monthly', 2, '2026-03-31'],
    ['2026-01-31', undefined, 3, '2026-04-30'],
    ['2026-01-31', 'weekly', 2, '2026-02-14'],
    ['2026-01-31', 'quarterly', 1, '2026-04-30'],
    ['2024-02-29', 'yearly', 1, '2025-02-28'],
    ['2024-02-29', 'yearly', 4, '2028-02-29'],
  ])('%s %s step %s is %s', (first, frequency, k, date) => {
    expect(scheduleDate(first, frequency, k)).toBe(date);
  });
});

describe('installment schedule', () => {
  const request = { obligation_id: 'k1', first_date: '2025-05-31', count: 3, amount: 50_000 };

  it('moves due dates to business days and keys each installment', () => {
    expect(installmentSchedule(request, trRules)).toEqual([
      { id: 'installment|k1|1', number: 1, original_date: '2025-05-31', due_date: '2025-06-02', amount: 50_000, status: 'exact' },
      { id: 'installment|k1|2', number: 2, original_date: '2025-06-30', due_date: '2025-06-30', amount: 50_000, status: 'exact' },
      { id: 'installment|k1|3', number: 3, original_date: '2025-07-31', due_date: '2025-07-31', amount: 50_000, status: 'exact' },
    ]);
  });

  it('stops at the end date and marks unknown amounts', () => {
    const items = installmentSchedule({ ...request, count: null, end_date: '2025-07-30', amount: null, status: 'estimated' }, trRules, [
      { date: '2025-06-30', closes_banks: true },
    ]);
    expect(items.map((item) => [item.due_date, item.status])).toEqual([
      ['2025-06-02', 'unknown'],
      ['2025-07-01', 'unknown'],
    ]);
    expect(installmentSchedule({ ...request, status: 'estimated' }, trRules)[0]?.status).toBe('estimated');
  });

  it.each<[object, string]>([
    [{ count: -1 }, 'geçersiz taksit sayısı: -1'],
    [{ count: 1.5 }, 'geçersiz taksit sayısı: 1.5'],
    [{ count: null }, 'count ya da end_date gerekli'],
  ])('refuses %j', (change, message) => {
    expect(() => installmentSchedule({ ...request, ...change }, trRules)).toThrow(new RangeError(message));
  });
});
