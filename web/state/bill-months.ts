// What was paid for a recurring bill month by month, read from its
// occurrences and the payments aimed at them.

import {
  addMonths,
  divRound,
  itemIdOf,
  monthOf,
  obligationOccurrences,
  occurrenceHorizon,
  paymentsByTargetOf,
  reconcilePayments,
  toSafeNumber,
  type AppContext,
  type IsoMonth,
  type Money,
  type Obligation,
  type Occurrence,
  type Payment,
  type Portfolio,
} from '../engine';
import type { AppState } from './store';

export interface BillMonth {
  /** The bill has an occurrence in the month. */
  scheduled: boolean;
  /** What was paid for it in the month; null when nothing was. */
  paid: Money | null;
  /** Settled by a mark-paid record alone: the amount is the scheduled one. */
  estimated: boolean;
  /** Something was paid but less than the scheduled amount: on a fixed bill, not what the bill was. */
  short: boolean;
}

const NOTHING: BillMonth = Object.freeze({ scheduled: false, paid: null, estimated: false, short: false });

/** Whether an ordinary payment, not cancelled by a reversal, stands against the target. */
function hasOrdinaryPayment(records: readonly Payment[]): boolean {
  const reversed = new Set(records.filter((p) => p.kind === 'reversal').map((p) => p.reverses));
  return records.some((p) => p.kind !== 'reversal' && p.kind !== 'mark_paid' && !reversed.has(p.id));
}

/**
 * The bill's months, its occurrences generated once up to the last of them
 * (or given, when the caller has them already). `paymentsFor` reads the
 * payments of a target; by default the portfolio's.
 */
export function billMonths(
  bill: Obligation,
  months: readonly IsoMonth[],
  context: AppContext,
  portfolio: Portfolio,
  paymentsFor?: (target: string) => readonly Payment[] | undefined,
  occurrencesToLast?: readonly Occurrence[],
): BillMonth[] {
  if (bill.first_date == null || months.length === 0) return months.map(() => NOTHING);
  const last = months.reduce((a, b) => (a > b ? a : b));
  const holidays = portfolio.custom_holidays ?? [];
  const occurrences = occurrencesToLast ?? obligationOccurrences(bill, occurrenceHorizon(last), context, holidays);
  const read = paymentsFor ?? indexOf(portfolio);
  return months.map((month) => {
    const own = occurrences.filter((occurrence) => occurrence.month === month && occurrence.key !== null);
    if (own.length === 0) return NOTHING;
    let paid: bigint | null = null;
    let markedOnly = false;
    let short = false;
    for (const occurrence of own) {
      const target = itemIdOf(occurrence.key!);
      const records = read(target) ?? [];
      const result = reconcilePayments(records, { target_id: target, due: occurrence.amount });
      if (result.unique_payments === 0 || result.effective_paid === null) continue;
      paid = (paid ?? 0n) + BigInt(result.effective_paid);
      if (!hasOrdinaryPayment(records)) markedOnly = true;
      if (!result.paid) short = true;
    }
    return { scheduled: true, paid: paid === null ? null : toSafeNumber(paid), estimated: markedOnly, short };
  });
}

function indexOf(portfolio: Portfolio): (target: string) => readonly Payment[] | undefined {
  const byTarget = paymentsByTargetOf(portfolio.payments ?? []);
  return (target) => byTarget.get(target);
}

export function billOfMonth(bill: Obligation, month: IsoMonth, context: AppContext, state: AppState): BillMonth {
  return billMonths(bill, [month], context, state.portfolio)[0]!;
}

/** The mean rounded to the nearest minor unit, halves upward; null for no amounts. */
export function roundedMean(amounts: readonly Money[]): Money | null {
  if (amounts.length === 0) return null;
  const sum = amounts.reduce((total, amount) => total + BigInt(amount), 0n);
  return toSafeNumber(divRound(sum, BigInt(amounts.length)));
}

/** The months from `count - 1` months before this month through this month. */
export function monthsBack(context: AppContext, count: number): IsoMonth[] {
  const current = monthOf(context.today);
  return Array.from({ length: count }, (_, k) => addMonths(current, k - count + 1));
}

