// A card's payable item for one month, and the minimums that fall due in a
// month. A month with an entered statement shows that statement; a month
// without one repeats the latest earlier statement, marked unverified once
// its cut has passed (a statement should exist by then) and estimated while
// the cut is still ahead.

import type { CalcContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import { addMonths, monthOf, parseIsoMonth } from './dates';
import type { ItemId } from './item-id';
import { formatItemRef } from './item-ref';
import type { Money } from './money';
import type { Payment } from './payments';
import { reconcilePayments } from './payments';
import type { CardAccount, Statement } from './portfolio';
import type { AmountStatus, EnteredBy } from './status';
import { cardPeriodItemId, isSupplementaryCard, statementBefore, statementsInPeriod } from './card-statements';
import { dueDateFor, dueRuleForMonth, statementDateForMonth } from './card-dates';
import { computedMinimum, minimumOptions } from './card-minimum';
import { creditForPeriod, type OverpaymentCredit } from './card-credits';
import { statementView } from './statement-view';
import { cutAfterSnapshot, debtFromSnapshot, installmentsBilledBetween, latestCardSnapshot } from './card-snapshot';

export type CardItemBasis = 'statement' | 'last_known' | 'projection' | 'none' | 'supplementary';

export interface CardPeriodItem {
  source_id: string;
  period: IsoMonth;
  item_ref: string;
  item_id: ItemId;
  statement_date: IsoDate | null;
  due_date: IsoDate | null;
  basis: CardItemBasis;
  statement_id: string | null;
  statement_conflict: boolean;
  amount: Money | null;
  status: AmountStatus;
  verified_by: EnteredBy | null;
  minimum: Money | null;
  minimum_status: AmountStatus;
  credit_offset: Money;
  offset_applied: boolean;
  included_in_totals: boolean;
  paid_amount: Money | null;
  remaining: Money | null;
  paid: boolean;
  minimum_remaining: Money | null;
  overpaid: Money | null;
  reconcile_warning: boolean;
}

type ItemFigures = Omit<
  CardPeriodItem,
  | 'source_id'
  | 'period'
  | 'item_ref'
  | 'item_id'
  | 'included_in_totals'
  | 'paid_amount'
  | 'remaining'
  | 'paid'
  | 'minimum_remaining'
  | 'overpaid'
  | 'reconcile_warning'
>;

const SUPPLEMENTARY: ItemFigures = Object.freeze({
  statement_date: null,
  due_date: null,
  basis: 'supplementary',
  statement_id: null,
  statement_conflict: false,
  amount: 0,
  status: 'exact',
  verified_by: null,
  minimum: 0,
  minimum_status: 'exact',
  credit_offset: 0,
  offset_applied: false,
});

// Every case gives the fields in one order, and `cardPeriodItem` copies them
// one by one: a projection makes these by the thousand, and objects spread
// from others of differing shapes cost about a fifth of it.
function figuresOf(
  card: CardAccount,
  period: IsoMonth,
  context: CalcContext,
  payments: readonly Payment[],
  credits: readonly OverpaymentCredit[] | undefined,
): ItemFigures {
  // A supplementary card's spending is billed on its main card.
  if (isSupplementaryCard(card)) return SUPPLEMENTARY;

  const entered = statementsInPeriod(card, period);
  const own = entered.at(-1);
  if (own) {
    const view = statementView(card, own, payments, context);
    return {
      statement_date: own.period_end,
      due_date: view.due_date,
      basis: 'statement',
      statement_id: own.id,
      statement_conflict: entered.length > 1,
      amount: view.amount,
      status: view.status,
      verified_by: own.entered_by,
      minimum: view.minimum,
      minimum_status: view.minimum_status,
      credit_offset: 0,
      offset_applied: false,
    };
  }

  const cut = statementDateForMonth(card, period);
  const rule = dueRuleForMonth(card, period);
  const dueDate = cut !== null && rule !== null ? dueDateFor(rule, { statement_date: cut }, context) : null;
  const earlier = statementBefore(card, period);
  const read = cut === null ? null : readingBilledAt(card, period, cut, earlier, context, payments);
  if (read !== null) {
    const cutPassed = cut! <= context.today;
    const status: AmountStatus = cutPassed ? 'unverified' : 'estimated';
    const minimum = computedMinimum(read, card.limit, cut!, context.rules, minimumOptions(card));
    return {
      statement_date: cut,
      due_date: dueDate,
      basis: cutPassed ? 'last_known' : 'projection',
      statement_id: null,
      statement_conflict: false,
      amount: read,
      status,
      verified_by: null,
      minimum: minimum.amount,
      minimum_status: minimum.amount === null ? 'unknown' : status,
      credit_offset: 0,
      offset_applied: false,
    };
  }
  if (!earlier) {
    return {
      statement_date: cut,
      due_date: dueDate,
      basis: 'none',
      statement_id: null,
      statement_conflict: false,
      amount: null,
      status: 'unknown',
      verified_by: null,
      minimum: null,
      minimum_status: 'unknown',
      credit_offset: 0,
      offset_applied: false,
    };
  }

  const cutPassed = cut === null || cut <= context.today;
  const status: AmountStatus = cutPassed ? 'unverified' : 'estimated';
  const credit = creditForPeriod(card, period, payments, credits);
  const amount = Math.max(0, earlier.statement_amount - credit);
  // Computed afresh from the carried amount: an entered minimum belongs to
  // its own statement only.
  const minimum = computedMinimum(amount, card.limit, cut ?? context.today, context.rules, minimumOptions(card));
  return {
    statement_date: cut,
    due_date: dueDate,
    basis: cutPassed ? 'last_known' : 'projection',
    statement_id: earlier.id,
    statement_conflict: false,
    amount,
    status,
    verified_by: null,
    minimum: minimum.amount,
    minimum_status: minimum.amount === null ? 'unknown' : status,
    credit_offset: earlier.statement_amount - amount,
    offset_applied: credit > 0,
  };
}

/**
 * What the statement cut on `cut` will bill, by the current debt the user
 * entered, when that reading is the latest one and falls before this cut and
 * after the one before: the reading less what was paid since and less what
 * is still unpaid of the earlier statement (due in its own month), with the
 * installments that fall between the reading and the cut. A payment aimed
 * at this period is set against what it bills, not taken off the reading.
 * Null when no reading tells it.
 */
function readingBilledAt(
  card: CardAccount,
  period: IsoMonth,
  cut: IsoDate,
  earlier: Statement | undefined,
  context: CalcContext,
  payments: readonly Payment[],
): Money | null {
  const reading = latestCardSnapshot(card);
  if (!reading || reading.as_of >= cut) return null;
  const first = cutAfterSnapshot(card, reading);
  if (first !== cut) return null;
  const own = cardPeriodItemId(card.source_id, period);
  const owed = debtFromSnapshot(card, reading, context, payments.filter((payment) => payment.target_id !== own));
  if (owed === null) return null;
  const unpaidEarlier = earlier ? (statementView(card, earlier, payments, context).remaining ?? 0) : 0;
  return Math.max(0, owed - unpaidEarlier) + installmentsBilledBetween(card, reading.as_of, cut);
}

/**
 * `credits` are the card's overpayment credits over `payments`, when the
 * caller worked them out once for many periods.
 */
export function cardPeriodItem(
  card: CardAccount,
  period: IsoMonth,
  context: CalcContext,
  payments: readonly Payment[],
  credits?: readonly OverpaymentCredit[],
): CardPeriodItem {
  parseIsoMonth(period);
  const ref = { kind: 'card', source_id: card.source_id, period } as const;
  const itemId = cardPeriodItemId(card.source_id, period);
  const figures = figuresOf(card, period, context, payments, credits);
  const reconciled = reconcilePayments(payments, { target_id: itemId, due: figures.amount, minimum: figures.minimum });
  return {
    source_id: card.source_id,
    period,
    item_ref: formatItemRef(ref),
    item_id: itemId,
    statement_date: figures.statement_date,
    due_date: figures.due_date,
    basis: figures.basis,
    statement_id: figures.statement_id,
    statement_conflict: figures.statement_conflict,
    amount: figures.amount,
    status: figures.status,
    verified_by: figures.verified_by,
    minimum: figures.minimum,
    minimum_status: figures.minimum_status,
    credit_offset: figures.credit_offset,
    offset_applied: figures.offset_applied,
    included_in_totals: figures.amount !== null && figures.basis !== 'supplementary',
    paid_amount: reconciled.effective_paid,
    remaining: reconciled.remaining,
    paid: reconciled.paid,
    minimum_remaining: reconciled.minimum_remaining ?? null,
    overpaid: reconciled.overpaid,
    reconcile_warning: reconciled.reconcile_warning,
  };
}

// ---- Minimums due in a month ----

export interface MinimumDue {
  source_id: string;
  month: IsoMonth;
  period: IsoMonth;
  item_ref: string;
  item_id: ItemId;
  due_date: IsoDate | null;
  basis: CardItemBasis;
  amount: Money | null;
  status: AmountStatus;
  verified_by: EnteredBy | null;
  remaining: Money | null;
  included_in_totals: boolean;
}

// A statement cut in one of the three months before may fall due in the
// month asked.
const LOOKBACK_MONTHS = 3;

// `itemOf` lets a caller that asks for many months in a row hand in period
// items it keeps, so each period is worked out once.
export function minimumDueInMonth(
  card: CardAccount,
  month: IsoMonth,
  context: CalcContext,
  payments: readonly Payment[],
  itemOf: (period: IsoMonth) => CardPeriodItem = (period) => cardPeriodItem(card, period, context, payments),
): MinimumDue[] {
  parseIsoMonth(month);
  if (isSupplementaryCard(card)) return [];
  const hasStatements = card.statements.length > 0;
  const dues: MinimumDue[] = [];
  for (let back = LOOKBACK_MONTHS; back >= 0; back--) {
    const item = itemOf(addMonths(month, -back));
    if (item.basis === 'none' && hasStatements) continue;
    let amount: Money | null;
    let status: AmountStatus;
    let remaining: Money | null;
    if (item.due_date === null) {
      // No due rule: the minimum is taken to fall due in the month after the
      // cut, at an amount nobody can tell.
      if (item.statement_date === null || addMonths(item.period, 1) !== month) continue;
      amount = null;
      status = 'unknown';
      remaining = null;
    } else {
      if (monthOf(item.due_date) !== month) continue;
      amount = item.minimum;
      status = amount === null ? 'unknown' : item.minimum_status;
      remaining = amount === null ? null : item.minimum_remaining;
    }
    dues.push({
      source_id: item.source_id,
      month,
      period: item.period,
      item_ref: item.item_ref,
      item_id: item.item_id,
      due_date: item.due_date,
      basis: item.basis,
      amount,
      status,
      verified_by: item.verified_by,
      remaining,
      included_in_totals: amount !== null,
    });
  }
  return dues;
}
