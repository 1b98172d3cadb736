// Installments the user paid before the item was entered. A loan, a plan paid
// from the bank or a debt to a person in installments may have started months
// ago: the installments already paid are stored as ordinary payments dated on
// their due dates, so every figure that reads payments follows. A plan moved
// onto a card gives those payments up: the card bills its installments.

import {
  calcContext,
  isCardSource,
  itemIdOf,
  loanState,
  makeMarkPaid,
  makePayment,
  makeReversal,
  obligationOccurrences,
  parseItemRef,
  paymentsOf,
  personalDebtItems,
  reconcilePayments,
  type AppContext,
  type IsoDate,
  type Payment,
} from '../engine';
import { addDebtPayment, addPayment, addReversal, replaceAt } from './mutations';
import type { AppState } from './store';

/** One installment of a plan: its number, due date and what is still unpaid (null: amount unknown). */
interface PlanStep {
  number: number;
  due_date: IsoDate;
  remaining: number | null;
  paid: boolean;
  /** Loans and plans: the payment target; absent for a debt to a person. */
  target_id?: string;
}

type Plan = { kind: 'payments' | 'debt'; steps: PlanStep[] };

const NO_END: IsoDate = '9999-12-31';

function planOf(state: AppState, id: string, ctx: AppContext): Plan | null {
  const { portfolio } = state;
  const calc = calcContext(portfolio, ctx);
  const payments = paymentsOf(portfolio);
  const byPayments = (target_id: string, due: number | null) => reconcilePayments(payments, { target_id, due });

  const loan = (portfolio.loans ?? []).find((l) => l.id === id);
  if (loan) {
    if (loan.first_date === null) return null;
    const { paid_count: _kept, ...unsettled } = loan;
    const items = loanState(unsettled, calc, payments, calc.custom_holidays).items;
    return {
      kind: 'payments',
      steps: items.map((item) => {
        const target_id = itemIdOf(parseItemRef(item.id));
        const result = byPayments(target_id, item.amount);
        return { number: item.number, due_date: item.due_date, remaining: result.remaining, paid: result.paid, target_id };
      }),
    };
  }

  const obligation = (portfolio.obligations ?? []).find((o) => o.id === id);
  if (obligation) {
    if (obligation.kind !== 'installment' || isCardSource(portfolio, obligation.source_id) || obligation.count == null) return null;
    const occurrences = obligationOccurrences(obligation, NO_END, calc);
    return {
      kind: 'payments',
      steps: occurrences.flatMap((o) => {
        if (!o.key || !o.due_date) return [];
        const target_id = itemIdOf(o.key);
        const result = byPayments(target_id, o.amount);
        return [{ number: o.number, due_date: o.due_date, remaining: result.remaining, paid: result.paid, target_id }];
      }),
    };
  }

  const debt = (portfolio.personal_debts ?? []).find((e) => e.debt.id === id);
  if (debt && !debt.debt.open_ended) {
    const items = personalDebtItems(debt.debt, debt.payments, portfolio.fx_rates ?? [], calc);
    return {
      kind: 'debt',
      steps: items.map((item) => {
        const remaining = Math.max(0, item.amount_unit - item.paid_unit);
        return { number: item.number, due_date: item.due_date, remaining, paid: remaining === 0 };
      }),
    };
  }
  return null;
}

/** The installments of a schedule whose due date is before today: what a plan started in the past has most likely paid. */
export function installmentsDueBefore(dueDates: readonly IsoDate[], today: IsoDate): number {
  return dueDates.filter((date) => date < today).length;
}

/** The leading run of paid installments of the item with this id, or null when it has no such schedule. */
export function paidInstallmentCount(state: AppState, id: string, ctx: AppContext): number | null {
  const plan = planOf(state, id, ctx);
  if (!plan) return null;
  const unpaid = plan.steps.findIndex((step) => !step.paid);
  const run = unpaid < 0 ? plan.steps.length : unpaid;
  const kept = (state.portfolio.loans ?? []).find((l) => l.id === id)?.paid_count ?? 0;
  return Math.max(run, Math.min(kept, plan.steps.length));
}

/**
 * Makes installments 1 to `paid` of the item paid, and those after it unpaid.
 * A missing installment gets a payment of what is left of it, dated on its
 * due date (today when it is not due yet); a paid one past `paid` has its
 * payments reversed. An item without such a schedule is left as it is.
 */
