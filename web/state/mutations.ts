// The small state changes the screens make: payments, statements, rate
// changes, balances, limits, archive marks and card colours. Each takes the
// application state and yields the next one; one that finds nothing to change
// yields its input object itself, so nothing is saved.

import {
  monthOf,
  type BalanceSnapshot,
  type CardEntry,
  type DebtPayment,
  type FxRate,
  type IsoDate,
  type Payment,
  type Portfolio,
  type RateRow,
  type Statement,
} from '../engine';
import { touchedLabel, touchLabel } from './item-label';
import type { AppState } from './store';

export function addPayment(state: AppState, payment: Payment): AppState {
  const payments = state.portfolio.payments ?? [];
  if (payments.some((p) => p.id === payment.id)) return state;
  return { ...state, portfolio: { ...state.portfolio, payments: [...payments, payment] } };
}

export function addDebtPayment(state: AppState, debtId: string, payment: DebtPayment): AppState {
  const debts = state.portfolio.personal_debts ?? [];
  const index = debts.findIndex((e) => e.debt.id === debtId);
  if (index < 0) return state;
  const entry = debts[index]!;
  const updated = { ...entry, payments: [...(entry.payments ?? []), payment] };
  return { ...state, portfolio: { ...state.portfolio, personal_debts: replaceAt(debts, index, updated) } };
}

/** A rate the user entered: it takes the place of their earlier rate of that unit and day. */
export function setUserFxRate(state: AppState, rate: Omit<FxRate, 'source'>): AppState {
  const kept = (state.portfolio.fx_rates ?? []).filter((r) => !(r.unit === rate.unit && r.as_of === rate.as_of && r.source === 'user'));
  return { ...state, portfolio: { ...state.portfolio, fx_rates: [...kept, { ...rate, source: 'user' }] } };
}

/**
 * Records a reversal. With a debt id the reversed payment also leaves that
 * debt's own payment list, which is what the debt's remaining reads.
 */
export function addReversal(state: AppState, reversal: Payment, debtId?: string | null): AppState {
  const next = addPayment(state, reversal);
  if (!debtId || !reversal.reverses) return next;
  const debts = next.portfolio.personal_debts ?? [];
  const index = debts.findIndex((e) => e.debt.id === debtId);
  const entry = debts[index];
  if (!entry?.payments?.some((p) => p.id === reversal.reverses)) return next;
  const updated = { ...entry, payments: entry.payments.filter((p) => p.id !== reversal.reverses) };
  return { ...next, portfolio: { ...next.portfolio, personal_debts: replaceAt(debts, index, updated) } };
}

/**
 * Enters a statement on a card. A statement of a month already entered takes
 * the place (and the id) of the earlier one, so payments to it still find it.
 */
export function recordStatement(
  state: AppState,
  cardId: string,
  statement: Statement,
  rate?: RateRow | null,
  enteredAt?: IsoDate | null,
): AppState {
  const found = findCard(state.portfolio, cardId);
  if (!found) return state;
  const [index, entry] = found;
  const month = statement.period_end ? monthOf(statement.period_end) : null;
  const replaced = entry.account.statements.filter(
    (s) => month !== null && s.period_end !== null && monthOf(s.period_end) === month,
  );
  const kept = entry.account.statements.filter((s) => !replaced.includes(s));
  const id = replaced.length > 0 ? replaced[replaced.length - 1]!.id : statement.id;
  const updated: CardEntry = {
    ...entry,
    account: { ...entry.account, statements: [...kept, { ...statement, id }] },
    ...(rate ? { rates: [...(entry.rates ?? []), rate] } : {}),
  };
  let labels = state.labels;
  const label = labels.get(cardId);
  if (enteredAt && label) {
    const { period_end, statement_amount, minimum_amount, due_date } = statement;
    const history = [...(label.ekstreler ?? []), { period_end, statement_amount, minimum_amount, due_date, entered_at: enteredAt }];
    labels = new Map(labels).set(cardId, { ...label, ekstreler: history });
  }
  return { portfolio: { ...state.portfolio, cards: replaceAt(state.portfolio.cards!, index, updated) }, labels };
}

export interface RateChange {
  ref: string;
  rate_monthly_bp: number;
  valid_from: IsoDate;
  installment_amount: number | null;
}

