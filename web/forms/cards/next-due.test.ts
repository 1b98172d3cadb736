import { describe, expect, it } from 'vitest';
import { defaultRules, type DueRule } from '../../engine';
import { dayOrdinalText, nextDueHint, previewNextDue } from './next-due';

const hint = (today: string, day: number, rule: DueRule, value: number) => {
  const preview = previewNextDue({}, { today, rules: defaultRules }, day, rule, value);
  return preview && nextDueHint(preview, today);
};

describe('next-due hint', () => {
  it.each([
    ['2026-11-14', 5, 'fixed_day', 25, 'Bu ay: 25 Kasım Çarşamba'],
    ['2026-11-14', 5, 'offset_days', 10, 'Bu ay: 15 Kasım Pazar → 16 Kasım Pazartesi (hafta sonu kaydırıldı)'],
    ['2026-11-14', 1, 'offset_days', 10, 'Sıradaki: 11 Aralık Cuma'],
    ['2026-10-20', 19, 'offset_days', 10, 'Bu ay: 29 Ekim Perşembe → 30 Ekim Cuma (tatil nedeniyle kaydırıldı)'],
  ] as const)('today %s, cut %i, %s %i: %s', (today, day, rule, value, text) => {
    expect(hint(today, day, rule, value)).toBe(text);
  });

  it('cuts on the last day of a shorter month and names the period it used', () => {
    expect(previewNextDue({}, { today: '2026-11-30', rules: defaultRules }, 31, 'offset_days', 10)).toEqual({
      when: 'this',
      statement_date: '2026-11-30',
      candidate: '2026-12-10',
      due: '2026-12-10',
      shift: 'none',
    });
    expect(previewNextDue({}, { today: '2026-11-14', rules: defaultRules }, 1, 'offset_days', 10)?.when).toBe('next');
  });
});

describe('dayOrdinalText', () => {
  it.each([
    [1, "1'i"],
    [6, "6'sı"],
    [20, "20'si"],
    [23, "23'ü"],
  ])('%i → %s', (day, text) => expect(dayOrdinalText(day)).toBe(text));
});
