import { describe, expect, it } from 'vitest';
import {
  dueDateByRule,
  dueDateFor,
  dueRuleForMonth,
  nextStatementDate,
  nextStatementPeriod,
  periodOnDate,
  statementDateForMonth,
  statementDateInMonth,
  statementDueDate,
  termsForMonth,
  type CardDueRule,
  type DueBase,
} from './card-dates';
import { card, context, statement, terms } from './test-cards';

describe('cut date of a month', () => {
  it.each([
    [15, '2025-06', '2025-06-15'],
    [31, '2025-02', '2025-02-28'],
    [30, '2024-02', '2024-02-29'],
    [31, '2025-04', '2025-04-30'],
  ])('day %i in %s is %s', (day, month, expected) => {
    expect(statementDateInMonth(day, month)).toBe(expected);
  });

  it.each([0, 32, 1.5, NaN])('refuses the day %s', (day) => {
    expect(() => statementDateInMonth(day, '2025-06')).toThrow(new RangeError(`statement_day 1-31 olmalı: ${day}`));
  });

  it('takes the day of the latest statement when the card has no terms', () => {
    const k = card({ statements: [statement('a', '2024-12-15', 1), statement('b', '2025-01-31', 1)] });
    expect(statementDateForMonth(k, '2025-02')).toBe('2025-02-28');
    expect(statementDateForMonth(k, '2025-03')).toBe('2025-03-31');
    expect(statementDateForMonth(card({ statements: [statement('u', null, 1)] }), '2025-02')).toBeNull();
  });
});

describe('due date by rule', () => {
  const offset = (due_value: number | null): CardDueRule => ({ due_rule: 'offset_days', due_value });
  const fixed = (due_value: number | null): CardDueRule => ({ due_rule: 'fixed_day', due_value });
  const cut = (statement_date: string): DueBase => ({ statement_date });

  it.each<[CardDueRule, DueBase, string]>([
    [fixed(10), cut('2025-05-05'), '2025-05-10'],
    [fixed(10), cut('2025-05-10'), '2025-06-10'], // not strictly after the cut
    [fixed(30), cut('2025-01-31'), '2025-02-28'],
    [fixed(5), { period: '2025-01' }, '2025-02-05'],
    [fixed(31), { period: '2024-01' }, '2024-02-29'],
    [offset(10), cut('2025-03-20'), '2025-03-30'],
    [offset(0), cut('2025-03-20'), '2025-03-20'],
    [offset(25), cut('2025-12-20'), '2026-01-14'],
  ])('%j from %j is %s', (rule, base, expected) => {
    expect(dueDateByRule(rule, base)).toBe(expected);
  });

  it.each<[CardDueRule, DueBase, string]>([
    [offset(-1), cut('2025-03-20'), 'due_value negatif olmayan tam sayı olmalı: -1'],
    [offset(null), cut('2025-03-20'), 'due_value negatif olmayan tam sayı olmalı: null'],
    [offset(10), { period: '2025-03' }, 'kesimden gün sayılan kural kesim tarihi ister'],
    [fixed(0), cut('2025-03-20'), 'due_value 1-31 olmalı: 0'],
    [fixed(32), { period: '2025-03' }, 'due_value 1-31 olmalı: 32'],
    [fixed(5), cut('2025-02-30'), 'geçersiz tarih: 2025-02-30'],
    [fixed(5), { period: '2025-13' }, 'geçersiz ay: 2025-13'],
  ])('refuses %j from %j', (rule, base, message) => {
    expect(() => dueDateByRule(rule, base)).toThrow(new RangeError(message));
  });

  it('moves a due date off the weekend, public holidays and bank-closing custom holidays', () => {
    // 2025-03-30 is a Sunday, the two days after it festival days.
    expect(dueDateFor(offset(10), cut('2025-03-20'), context('2025-03-01'))).toBe('2025-04-02');
    const closed = context('2025-07-01', [{ date: '2025-07-01', closes_banks: true }]);
    expect(dueDateFor(offset(0), cut('2025-07-01'), closed)).toBe('2025-07-02');
    expect(dueDateFor(offset(0), cut('2025-07-01'), context('2025-07-01'))).toBe('2025-07-01');
  });
});

