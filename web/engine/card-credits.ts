// Overpayments. What is paid beyond a statement is owed back by the bank,
// which nets it into a later statement. Until such a statement is entered,
// the credit lowers the projected amounts of the months that follow.

import type { IsoDate, IsoMonth } from './dates';
import { addMonths, monthOf, parseIsoMonth } from './dates';
import type { Money } from './money';
import { sumMoney, toSafeNumber } from './money';
import type { Payment } from './payments';
import { paymentsByTargetOf, paymentsForTarget, reconcilePayments } from './payments';
import type { CardAccount } from './portfolio';
import { datedStatements, sortedStatements, statementBefore, statementTargetId } from './card-statements';
import { statementDateForMonth } from './card-dates';

type CreditCard = Pick<CardAccount, 'source_id' | 'terms' | 'statements'>;

export interface OverpaymentCredit {
  statement_id: string;
  period: IsoMonth | null;
  amount: Money;
  last_paid_on: IsoDate;
  open: boolean;
  closed_by: string | null;
  offset_period: IsoMonth | null;
}

// How far ahead a credit looks for the cut that will absorb it.
const OFFSET_SEARCH_MONTHS = 24;

// The latest day of a payment that still stands: reversals and the payments
// they cancel are left out.
function lastStandingPaymentDate(records: readonly Payment[]): IsoDate {
  const cancelled = new Set(records.filter((record) => record.kind === 'reversal').map((record) => record.reverses));
  let last = '';
  for (const record of records) {
    if (record.kind !== 'reversal' && !cancelled.has(record.id) && record.paid_on > last) last = record.paid_on;
  }
  return last;
}

// A quick bound before the full reconciliation: the raw sum of the positive
// amounts is never below what reconciliation counts (it drops copies,
// reversed payments and invalid amounts), so when that sum does not exceed
// the amount due nothing is overpaid.
function mayExceed(records: readonly Payment[], due: Money): boolean {
  let sum = 0n;
  for (const record of records) {
    if (typeof record.amount === 'number' && Number.isSafeInteger(record.amount) && record.amount > 0) sum += BigInt(record.amount);
  }
  return sum > BigInt(due);
}

// The first month after the statement's whose cut comes after the last
// payment: a payment made after a cut can only be netted into the next one.
function offsetPeriod(card: CreditCard, period: IsoMonth, lastPaidOn: IsoDate): IsoMonth | null {
  for (let k = 1; k <= OFFSET_SEARCH_MONTHS; k++) {
    const month = addMonths(period, k);
    const cut = statementDateForMonth(card, month);
    if (cut === null) return null;
    if (cut > lastPaidOn) return month;
  }
  return null;
}

/**
 * The card's overpayment credits over the payments aimed at its statements.
 * A caller that asks for many periods of one card (its figures) works them
 * out once and hands them to `creditForPeriod` and `openCredit`.
 */
export function overpaymentCredits(card: CreditCard, payments: readonly Payment[]): OverpaymentCredit[] {
  const byTarget = paymentsByTargetOf(payments);
  const statements = sortedStatements(card);
  const dated = datedStatements(card);
  // Statements cut in one month share its target; only the last of them
  // stands for the month; the payments would otherwise be set against an
  // earlier, superseded amount as well and show a credit nobody is owed.
  const standing = new Map(dated.map((statement) => [monthOf(statement.period_end), statement]));
  const credits: OverpaymentCredit[] = [];
  for (const statement of statements) {
    if (statement.period_end !== null && standing.get(monthOf(statement.period_end)) !== statement) continue;
    const target = statementTargetId(card, statement);
    // A settlement without an amount never creates a credit.
    const records = (byTarget.get(target) ?? []).filter((payment) => payment.kind !== 'mark_paid');
    if (!mayExceed(records, statement.statement_amount)) continue;
    const { overpaid } = reconcilePayments(records, { target_id: target, due: statement.statement_amount });
    if (!overpaid) continue;
    const lastPaidOn = lastStandingPaymentDate(paymentsForTarget(records, target));
    const cut = statement.period_end;
    // An entered statement cut after the payment (and after the overpaid one)
    // already shows the bank's netting.
    const closer = dated.find((later) => later.period_end > lastPaidOn && (cut === null || later.period_end > cut));
    const period = cut === null ? null : monthOf(cut);
    credits.push({
      statement_id: statement.id,
      period,
      amount: overpaid,
      last_paid_on: lastPaidOn,
      open: closer === undefined,
      closed_by: closer?.id ?? null,
      offset_period: closer === undefined && period !== null ? offsetPeriod(card, period, lastPaidOn) : null,
    });
  }
  return credits;
}

export function openCredit(
  card: CreditCard,
  payments: readonly Payment[],
  credits: readonly OverpaymentCredit[] = overpaymentCredits(card, payments),
): Money {
  return sumMoney(credits.filter((credit) => credit.open).map((credit) => credit.amount));
}

// The part of the open credits that lowers the projected amount of a period
// without its own statement. The credits are pooled from their offset
// periods on; each month absorbs what it can up to the amount it repeats,
// and a month with an entered statement absorbs nothing (the statement
// already shows whatever the bank netted).
export function creditForPeriod(
  card: CreditCard,
  period: IsoMonth,
  payments: readonly Payment[],
  all: readonly OverpaymentCredit[] = overpaymentCredits(card, payments),
): Money {
  parseIsoMonth(period);
  const credits = all.filter(
    (credit): credit is OverpaymentCredit & { offset_period: IsoMonth } =>
      credit.open && credit.offset_period !== null && credit.offset_period <= period,
  );
  if (credits.length === 0) return 0;
  const enteredMonths = new Set(datedStatements(card).map((statement) => monthOf(statement.period_end)));
  let month = credits.map((credit) => credit.offset_period).reduce((a, b) => (b < a ? b : a));
  let pool = 0n;
  for (;;) {
    for (const credit of credits) if (credit.offset_period === month) pool += BigInt(credit.amount);
    const capacity = enteredMonths.has(month) ? 0n : BigInt(statementBefore(card, month)?.statement_amount ?? 0);
    const absorbed = pool < capacity ? pool : capacity;
    if (month === period) return toSafeNumber(absorbed);
    pool -= absorbed;
    month = addMonths(month, 1);
  }
}
