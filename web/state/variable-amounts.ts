// Recurring bills whose amount changes from month to month: their expected
// amount is an estimate (the mean of what was paid lately), and totals of what
// is left to pay say so.

import {
  aggregateTotals,
  itemIdOf,
  obligationOccurrencesFrom,
  occurrenceHorizon,
  type AmountStatus,
  type AppContext,
  type CustomHoliday,
  type Money,
  type MonthPart,
  type Obligation,
  type Occurrence,
  type PaymentIndex,
  type Totals,
  type TotalsItem,
} from '../engine';
import { billMonths, monthsBack, roundedMean } from './bill-months';
import type { Labels } from './item-label';
import { labelIdSets } from './label-id-sets';
import { paymentIndex } from './payment-index';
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

const occurrencesKept = new WeakMap<Obligation, { inputs: readonly unknown[]; occurrences: readonly Occurrence[] }>();

/**
 * The bill's occurrences due in the twelve months its mean looks back over,
 * through the end of this month: the schedule is entered at the first of
 * those months, so a bill of many years costs only them. Kept per bill for
 * the day, the rules and the holidays.
 */
function occurrencesOfMean(bill: Obligation, context: AppContext, holidays: readonly CustomHoliday[] | undefined): readonly Occurrence[] {
  const inputs = [context.today, context.rules, holidays];
  const held = occurrencesKept.get(bill);
  if (held && held.inputs.every((value, i) => value === inputs[i])) return held.occurrences;
  const months = monthsBack(context, MEAN_MONTHS);
  const occurrences =
    bill.first_date == null
      ? []
      : obligationOccurrencesFrom(bill, months[0]!, occurrenceHorizon(months.at(-1)!), context, holidays ?? []);
  occurrencesKept.set(bill, { inputs, occurrences });
  return occurrences;
}

/**
 * The mean of the latest three months paid in full amounts (marked-only
 * months say nothing of the amount), looking back twelve months at most.
 */
export function variableAmountOf(state: AppState, context: AppContext, bill: Obligation): Money | null {
  const holidays = state.portfolio.custom_holidays;
  const months = billMonths(bill, monthsBack(context, MEAN_MONTHS), context, state.portfolio, undefined, occurrencesOfMean(bill, context, holidays));
  const amounts: Money[] = [];
  for (let k = months.length - 1; k >= 0 && amounts.length < 3; k--) {
    const month = months[k]!;
    if (month.tutar !== null && !month.tahmini) amounts.push(month.tutar);
  }
  return roundedMean(amounts);
}

interface Mean {
  inputs: readonly unknown[];
  // The index the inputs were last found the same in; held weakly, so that a
  // bill no payment touches keeps no old payment list alive.
  index: WeakRef<PaymentIndex>;
  bill: Obligation;
}

const occurrenceTargets = new WeakMap<Obligation, { occurrences: readonly Occurrence[]; targets: readonly string[] }>();

/** The payment targets of the bill's occurrences in the months its mean looks at. */
function targetsOfMean(bill: Obligation, context: AppContext, holidays: readonly CustomHoliday[] | undefined): readonly string[] {
  const occurrences = occurrencesOfMean(bill, context, holidays);
  const held = occurrenceTargets.get(bill);
  if (held && held.occurrences === occurrences) return held.targets;
  const months = new Set(monthsBack(context, MEAN_MONTHS));
  const targets = occurrences
    .filter((occurrence) => occurrence.key !== null && months.has(occurrence.month))
    .map((occurrence) => itemIdOf(occurrence.key!));
  occurrenceTargets.set(bill, { occurrences, targets });
  return targets;
}

const means = new WeakMap<Obligation, Mean>();

/**
 * The bill marked variable at the mean of its recent payments, the same
 * object for as long as the bill, the day and the payments aimed at those
 * months are the same, so that figures kept for it stay in use.
 */
function atMean(bill: Obligation, context: AppContext, paymentsState: AppState): Obligation {
  const portfolio = paymentsState.portfolio;
  const index = paymentIndex(portfolio.payments ?? []);
  const held = means.get(bill);
  const sameDay = (inputs: readonly unknown[]) =>
    inputs[0] === context.today && inputs[1] === context.rules && inputs[2] === portfolio.custom_holidays;
  if (held && held.index.deref() === index && sameDay(held.inputs)) return held.bill;
  const inputs: unknown[] = [context.today, context.rules, portfolio.custom_holidays];
  for (const target of targetsOfMean(bill, context, portfolio.custom_holidays)) inputs.push(index.get(target));
  if (held && held.inputs.length === inputs.length && held.inputs.every((value, i) => value === inputs[i])) {
    held.index = new WeakRef(index);
    return held.bill;
  }
  const mean = variableAmountOf(paymentsState, context, bill);
  const atMean: Obligation = { ...bill, variable_amount: true, amount: mean ?? bill.amount };
  means.set(bill, { inputs, index: new WeakRef(index), bill: atMean });
  return atMean;
}

