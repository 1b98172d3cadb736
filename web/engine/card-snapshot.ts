// A card's current debt as the user read it off the bank (a balance
// snapshot): which reading counts, what it leaves owed once the payments made
// since are taken off, and whether a statement has been cut since, which
// makes the reading stale until a statement or a new reading is entered.

import type { CalcContext } from './context';
import type { IsoDate } from './dates';
import { addMonths, addMonthsToDate, monthOf, parseIsoDate } from './dates';
import type { Money } from './money';
import { checkMoney, sumMoney } from './money';
import type { Payment } from './payments';
import { checkPaymentAmount, dedupePayments, paymentsByTargetOf } from './payments';
import type { BalanceSnapshot, CardAccount } from './portfolio';
import { cardPeriodItemId, latestStatement, statementTargetId } from './card-statements';
import { statementDateForMonth } from './card-dates';

// The snapshot not older than the latest statement with the latest date
// (the first of equal dates); an older reading predates debt the statement
// already shows.
export function latestCardSnapshot(card: CardAccount): BalanceSnapshot | undefined {
  const snapshots = card.balance_snapshots ?? [];
  for (const snapshot of snapshots) {
    parseIsoDate(snapshot.as_of);
    checkMoney(snapshot.amount, 'balance_snapshots.amount');
  }
  const since = latestStatement(card)?.period_end ?? '';
  let kept: BalanceSnapshot | undefined;
  for (const snapshot of snapshots) {
    if (snapshot.as_of < since) continue;
    if (kept === undefined || snapshot.as_of > kept.as_of) kept = snapshot;
  }
  return kept;
}


// Every target a payment on this card may carry: its statements' targets and
// the period items around today.
function cardTargets(card: CardAccount, today: IsoDate): Set<string> {
  const targets = new Set(card.statements.map((statement) => statementTargetId(card, statement)));
  const month = monthOf(today);
  for (let k = -1; k <= 2; k++) targets.add(cardPeriodItemId(card.source_id, addMonths(month, k)));
  return targets;
}

// The snapshot less what was paid after it; null when a settlement without an
// amount came after it, which makes the debt unknowable this way.
export function debtFromSnapshot(
  card: CardAccount,
  snapshot: BalanceSnapshot,
  context: CalcContext,
  payments: readonly Payment[],
): Money | null {
  const targets = cardTargets(card, context.today);
  // One copy of each id over the whole list, wherever that copy is aimed.
  const byTarget = paymentsByTargetOf(dedupePayments(payments));
  const onCard = [...targets].flatMap((target) => byTarget.get(target) ?? []);
  const reversed = new Set(onCard.filter((payment) => payment.kind === 'reversal').map((payment) => payment.reverses));
  const after = onCard.filter(
    (payment) => payment.kind !== 'reversal' && !reversed.has(payment.id) && payment.paid_on > snapshot.as_of,
  );
  if (after.some((payment) => payment.kind === 'mark_paid')) return null;
  // A stored amount that is not a positive whole number is skipped, as
  // reconciliation skips it.
  const amounts = after.flatMap((payment) => {
    const check = checkPaymentAmount(payment.amount);
    return check.ok ? [check.value] : [];
  });
  return Math.max(0, snapshot.amount - sumMoney(amounts));
}

/** The first statement cut after the reading's day; null when the card's terms tell none. */
export function cutAfterSnapshot(card: CardAccount, snapshot: BalanceSnapshot): IsoDate | null {
  const month = monthOf(snapshot.as_of);
  const cut = statementDateForMonth(card, month);
  if (cut !== null && cut > snapshot.as_of) return cut;
  return statementDateForMonth(card, addMonths(month, 1));
}

/** What the card's installments bill after `after` and on or before `upTo`. */
export function installmentsBilledBetween(card: CardAccount, after: IsoDate, upTo: IsoDate): Money {
  let sum = 0;
  for (const installment of card.installments ?? []) {
    if (installment.billed_count != null) continue;
    for (let k = 0; k < installment.count; k++) {
      const date = addMonthsToDate(installment.first_date, k);
      if (date > upTo) break;
      if (date > after) sum += installment.installment_amount;
    }
  }
  return sum;
}