describe('terms in force', () => {
  const a = terms(10, 'offset_days', 10, null);
  const b = terms(20, 'fixed_day', 5, '2025-05-20');
  const b2 = terms(25, 'fixed_day', 6, '2025-05-20');
  const c = terms(1, null, null, '2025-08-01');

  it.each([
    ['2025-04', a],
    ['2025-05', b], // in force before the month's end, although after its cut day
    ['2025-06', b],
    ['2025-08', c],
  ])('%s uses the right row', (month, expected) => {
    expect(termsForMonth(card({ terms: [a, b, b2, c] }), month)).toBe(expected);
  });

  it('finds nothing before the first dated row when no row applies from the start', () => {
    expect(termsForMonth(card({ terms: [b] }), '2025-04')).toBeUndefined();
    expect(termsForMonth(card(), '2025-04')).toBeUndefined();
  });

  it('gives a due rule only when it is complete', () => {
    const k = card({ terms: [a, b, c] });
    expect(dueRuleForMonth(k, '2025-04')).toEqual({ due_rule: 'offset_days', due_value: 10 });
    expect(dueRuleForMonth(k, '2025-08')).toBeNull();
    expect(dueRuleForMonth(card({ terms: [terms(1, 'fixed_day', null)] }), '2025-08')).toBeNull();
    expect(dueRuleForMonth(card(), '2025-08')).toBeNull();
  });
});

describe('open period and next cut', () => {
  const k = card({ terms: [terms(15)] });

  it.each([
    ['2025-06-14', '2025-05', '2025-06-15'],
    ['2025-06-15', '2025-06', '2025-06-15'], // a spend on the cut day belongs to that statement
    ['2025-06-16', '2025-06', '2025-07-15'],
    ['2025-01-01', '2024-12', '2025-01-15'],
  ])('on %s the open period is %s and the next cut %s', (date, period, next) => {
    expect(periodOnDate(k, date)).toBe(period);
    expect(nextStatementDate(k, date)).toBe(next);
  });

  it('knows nothing for a card without terms or dated statements', () => {
    expect(periodOnDate(card(), '2025-06-15')).toBeNull();
    expect(nextStatementDate(card(), '2025-06-15')).toBeNull();
    expect(nextStatementPeriod(card(), '2025-06-15')).toBeNull();
  });

  it.each([
    ['2025-06-10', '2025-06'],
    ['2025-06-20', '2025-06'],
    ['2025-07-16', '2025-07'],
  ])('after a statement cut on 2025-05-15 the period to enter on %s is %s', (today, expected) => {
    const entered = card({ terms: [terms(15)], statements: [statement('may', '2025-05-15', 1)] });
    expect(nextStatementPeriod(entered, today)).toBe(expected);
  });

  it('never offers a period before the month after the latest statement', () => {
    const ahead = card({ terms: [terms(15)], statements: [statement('aug', '2025-08-15', 1)] });
    expect(nextStatementPeriod(ahead, '2025-06-20')).toBe('2025-09');
    expect(nextStatementPeriod(k, '2025-06-20')).toBe('2025-06');
  });
});

describe('statement due date', () => {
  const k = card({ terms: [terms(15), terms(15, null, null, '2025-09-01')] });
  const ctx = context('2025-06-01');

  it.each([
    [statement('s', '2025-07-01', 1, { due_date: '2025-07-12' }), '2025-07-14'], // Saturday → Monday
    [statement('s', '2025-05-28', 1, { due_date: '2025-06-07' }), '2025-06-10'], // festival weekend
    [statement('s', null, 1, { due_date: '2025-06-02' }), '2025-06-02'],
    [statement('s', '2025-05-15', 1), '2025-05-26'], // offset 10 lands on a Sunday
    [statement('s', null, 1), null],
    [statement('s', '2025-09-15', 1), null], // no due rule that month
  ])('%j falls due on %s', (s, expected) => {
    expect(statementDueDate(k, s, ctx)).toBe(expected);
  });
});