// What a list of obligations became at the means, and what it was worked out
// for: the variable bills, the day, the holidays and the payments. New
// payments redo only the bills whose means read them: each variable bill's
// position under the payment targets its mean reads, listed when a payment
// first comes after the list was made.
interface ListAtMeans {
  variable: ReadonlySet<string>;
  context: readonly unknown[];
  index: PaymentIndex;
  byTarget: ReadonlyMap<string, readonly number[]> | null;
  list: readonly Obligation[];
  /** How many bills of the list are at their means. */
  means: number;
}

const listsAtMeans = new WeakMap<readonly Obligation[], ListAtMeans>();
// The list last worked out, which the next list of as many bills is made from.
let lastAtMeans: { obligations: readonly Obligation[]; held: ListAtMeans } | null = null;

const isVariableBill = (o: Obligation, variable: ReadonlySet<string>) => o.kind === 'recurring' && variable.has(o.id);

function billsByTarget(obligations: readonly Obligation[], variable: ReadonlySet<string>, context: AppContext, holidays: readonly CustomHoliday[] | undefined) {
  const byTarget = new Map<string, number[]>();
  obligations.forEach((o, k) => {
    if (!isVariableBill(o, variable)) return;
    for (const target of targetsOfMean(o, context, holidays)) {
      const positions = byTarget.get(target);
      if (positions) positions.push(k);
      else byTarget.set(target, [k]);
    }
  });
  return byTarget;
}

function meanList(
  obligations: readonly Obligation[],
  variable: ReadonlySet<string>,
  context: AppContext,
  paymentsState: AppState,
): readonly Obligation[] {
  const portfolio = paymentsState.portfolio;
  const index = paymentIndex(portfolio.payments ?? []);
  const inputs = [context.today, context.rules, portfolio.custom_holidays];
  const held = listsAtMeans.get(obligations);
  if (held && held.variable === variable && held.context.every((value, i) => value === inputs[i])) {
    lastAtMeans = { obligations, held };
    if (held.index === index) return held.list;
    const changed = index.changedSince(held.index);
    if (changed !== null) {
      held.byTarget ??= billsByTarget(obligations, variable, context, portfolio.custom_holidays);
      let list = held.list;
      for (const target of changed) {
        for (const k of held.byTarget.get(target) ?? []) {
          const bill = atMean(obligations[k]!, context, paymentsState);
          if (bill === list[k]) continue;
          if (list === held.list) list = [...list];
          (list as Obligation[])[k] = bill;
        }
      }
      held.index = index;
      held.list = list;
      return list;
    }
  }
  const atMeanOf = (o: Obligation) => (isVariableBill(o, variable) ? atMean(o, context, paymentsState) : o);
  // A list edited from the last one (a bill renamed, a loan edited) with the
  // same variable bills, day and payments: only its other bills are worked
  // out, the rest are the last list's.
  const before = lastAtMeans;
  const edited =
    !held &&
    before !== null &&
    before.obligations.length === obligations.length &&
    before.held.variable === variable &&
    before.held.index === index &&
    before.held.context.every((value, i) => value === inputs[i]);
  let list: readonly Obligation[];
  let means = 0;
  if (edited) {
    const from = before.held.list;
    const made = from === before.obligations ? [...obligations] : [...from];
    means = before.held.means;
    for (let k = 0; k < obligations.length; k++) {
      if (obligations[k] === before.obligations[k]) continue;
      if (from[k] !== before.obligations[k]) means -= 1;
      made[k] = atMeanOf(obligations[k]!);
      if (made[k] !== obligations[k]) means += 1;
    }
    list = means > 0 ? made : obligations;
  } else {
    list = obligations.map(atMeanOf);
    for (let k = 0; k < obligations.length; k++) if (list[k] !== obligations[k]) means += 1;
    // The same list as last time when every bill is: what was worked out from
    // it stands. The list itself when no bill is variable.
    const last = held?.list ?? obligations;
    if (last.length === list.length && last.every((o, k) => o === list[k])) list = last;
  }
  const made = { variable, context: inputs, index, byTarget: null, list, means };
  listsAtMeans.set(obligations, made);
  lastAtMeans = { obligations, held: made };
  return list;
}

/**
 * Every variable recurring bill is marked so, and its amount becomes the
 * mean of its recent payments. The engine then counts a month paid on such a
 * bill at what was paid, so a month paid below the mean is settled, and the
 * mean stands only for what is still unpaid.
 */
export function withVariableAmounts(state: AppState, context: AppContext, paymentsState: AppState): AppState {
  const obligations = state.portfolio.obligations ?? [];
  const { variable } = labelIdSets(state.labels);
  if (variable.size === 0) return state;
  const list = meanList(obligations, variable, context, paymentsState);
  return list === obligations ? state : { ...state, portfolio: { ...state.portfolio, obligations: list } };
}