/** A new contract rate from a date, on the card, overdraft account or loan with that id. */
export function addRateChange(state: AppState, change: RateChange, changed: IsoDate): AppState {
  const row = { rate_monthly_bp: change.rate_monthly_bp, valid_from: change.valid_from };
  const p = state.portfolio;
  let portfolio: Portfolio | null = null;
  const card = findCard(p, change.ref);
  const overdraftIndex = (p.overdrafts ?? []).findIndex((e) => e.account.source_id === change.ref);
  const loanIndex = (p.loans ?? []).findIndex((l) => l.id === change.ref);
  if (card) {
    const [index, entry] = card;
    portfolio = { ...p, cards: replaceAt(p.cards!, index, { ...entry, rates: [...(entry.rates ?? []), row] }) };
  } else if (overdraftIndex >= 0) {
    const entry = p.overdrafts![overdraftIndex]!;
    const updated = { ...entry, account: { ...entry.account, rates: [...entry.account.rates, row] } };
    portfolio = { ...p, overdrafts: replaceAt(p.overdrafts!, overdraftIndex, updated) };
  } else if (loanIndex >= 0) {
    const loan = p.loans![loanIndex]!;
    const loanRow = { ...row, installment_amount: change.installment_amount };
    portfolio = { ...p, loans: replaceAt(p.loans!, loanIndex, { ...loan, rates: [...loan.rates, loanRow] }) };
  }
  if (!portfolio) return state;
  return { portfolio, labels: touchLabel(state.labels, change.ref, changed) };
}

export function setArchived(state: AppState, id: string, archived: boolean, changed: IsoDate): AppState {
  return { ...state, labels: touchLabel(state.labels, id, changed, { archived }) };
}

/** The current debt the user reads off a main card on a day; one reading a day. */
export function setCardBalance(state: AppState, cardId: string, asOf: IsoDate, amount: number, changed: IsoDate): AppState {
  const found = findCard(state.portfolio, cardId);
  if (!found || found[1].account.parent_card_id) return state;
  const [index, entry] = found;
  const snapshot: BalanceSnapshot = { as_of: asOf, amount, entered_by: 'user' };
  const snapshots = [...(entry.account.balance_snapshots ?? []).filter((s) => s.as_of !== asOf), snapshot];
  const updated = { ...entry, account: { ...entry.account, balance_snapshots: snapshots } };
  return {
    portfolio: { ...state.portfolio, cards: replaceAt(state.portfolio.cards!, index, updated) },
    labels: touchLabel(state.labels, cardId, changed),
  };
}

/** The remaining principal of a loan as its bank reports it on a day; another report of that day takes its place. */
export function setLoanBalance(state: AppState, loanId: string, asOf: IsoDate, amount: number, changed: IsoDate): AppState {
  const loans = state.portfolio.loans ?? [];
  const index = loans.findIndex((l) => l.id === loanId);
  if (index < 0) return state;
  const loan = loans[index]!;
  const snapshot: BalanceSnapshot = { as_of: asOf, amount, entered_by: 'bank' };
  const updated = { ...loan, balance_snapshots: [...loan.balance_snapshots.filter((s) => s.as_of !== asOf), snapshot] };
  return {
    portfolio: { ...state.portfolio, loans: replaceAt(loans, index, updated) },
    labels: touchLabel(state.labels, loanId, changed),
  };
}

export function setCardLimit(state: AppState, cardId: string, limit: number | null, changed: IsoDate): AppState {
  const found = findCard(state.portfolio, cardId);
  if (!found) return state;
  const [index, entry] = found;
  const updated = { ...entry, account: { ...entry.account, limit } };
  return {
    portfolio: { ...state.portfolio, cards: replaceAt(state.portfolio.cards!, index, updated) },
    labels: touchLabel(state.labels, cardId, changed),
  };
}

export function setGradient(state: AppState, id: string, gradient: string, changed: IsoDate): AppState {
  if (!state.labels.has(id)) return state;
  return { ...state, labels: new Map(state.labels).set(id, touchedLabel(state.labels, id, changed, { gradient })) };
}

export function findCard(portfolio: Portfolio, cardId: string): [number, CardEntry] | null {
  const index = (portfolio.cards ?? []).findIndex((c) => c.account.source_id === cardId);
  return index < 0 ? null : [index, portfolio.cards![index]!];
}

export function replaceAt<T>(list: readonly T[], index: number, value: T): T[] {
  const next = [...list];
  next[index] = value;
  return next;
}
