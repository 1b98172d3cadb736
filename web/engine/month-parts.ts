// What falls due in a month, item by item. Each kind of payable turns its own
// figures into "parts": the amount due that month, what is still unpaid of it,
// and how certain that is. An amount nobody can tell is a part too (amount
// null, status "unknown"), so a total built from the parts says what it does
// not know.
//
// Each kind has a public function taking what the screens hold, and a core
// that takes figures worked out beforehand, so that a run over many months
// works each item's figures out once.

import type { CustomHoliday } from './business-days';
import type { AppContext, CalcContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import { addMonths, monthOf } from './dates';
import { convertToTry } from './fx';
import { itemIdOf } from './item-id';
import type { ItemRef } from './item-ref';
import { formatItemRef, parseItemRef } from './item-ref';
import type { LoanState } from './loans';
import { loanSchedule, withPaidCount } from './loans';
import type { Money } from './money';
import type { Occurrence } from './obligations';
import { obligationOccurrences } from './obligations';
import { overdraftMonthCharge } from './overdraft';
import type { Payment } from './payments';
import { reconcilePayments } from './payments';
import type { PersonalDebtView } from './personal-debts';
import type { CardAccount, CardEntry, Loan, Obligation, ObligationKind, OverdraftEntry, Portfolio } from './portfolio';
import type { AmountStatus, EnteredBy } from './status';
import { isSupplementaryCard, latestStatement, latestUndatedStatement, sortedStatements } from './card-statements';
import type { CardPeriodItem } from './card-period';
import { minimumDueInMonth } from './card-period';
import { effectiveCard } from './effective-card';
import { statementView } from './statement-view';
import { occurrenceRemaining, variablePaidAmount } from './variable-bills';

export type MonthPartKind = 'card' | 'overdraft' | 'loan' | ObligationKind | 'personal_debt';

// "amount_missing": the amount is not known; "reflected_on_card": the money is
// inside a card's statement.
export type PartNote = 'amount_missing' | 'reflected_on_card' | null;

export interface MonthPart {
  ref: string; // the item's id
  kind: MonthPartKind;
  item_ref: string | null; // what a payment is aimed at; null when it cannot be paid as such
  due_date: IsoDate | null;
  amount: Money | null;
  remaining: Money | null;
  status: AmountStatus;
  verified_by: EnteredBy | null;
  note: PartNote;
}

// The payments that may be aimed at one target: the whole list, or the few a
// caller has indexed by target.
export type PaymentsFor = (targetId: string) => readonly Payment[];

const missingNote = (amount: Money | null): PartNote => (amount === null ? 'amount_missing' : null);

function remainingOf(itemRef: ItemRef, due: Money | null, paymentsFor: PaymentsFor): Money | null {
  const target = itemIdOf(itemRef);
  return reconcilePayments(paymentsFor(target), { target_id: target, due }).remaining;
}

// A part is settled when nothing of it remains, or when the payments aimed at
// it say it is paid (a mark-paid record settles any amount).
export function partSettled(part: MonthPart, paymentsFor: PaymentsFor): boolean {
  if (part.remaining === 0) return true;
  if (part.item_ref === null) return false;
  const target = itemIdOf(parseItemRef(part.item_ref));
  return reconcilePayments(paymentsFor(target), { target_id: target, due: part.amount }).paid;
}

// ---- Cards ----

// A card known only by undated statements (or by nothing) has no cut dates:
// its parts come from the due dates printed on the statements, and after the
// last of them a placeholder a month says a payment is due but not how much.
function undatedCardParts(card: CardAccount, month: IsoMonth, context: CalcContext, payments: readonly Payment[]): MonthPart[] {
  const parts: MonthPart[] = [];
  let lastDue: IsoDate | null = null;
  for (const statement of sortedStatements(card)) {
    const view = statementView(card, statement, payments, context);
    if (view.due_date === null) continue;
    if (lastDue === null || view.due_date > lastDue) lastDue = view.due_date;
    if (monthOf(view.due_date) !== month) continue;
    parts.push({
      ref: card.source_id,
      kind: 'card',
      item_ref: null,
      due_date: view.due_date,
      amount: view.minimum,
      remaining: view.minimum_remaining,
      status: view.minimum === null ? 'unknown' : view.minimum_status,
      verified_by: view.verified_by,
      note: missingNote(view.minimum),
    });
  }
  if (parts.length > 0) return parts;
  const latest = latestUndatedStatement(card);
  const from = lastDue === null ? monthOf(context.today) : addMonths(monthOf(lastDue), 1);
  if (latest && latest.statement_amount !== 0 && month >= from) {
    parts.push({
      ref: card.source_id,
      kind: 'card',
      item_ref: null,
      due_date: null,
      amount: null,
      remaining: null,
      status: 'unknown',
      verified_by: null,
      note: 'amount_missing',
    });
  }
  return parts;
}

// `card` is the effective card; `payments` must hold every payment aimed at
// its statements and at the periods `itemOf` is asked for.
export function cardParts(
  card: CardAccount,
  month: IsoMonth,
  context: CalcContext,
  payments: readonly Payment[],
  itemOf?: (period: IsoMonth) => CardPeriodItem,
): MonthPart[] {
  // A supplementary card's spending is billed on its main card.
  if (isSupplementaryCard(card)) return [];
  const dues = minimumDueInMonth(card, month, context, payments, itemOf);
  if (dues.length > 0 || card.terms.length > 0 || latestStatement(card) !== undefined) {
    return dues.map((due) => ({
      ref: due.source_id,
      kind: 'card',
      item_ref: due.item_ref,
      due_date: due.due_date,
      amount: due.amount,
      remaining: due.remaining,
      status: due.status,
      verified_by: due.verified_by,
      note: missingNote(due.amount),
    }));
  }
  return undatedCardParts(card, month, context, payments);
}

// A card is paid by its minimum: that is what must go out in the month.
export function cardMonthParts(
  portfolio: Portfolio,
  entry: CardEntry,
  month: IsoMonth,
  context: CalcContext,
  payments: readonly Payment[],
): MonthPart[] {
  return cardParts(effectiveCard(portfolio, entry), month, context, payments);
}

// ---- Overdrafts ----

export function overdraftPart(entry: OverdraftEntry, month: IsoMonth, app: AppContext, paymentsFor: PaymentsFor): MonthPart {
  const charge = overdraftMonthCharge(entry, month, app);
  const remaining = charge.item_ref === null ? charge.amount : remainingOf(parseItemRef(charge.item_ref), charge.amount, paymentsFor);
  return {
    ref: entry.account.source_id,
    kind: 'overdraft',
    item_ref: charge.item_ref,
    due_date: charge.due_date,
    amount: charge.amount,
    remaining,
    status: charge.amount === null ? 'unknown' : charge.status,
    verified_by: null,
    note: missingNote(charge.amount),
  };
}

/**
 * Whether the month ended before anything was known of the account: its terms
 * all begin later, and nothing the bank charged or stated falls in it. No
 * interest charge is asked for such a month; an account without terms still
 * asks for them.
 */
export function beforeOverdraftHistory(entry: OverdraftEntry, month: IsoMonth): boolean {
  const { terms, charges } = entry.account;
  if (terms.length === 0) return false;
  const after = `${month}-31`;
  return (
    terms.every((row) => row.valid_from > after) &&
    !(charges ?? []).some((charge) => monthOf(charge.charge_date) === month) &&
    !(entry.periods ?? []).some((period) => monthOf(period.charge_date) === month)
  );
}

// One part per account and month; 0 in a month without a charge date.
export function overdraftMonthPart(entry: OverdraftEntry, month: IsoMonth, app: AppContext, payments: readonly Payment[]): MonthPart {
  return overdraftPart(entry, month, app, () => payments);
}

// ---- Loans ----

// `paidCount` installments are settled whatever their payments say.
export function loanParts(loan: Loan, state: LoanState, paidCount: number, month: IsoMonth, paymentsFor: PaymentsFor): MonthPart[] {
  const parts: MonthPart[] = [];
  for (const item of state.items) {
    if (monthOf(item.due_date) !== month) continue;
    const ref: ItemRef = { kind: 'installment', obligation_id: loan.id, number: item.number };
    const remaining = item.amount === null ? null : item.number <= paidCount ? 0 : remainingOf(ref, item.amount, paymentsFor);
    parts.push({
      ref: loan.id,
      kind: 'loan',
      item_ref: item.id,
      due_date: item.due_date,
      amount: item.amount,
      remaining,
      status: item.status,
      verified_by: item.amount === null ? null : 'user',
      note: missingNote(item.amount),
    });
  }
  return parts;
}

export function loanMonthParts(
  loan: Loan,
  month: IsoMonth,
  app: AppContext,
  payments: readonly Payment[],
  customHolidays: readonly CustomHoliday[],
): MonthPart[] {
  const counted = withPaidCount(loan, payments);
  const state = loanSchedule(counted, { ...app, custom_holidays: customHolidays }, customHolidays);
  return loanParts(loan, state, counted.paid_count ?? 0, month, () => payments);
}

// ---- Obligations ----

export function reflectedPart(obligation: Obligation): MonthPart {
  return {
    ref: obligation.id,
    kind: obligation.kind,
    item_ref: null,
    due_date: null,
    amount: 0,
    remaining: 0,
    status: 'exact',
    verified_by: null,
    note: 'reflected_on_card',
  };
}

// Occurrences are looked for up to the 15th of the month after: one moved
// past the month's end by a holiday still belongs to the month it lands in.
export function occurrenceHorizon(month: IsoMonth): IsoDate {
  return `${addMonths(month, 1)}-15`;
}

// A variable bill counts as what was paid on it once anything was.
export function occurrenceParts(
  obligation: Obligation,
  occurrences: readonly Occurrence[],
  paymentsFor: PaymentsFor,
): MonthPart[] {
  return occurrences.map((occurrence) => {
    const payments = occurrence.key === null ? [] : paymentsFor(itemIdOf(occurrence.key));
    const paid = variablePaidAmount(occurrence, payments);
    const amount = paid ?? occurrence.amount;
    return {
      ref: obligation.id,
      kind: obligation.kind,
      item_ref: occurrence.key === null ? null : formatItemRef(occurrence.key),
      due_date: occurrence.due_date,
      amount,
      remaining: occurrenceRemaining(occurrence, payments),
      status: paid !== null ? 'exact' : occurrence.status,
      verified_by: amount === null ? null : 'user',
      note: missingNote(amount),
    };
  });
}

export function obligationMonthParts(
  obligation: Obligation,
  month: IsoMonth,
  app: AppContext,
  payments: readonly Payment[],
  customHolidays: readonly CustomHoliday[],
  reflectedOnCard: boolean,
): MonthPart[] {
  if (reflectedOnCard) return [reflectedPart(obligation)];
  const context = { rules: app.rules, custom_holidays: customHolidays };
  const occurrences = obligationOccurrences(obligation, occurrenceHorizon(month), context, customHolidays, month);
  return occurrenceParts(
    obligation,
    occurrences.filter((occurrence) => occurrence.month === month),
    () => payments,
  );
}

// ---- Personal debts ----

// What is unpaid of an installment, in lira at its due date once that has
// passed, else at today's rate.
export function personalDebtMonthParts(
  view: PersonalDebtView,
  month: IsoMonth,
  portfolio: Pick<Portfolio, 'fx_rates'>,
  app: AppContext,
): MonthPart[] {
  const rates = portfolio.fx_rates ?? [];
  return view.items
    .filter((item) => monthOf(item.due_date) === month)
    .map((item) => {
      const on = item.due_date < app.today ? item.due_date : app.today;
      const unpaid = item.unpaid_unit;
      return {
        ref: view.obligation_id,
        kind: 'personal_debt',
        item_ref: item.id_input,
        due_date: item.due_date,
        amount: item.amount,
        remaining: item.amount === null ? null : convertToTry(unpaid, view.unit, rates, on, app.today, app.rules).amount,
        status: item.status,
        verified_by: null,
        note: missingNote(item.amount),
      };
    });
}
