// What a card owes now: the current debt the user read off the bank less
// what was paid since, when there is such a reading newer than the latest
// statement; else the unpaid part of its latest statement. Either way plus
// the installments the bank has still to bill, less any overpayment the bank
// owes back against those installments.

import type { CalcContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import { addMonths, addMonthsToDate, monthOf, parseIsoDate } from './dates';
import type { Money } from './money';
import { checkMoney, toSafeNumber } from './money';
import type { Payment } from './payments';
import type { CardAccount, CardInstallment } from './portfolio';
import type { AmountStatus, EnteredBy } from './status';
import { isSupplementaryCard, latestStatement, latestUndatedStatement } from './card-statements';
import { statementDateForMonth } from './card-dates';
import { openCredit, type OverpaymentCredit } from './card-credits';
import { statementView } from './statement-view';
import { cutAfterSnapshot, debtFromSnapshot, latestCardSnapshot } from './card-snapshot';

function checkCount(value: unknown, field: string): number {
  if (typeof value !== 'number' || !Number.isSafeInteger(value) || value < 0) {
    throw new RangeError(`${field} negatif olmayan tam sayı olmalı: ${String(value)}`);
  }
  return value;
}

// Installments not yet billed by the date. Without a known billed count,
// installment k (from 0) counts as billed once its date, the first date plus
// k months, is on or before the date.
export function remainingInstallments(installment: CardInstallment, date: IsoDate): number {
  checkMoney(installment.installment_amount, 'installment_amount');
  const count = checkCount(installment.count, 'count');
  parseIsoDate(installment.first_date);
  parseIsoDate(date);
  if (installment.billed_count != null) {
    const billed = checkCount(installment.billed_count, 'billed_count');
    if (billed > count) throw new RangeError('billed_count taksit sayısını aşamaz');
    return count - billed;
  }
  let billed = 0;
  while (billed < count && addMonthsToDate(installment.first_date, billed) <= date) billed += 1;
  return count - billed;
}

export type CardDebtBasis = 'statement' | 'last_known' | 'current_debt' | 'none' | 'supplementary';

export interface CardDebt {
  source_id: string;
  basis: CardDebtBasis;
  statement_id: string | null;
  period: IsoMonth | null;
  statement_amount: Money | null;
  statement_remaining: Money | null;
  installments_amount: Money;
  installments_remaining_count: number;
  card_credit: Money;
  credit_offset: Money;
  amount: Money | null;
  status: AmountStatus;
  verified_by: EnteredBy | null;
  included_in_totals: boolean;
  /** The day of the current debt the user entered, on the basis "current_debt"; else null. */
  as_of: IsoDate | null;
}

function installmentsToBill(card: CardAccount, asOf: IsoDate): { amount: Money; count: number } {
  let amount = 0n;
  let count = 0;
  for (const installment of card.installments ?? []) {
    const remaining = remainingInstallments(installment, asOf);
    amount += BigInt(installment.installment_amount) * BigInt(remaining);
    count += remaining;
  }
  return { amount: toSafeNumber(amount), count };
}

/**
 * `credits` as for `cardPeriodItem`. `paymentsSinceReading` are the payments
 * a current-debt reading is lowered by (those on the card's statements and
 * on its periods around today), when they are other than `payments`.
 */
export function cardDebt(
  card: CardAccount,
  context: CalcContext,
  payments: readonly Payment[],
  credits?: readonly OverpaymentCredit[],
  paymentsSinceReading: () => readonly Payment[] = () => payments,
): CardDebt {
  const blank = {
    source_id: card.source_id,
    statement_id: null,
    period: null,
    statement_amount: null,
    statement_remaining: null,
    verified_by: null,
    included_in_totals: false,
    as_of: null,
  };
  // A supplementary card's debt is part of its main card's.
  if (isSupplementaryCard(card)) {
    return {
      ...blank,
      basis: 'supplementary',
      installments_amount: 0,
      installments_remaining_count: 0,
      card_credit: 0,
      credit_offset: 0,
      amount: 0,
      status: 'exact',
    };
  }

  const reading = latestCardSnapshot(card);
  const owed = reading ? debtFromSnapshot(card, reading, context, paymentsSinceReading()) : null;
  if (reading && owed !== null) {
    // What the bank showed holds what it had billed of the installments by that day.
    const installments = installmentsToBill(card, reading.as_of);
    // Every payment since the reading is taken off it already: an overpaid
    // statement is netted there, not against the installments again.
    const cardCredit = openCredit(card, payments, credits);
    // Once a statement is cut after the reading (the day after the cut), the
    // reading no longer tells the debt: it stands, marked unverified.
    const cut = cutAfterSnapshot(card, reading);
    const stale = cut !== null && cut < context.today;
    return {
      ...blank,
      installments_amount: installments.amount,
      installments_remaining_count: installments.count,
      basis: 'current_debt',
      card_credit: cardCredit,
      credit_offset: 0,
      amount: toSafeNumber(BigInt(owed) + BigInt(installments.amount)),
      status: stale ? 'unverified' : 'exact',
      verified_by: reading.entered_by,
      included_in_totals: true,
      as_of: reading.as_of,
    };
  }

  const dated = latestStatement(card);
  const statement = dated ?? latestUndatedStatement(card);
  // Installments billed up to the latest cut are inside that statement.
  const installments = installmentsToBill(card, dated?.period_end ?? context.today);
  const installmentFigures = { installments_amount: installments.amount, installments_remaining_count: installments.count };
  if (!statement) {
    return {
      ...blank,
      ...installmentFigures,
      basis: 'none',
      card_credit: 0,
      credit_offset: 0,
      amount: null,
      status: 'unknown',
    };
  }

  const view = statementView(card, statement, payments, context);
  let basis: CardDebtBasis = 'statement';
  let status = view.status;
  if (dated) {
    const nextCut = statementDateForMonth(card, addMonths(monthOf(dated.period_end), 1));
    // A newer statement should exist by now.
    if (nextCut !== null && nextCut <= context.today) {
      basis = 'last_known';
      status = 'unverified';
    }
  }
  const cardCredit = openCredit(card, payments, credits);
  // The credit is netted only against installments still to come; the
  // statement's own overpayment already shows in its remaining of 0.
  const creditOffset = Math.min(cardCredit, installments.amount);
  if (creditOffset > 0 && status === 'exact') status = 'estimated';
  const statementRemaining = view.remaining ?? 0;
  return {
    ...blank,
    ...installmentFigures,
    basis,
    statement_id: statement.id,
    period: view.period,
    statement_amount: statement.statement_amount,
    statement_remaining: view.remaining,
    card_credit: cardCredit,
    credit_offset: creditOffset,
    amount: toSafeNumber(BigInt(statementRemaining) + BigInt(installments.amount) - BigInt(creditOffset)),
    status,
    verified_by: statement.entered_by,
    included_in_totals: true,
  };
}