export function settlePaidInstallments(state: AppState, id: string, paid: number, ctx: AppContext, newId: () => string): AppState {
  const plan = planOf(state, id, ctx);
  if (!plan) return state;
  let next = state;
  for (const step of plan.steps) {
    const paidOn = step.due_date < ctx.today ? step.due_date : ctx.today;
    if (step.number <= paid && !step.paid) next = pay(next, id, plan.kind, step, paidOn, newId());
    else if (step.number > paid && step.paid) next = unpay(next, id, plan.kind, step, ctx.today, newId);
  }
  return withoutKeptCount(next, id);
}

// A loan may carry a paid count of its own (sample data, an older edit); from
// now on its payments say what is paid.
function withoutKeptCount(state: AppState, id: string): AppState {
  const loans = state.portfolio.loans ?? [];
  const index = loans.findIndex((l) => l.id === id && l.paid_count != null);
  if (index < 0) return state;
  const { paid_count: _dropped, ...loan } = loans[index]!;
  return { ...state, portfolio: { ...state.portfolio, loans: replaceAt(loans, index, loan) } };
}

function pay(state: AppState, id: string, kind: Plan['kind'], step: PlanStep, paid_on: IsoDate, paymentId: string): AppState {
  if (kind === 'debt') {
    return addDebtPayment(state, id, { id: paymentId, paid_on, amount: step.remaining!, item_number: step.number });
  }
  const base = { id: paymentId, target_type: 'obligation_item' as const, target_id: step.target_id!, paid_on };
  if (step.remaining === null) return addPayment(state, makeMarkPaid(base));
  const made = makePayment(base, step.remaining, 'full');
  return made.ok ? addPayment(state, made.value) : state;
}

function unpay(state: AppState, id: string, kind: Plan['kind'], step: PlanStep, today: IsoDate, newId: () => string): AppState {
  if (kind === 'debt') {
    const debts = state.portfolio.personal_debts ?? [];
    const personal_debts = debts.map((e) =>
      e.debt.id === id ? { ...e, payments: e.payments.filter((p) => p.item_number !== step.number) } : e,
    );
    return { ...state, portfolio: { ...state.portfolio, personal_debts } };
  }
  const standing = activePayments(paymentsOf(state.portfolio), step.target_id!);
  return standing.reduce((s, payment) => addReversal(s, makeReversal(payment, { id: newId(), paid_on: today })), state);
}

// The installments of a plan, each with the payments that still stand
// against it; null for any other item.
function planPayments(state: AppState, id: string): Payment[][] | null {
  const plan = (state.portfolio.obligations ?? []).find((o) => o.id === id);
  if (!plan || plan.kind !== 'installment') return null;
  const payments = paymentsOf(state.portfolio);
  return Array.from({ length: plan.count ?? 0 }, (_, k) =>
    activePayments(payments, itemIdOf({ kind: 'installment', obligation_id: id, number: k + 1 })),
  );
}

/** How many installments of a plan carry payments of their own. */
export function paidPlanInstallments(state: AppState, id: string): number {
  return (planPayments(state, id) ?? []).filter((standing) => standing.length > 0).length;
}

/**
 * A plan charged to a card is paid with the card's statements, which bill
 * its installments: payments still standing against the installments
 * themselves (made while it was paid from elsewhere) would count them twice,
 * so they are reversed, dated today. Any other item is left as it is.
 */
export function releaseCardPlanPayments(state: AppState, id: string, ctx: AppContext, newId: () => string): AppState {
  const plan = (state.portfolio.obligations ?? []).find((o) => o.id === id);
  if (!plan || !isCardSource(state.portfolio, plan.source_id)) return state;
  const standing = (planPayments(state, id) ?? []).flat();
  return standing.reduce((s, payment) => addReversal(s, makeReversal(payment, { id: newId(), paid_on: ctx.today })), state);
}

/** The payments of a target that no reversal cancels. */
function activePayments(payments: readonly Payment[], targetId: string): Payment[] {
  const mine = payments.filter((p) => p.target_id === targetId);
  const reversed = new Set(mine.filter((p) => p.kind === 'reversal').map((p) => p.reverses));
  return mine.filter((p) => p.kind !== 'reversal' && !reversed.has(p.id));
}
