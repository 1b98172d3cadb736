// When a card's statement is cut and when it falls due. The terms (statement
// day and due rule) change over time; the row in force in a month is judged
// at the month's last day, so a new row governs the whole month in which it
// takes effect. Due dates that land on a closed day move to the next
// business day; cut dates never move.

import { nextBusinessDay } from './business-days';
import type { CalcContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import { addDays, addMonths, clampedDate, monthOf, parseIsoDate, parseIsoMonth } from './dates';
import type { CardAccount, CardTerms, DueRule, Statement } from './portfolio';
import { latestStatement } from './card-statements';

type TermsHolder = Pick<CardAccount, 'terms' | 'statements'>;

export interface CardDueRule {
  due_rule: DueRule | null;
  due_value: number | null;
}

// The cut a due rule counts from: the cut date itself, or only its month
// when the day is not known (a fixed-day rule needs no more).
export type DueBase = { statement_date: IsoDate } | { period: IsoMonth };

function isDayOfMonth(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= 1 && value <= 31;
}

export function statementDateInMonth(statementDay: number, period: IsoMonth): IsoDate {
  if (!isDayOfMonth(statementDay)) throw new RangeError(`statement_day 1-31 olmalı: ${String(statementDay)}`);
  const { y, m } = parseIsoMonth(period);
  return clampedDate(y, m, statementDay);
}

function dayInMonthAfter(day: number, period: IsoMonth): IsoDate {
  return statementDateInMonth(day, addMonths(period, 1));
}

export function dueDateByRule(rule: CardDueRule, base: DueBase): IsoDate {
  const value = rule.due_value;
  const statementDate = 'statement_date' in base ? base.statement_date : null;
  if (statementDate !== null) parseIsoDate(statementDate);
  if (rule.due_rule === 'offset_days') {
    if (typeof value !== 'number' || !Number.isSafeInteger(value) || value < 0) {
      throw new RangeError(`due_value negatif olmayan tam sayı olmalı: ${String(value)}`);
    }
    if (statementDate === null) throw new RangeError('kesimden gün sayılan kural kesim tarihi ister');
    return addDays(statementDate, value);
  }
  if (!isDayOfMonth(value)) throw new RangeError(`due_value 1-31 olmalı: ${String(value)}`);
  if (statementDate === null) return dayInMonthAfter(value, (base as { period: IsoMonth }).period);
  const sameMonth = statementDateInMonth(value, monthOf(statementDate));
  return sameMonth > statementDate ? sameMonth : dayInMonthAfter(value, monthOf(statementDate));
}

export function rollToBusinessDay(date: IsoDate, context: CalcContext): IsoDate {
  return nextBusinessDay(date, context.rules, context.custom_holidays);
}

export function dueDateFor(rule: CardDueRule, base: DueBase, context: CalcContext): IsoDate {
  return rollToBusinessDay(dueDateByRule(rule, base), context);
}

// The dated row with the greatest start not after the month's last day (the
// first of equal starts); else the first row in force from the start.
export function termsForMonth(card: Pick<CardAccount, 'terms'>, period: IsoMonth): CardTerms | undefined {
  const { y, m } = parseIsoMonth(period);
  const lastDay = clampedDate(y, m, 31);
  let dated: CardTerms | undefined;
  let datedFrom = '';
  for (const row of card.terms) {
    const from = row.valid_from;
    if (from == null || from > lastDay) continue;
    if (dated === undefined || from > datedFrom) {
      dated = row;
      datedFrom = from;
    }
  }
  return dated ?? card.terms.find((row) => row.valid_from == null);
}

export function dueRuleForMonth(card: Pick<CardAccount, 'terms'>, period: IsoMonth): CardDueRule | null {
  const terms = termsForMonth(card, period);
  if (!terms || terms.due_rule === null || terms.due_value === null) return null;
  return { due_rule: terms.due_rule, due_value: terms.due_value };
}

// Without terms the card is taken to keep cutting on the day of its latest
// statement.
export function statementDateForMonth(card: TermsHolder, period: IsoMonth): IsoDate | null {
  const terms = termsForMonth(card, period);
  if (terms) return statementDateInMonth(terms.statement_day, period);
  const latest = latestStatement(card);
  if (!latest) return null;
  return statementDateInMonth(parseIsoDate(latest.period_end).d, period);
}

// The month whose cut is on or before the date.
export function periodOnDate(card: TermsHolder, date: IsoDate): IsoMonth | null {
  parseIsoDate(date);
  const month = monthOf(date);
  const cut = statementDateForMonth(card, month);
  if (cut === null) return null;
  return cut <= date ? month : addMonths(month, -1);
}

// The period whose statement the user is to enter next: never one already
// entered, never one whose cut is still ahead.
export function nextStatementPeriod(card: TermsHolder, today: IsoDate): IsoMonth | null {
  const open = periodOnDate(card, today);
  const latest = latestStatement(card);
  if (!latest) return open;
  const afterLatest = addMonths(monthOf(latest.period_end), 1);
  return open !== null && open > afterLatest ? open : afterLatest;
}

// A spend on a cut day belongs to that day's statement.
export function nextStatementDate(card: TermsHolder, date: IsoDate): IsoDate | null {
  parseIsoDate(date);
  const month = monthOf(date);
  const cut = statementDateForMonth(card, month);
  if (cut === null) return null;
  return cut >= date ? cut : statementDateForMonth(card, addMonths(month, 1));
}

// A printed due date wins; it is still moved off a closed day like a
// computed one.
export function statementDueDate(card: TermsHolder, statement: Statement, context: CalcContext): IsoDate | null {
  if (statement.due_date !== null) return rollToBusinessDay(statement.due_date, context);
  if (statement.period_end === null) return null;
  const rule = dueRuleForMonth(card, monthOf(statement.period_end));
  return rule === null ? null : dueDateFor(rule, { statement_date: statement.period_end }, context);
}
