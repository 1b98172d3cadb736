// Recurring bills whose amount changes from month to month: their expected
// amount is an estimate (the mean of what was paid lately), and totals of what
// is left to pay say so.

import {
  aggregateTotals,
  itemIdOf,
  obligationOccurrencesFrom,
  occurrenceHorizon,
  paymentsByTargetOf,
  type AmountStatus,
  type AppContext,
  type CustomHoliday,
  type Money,
  type MonthPart,
  type Obligation,
  type Occurrence,
  type Payment,
  type Totals,
  type TotalsItem,
} from '../engine';
import { billMonths, monthsBack, roundedMean } from './bill-months';
import type { Labels } from './item-label';
import { labelIdSets } from './label-id-sets';
import type { AppState } from './store';

export function isVariableAmount(labels: Labels, id: string): boolean {
  return labels.get(id)?.degisken === true;
}

export function variableStatus(labels: Labels, kind: string, id: string, status: AmountStatus): AmountStatus {
  return kind === 'recurring' && status === 'exact' && isVariableAmount(labels, id) ? 'estimated' : status;
}

/** The totals of what is left to pay of the parts. */
export function remainingTotal(labels: Labels, parts: readonly MonthPart[]): Totals {
  return aggregateTotals(remainingTotalsItems(labels, parts));
}

/** What `remainingTotal` counts of each part. */
export function remainingTotalsItems(labels: Labels, parts: readonly MonthPart[]): TotalsItem[] {
  return parts.map((p) => ({
    amount: p.remaining,
    status: p.remaining === null ? 'unknown' : p.remaining === 0 ? p.status : variableStatus(labels, p.kind, p.ref, p.status),
    ref: p.ref,
    ...(p.verified_by ? { verified_by: p.verified_by } : {}),
  }));
}

/** The months a variable bill's mean looks back over, this one the last. */
const MEAN_MONTHS = 12;

/**
 * The bill's occurrences due in the twelve months its mean looks back over,
 * through the end of this month: the schedule is entered at the first of
 * those months, so a bill of many years costs only them.
 */
export function meanOccurrences(bill: Obligation, context: AppContext, holidays: readonly CustomHoliday[] | undefined): readonly Occurrence[] {
  const months = monthsBack(context, MEAN_MONTHS);
  return bill.first_date == null ? [] : obligationOccurrencesFrom(bill, months[0]!, occurrenceHorizon(months.at(-1)!), context, holidays ?? []);
}

/** The payment targets of the occurrences in the months the mean looks at: all the mean reads of the payments. */
export function meanTargets(occurrences: readonly Occurrence[], context: AppContext): readonly string[] {
  const months = new Set(monthsBack(context, MEAN_MONTHS));
  return occurrences.filter((occurrence) => occurrence.key !== null && months.has(occurrence.month)).map((occurrence) => itemIdOf(occurrence.key!));
}

/**
 * The mean of the latest three months paid in full amounts (marked-only
 * months say nothing of the amount), looking back twelve months at most.
 * `paymentsFor` reads the payments of a target (by default the portfolio's);
 * `occurrences` are the bill's `meanOccurrences` when the caller has them.
 */
export function variableAmountOf(
  state: AppState,
  context: AppContext,
  bill: Obligation,
  paymentsFor?: (target: string) => readonly Payment[] | undefined,
  occurrences: readonly Occurrence[] = meanOccurrences(bill, context, state.portfolio.custom_holidays),
): Money | null {
  const months = billMonths(bill, monthsBack(context, MEAN_MONTHS), context, state.portfolio, paymentsFor, occurrences);
  const amounts: Money[] = [];
  for (let k = months.length - 1; k >= 0 && amounts.length < 3; k--) {
    const month = months[k]!;
    if (month.paid !== null && !month.estimated) amounts.push(month.paid);
  }
  return roundedMean(amounts);
}

/** The bill marked variable, at its mean (its own amount when nothing was paid to take a mean of). */
export function atMean(bill: Obligation, mean: Money | null): Obligation {
  return { ...bill, variable_amount: true, amount: mean ?? bill.amount };
}

export const isVariableBill = (o: Obligation, variable: ReadonlySet<string>) => o.kind === 'recurring' && variable.has(o.id);

/**
 * The obligations with each variable bill at its mean (`meanOf`); the list
 * itself when no bill of it is variable.
 */
export function atMeans(
  obligations: readonly Obligation[],
  variable: ReadonlySet<string>,
  meanOf: (bill: Obligation) => Obligation,
): readonly Obligation[] {
  if (!obligations.some((o) => isVariableBill(o, variable))) return obligations;
  return obligations.map((o) => (isVariableBill(o, variable) ? meanOf(o) : o));
}

/**
 * Every variable recurring bill is marked so, and its amount becomes the
 * mean of its recent payments (those of `paymentsState`). The engine then
 * counts a month paid on such a bill at what was paid, so a month paid below
 * the mean is settled, and the mean stands only for what is still unpaid.
 */
export function withVariableAmounts(state: AppState, context: AppContext, paymentsState: AppState): AppState {
  const obligations = state.portfolio.obligations ?? [];
  const { variable } = labelIdSets(state.labels);
  if (variable.size === 0) return state;
  const byTarget = paymentsByTargetOf(paymentsState.portfolio.payments ?? []);
  const paymentsFor = (target: string) => byTarget.get(target);
  const list = atMeans(obligations, variable, (bill) => atMean(bill, variableAmountOf(paymentsState, context, bill, paymentsFor)));
  return withObligations(state, list);
}

/** The state with these obligations; the state itself when they are its own. */
export function withObligations(state: AppState, obligations: readonly Obligation[]): AppState {
  return obligations === (state.portfolio.obligations ?? []) ? state : { ...state, portfolio: { ...state.portfolio, obligations } };
}
