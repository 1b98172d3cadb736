// The months ahead: what falls due in each, the least that must be paid, the
// months that stand out, and the assumptions the figures rest on.

import type { AppContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import { addMonths, monthOf } from './dates';
import type { Money } from './money';
import type { MonthTotals } from './month-totals';
import { monthTotalsOf } from './month-totals';
import type { Portfolio } from './portfolio';
import { Pass } from './figures-pass';
import type { HeavyMonthsResult, Totals } from './totals';
import { heavyMonths } from './totals';
import { isSupplementaryCard } from './card-statements';
import { inferredTerms } from './effective-card';

export type ProjectionAssumption =
  | 'card_last_statement_repeats'
  | 'card_terms_inferred'
  | 'overdraft_balance_constant'
  | 'incomplete_months';

export interface ProjectionOptions {
  months?: number; // default 12
  from?: IsoMonth; // default the month after today's
  threshold_x100?: number | null;
}

export interface Projection {
  months: MonthTotals[];
  /** Each month's load (`monthLoad`). */
  loads: Totals[];
  minimums: Money[]; // each month's load, the total of `loads`
  heavy: HeavyMonthsResult;
  assumptions: ProjectionAssumption[];
}

/**
 * What a month weighs. A month that has begun weighs all that falls due in
 * it, paid or not: paying does not make a month under way any lighter. A
 * month still ahead weighs what is left to pay of it: what was paid ahead,
 * in full or in part, is no load any more.
 */
export function monthLoad(month: MonthTotals, today: IsoDate): Totals {
  return month.month > monthOf(today) ? month.remaining : month.gross;
}

function assumptionsOf(portfolio: Portfolio, months: readonly MonthTotals[]): ProjectionAssumption[] {
  const mainCards = (portfolio.cards ?? []).map((entry) => entry.account).filter((card) => !isSupplementaryCard(card));
  const assumptions: ProjectionAssumption[] = [];
  if (mainCards.some((card) => card.statements.length > 0)) assumptions.push('card_last_statement_repeats');
  if (mainCards.some((card) => inferredTerms(card) !== null)) assumptions.push('card_terms_inferred');
  if ((portfolio.overdrafts ?? []).length > 0) assumptions.push('overdraft_balance_constant');
  if (months.some((month) => month.gross.status === 'INCOMPLETE')) assumptions.push('incomplete_months');
  return assumptions;
}

/** The months a projection shows: `options.months` (12) from `options.from` (the month after today's). */
export function projectionMonths(app: AppContext, options: ProjectionOptions = {}): IsoMonth[] {
  const count = options.months ?? 12;
  if (!Number.isSafeInteger(count) || count < 1) throw new RangeError(`ay sayısı pozitif tam sayı olmalı: ${String(count)}`);
  const from = options.from ?? addMonths(monthOf(app.today), 1);
  return Array.from({ length: count }, (_, k) => addMonths(from, k));
}

/** The projection of the months' totals, in order. */
export function projectionOf(portfolio: Portfolio, app: AppContext, months: readonly MonthTotals[], options: ProjectionOptions = {}): Projection {
  // Unknown parts add nothing: a minimum is what is known to be due.
  const loads = months.map((month) => monthLoad(month, app.today));
  const minimums = loads.map((load) => load.total);
  const labels = months.map((month) => month.month);
  const heavy = heavyMonths({ minimums, months: labels, threshold_x100: options.threshold_x100 ?? null }, app.rules);
  return { months: [...months], loads, minimums, heavy, assumptions: assumptionsOf(portfolio, months) };
}

export function projectMonths(portfolio: Portfolio, app: AppContext, options: ProjectionOptions = {}): Projection {
  const labels = projectionMonths(app, options);
  const pass = new Pass(portfolio, app, labels.at(-1)!);
  return projectionOf(portfolio, app, labels.map((month) => monthTotalsOf(pass, month)), options);
}
