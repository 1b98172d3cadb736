// Recurring bills month by month: what was paid for them, the alert when a
// bill rises well above its recent months, and the estimated amount of a bill
// whose amount varies (the mean of what was paid lately).

import {
  addMonths,
  divRound,
  itemIdOf,
  monthOf,
  obligationOccurrences,
  occurrenceHorizon,
  reconcilePayments,
  toSafeNumber,
  type AppContext,
  type Frequency,
  type IsoMonth,
  type Money,
  type Obligation,
  type Payment,
  type Portfolio,
} from '../engine';
import type { AppState } from './store';
import { isVariableAmount } from './variable-amounts';
import { labelName, paymentIndex, unarchivedPortfolio } from './view-context';

export interface BillMonth {
  /** The bill has an occurrence in the month. */
  planli: boolean;
  /** What was paid for it in the month; null when nothing was. */
  tutar: Money | null;
  /** Settled by a mark-paid record alone: the amount is the scheduled one. */
  tahmini: boolean;
}

const NOTHING: BillMonth = Object.freeze({ planli: false, tutar: null, tahmini: false });

/** Whether an ordinary payment, not cancelled by a reversal, stands against the target. */
function hasOrdinaryPayment(records: readonly Payment[]): boolean {
  const reversed = new Set(records.filter((p) => p.kind === 'reversal').map((p) => p.reverses));
  return records.some((p) => p.kind !== 'reversal' && p.kind !== 'mark_paid' && !reversed.has(p.id));
}

/** The bill's months, its occurrences generated once up to the last of them. */
function billMonths(bill: Obligation, months: readonly IsoMonth[], context: AppContext, portfolio: Portfolio): BillMonth[] {
  if (bill.first_date == null || months.length === 0) return months.map(() => NOTHING);
  const last = months.reduce((a, b) => (a > b ? a : b));
  const holidays = portfolio.custom_holidays ?? [];
  const occurrences = obligationOccurrences(bill, occurrenceHorizon(last), context, holidays);
  const index = paymentIndex(portfolio.payments ?? []);
  return months.map((month) => {
    const own = occurrences.filter((occurrence) => occurrence.month === month && occurrence.key !== null);
    if (own.length === 0) return NOTHING;
    let paid: bigint | null = null;
    let markedOnly = false;
    for (const occurrence of own) {
      const target = itemIdOf(occurrence.key!);
      const records = index.get(target) ?? [];
      const result = reconcilePayments(records, { target_id: target, due: occurrence.amount });
      if (result.unique_payments === 0 || result.effective_paid === null) continue;
      paid = (paid ?? 0n) + BigInt(result.effective_paid);
      if (!hasOrdinaryPayment(records)) markedOnly = true;
    }
    return { planli: true, tutar: paid === null ? null : toSafeNumber(paid), tahmini: markedOnly };
  });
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

function sum(amounts: readonly (Money | null)[]): Money {
  return toSafeNumber(amounts.reduce<bigint>((total, amount) => total + BigInt(amount ?? 0), 0n));
}

/** The months from `count - 1` months before this month through this month. */
function monthsBack(context: AppContext, count: number): IsoMonth[] {
  const current = monthOf(context.today);
  return Array.from({ length: count }, (_, k) => addMonths(current, k - count + 1));
}

/**
 * The mean of the latest three months paid in full amounts (marked-only
 * months say nothing of the amount), looking back twelve months at most.
 */
export function variableAmountOf(state: AppState, context: AppContext, bill: Obligation): Money | null {
  const months = billMonths(bill, monthsBack(context, 12), context, state.portfolio);
  const amounts: Money[] = [];
  for (let k = months.length - 1; k >= 0 && amounts.length < 3; k--) {
    const month = months[k]!;
    if (month.tutar !== null && !month.tahmini) amounts.push(month.tutar);
  }
  return roundedMean(amounts);
}

/**
 * Every variable recurring bill is marked so, and its amount becomes the
 * mean of its recent payments. The engine then counts a month paid on such a
 * bill at what was paid, so a month paid below the mean is settled, and the
 * mean stands only for what is still unpaid.
 */
export function withVariableAmounts(state: AppState, context: AppContext, paymentsState: AppState): AppState {
  const obligations = state.portfolio.obligations ?? [];
  const variable = (o: Obligation) => o.kind === 'recurring' && isVariableAmount(state.labels, o.id);
  if (!obligations.some(variable)) return state;
  const next = obligations.map((o) => {
    if (!variable(o)) return o;
    const mean = variableAmountOf(paymentsState, context, o);
    return { ...o, variable_amount: true, amount: mean ?? o.amount };
  });
  return { ...state, portfolio: { ...state.portfolio, obligations: next } };
}

export interface BillMonthRow extends BillMonth {
  ay: IsoMonth;
  /** What was paid in the same month a year earlier. */
  gecenYil: Money | null;
}

export interface IncreaseAlert {
  /** The rise over the mean, as a fraction. */
  oran: number;
  /** The mean of the earlier months it is compared with. */
  ort: Money;
}

export interface BillHistory {
  ref: string;
  ad: string;
  siklik: Frequency;
  aylar: BillMonthRow[];
  son: { ay: IsoMonth; tutar: Money } | null;
  ort3: Money | null;
  ort6: Money | null;
  buYil: Money;
  son12: Money;
  artis: IncreaseAlert | null;
  veri: number;
}

/**
 * A rise of 40 % or more over the mean of up to six earlier paid months,
 * with at least four paid months; not when the bill was as high a year
 * earlier. The comparisons are on whole numbers (10 × last against 14 ×
 * mean), so a bill of exactly 1,4 times the mean raises the alert.
 */
export function increaseAlert(paid: readonly Money[], lastYear: Money | null): IncreaseAlert | null {
  if (paid.length < 4) return null;
  const last = paid[paid.length - 1]!;
  const mean = roundedMean(paid.slice(-7, -1))!;
  if (mean <= 0) return null;
  const risen = 10n * BigInt(last) >= 14n * BigInt(mean);
  const seasonal = lastYear !== null && 10n * BigInt(last) <= 14n * BigInt(lastYear);
  return risen && !seasonal ? { oran: last / mean - 1, ort: mean } : null;
}

function historyOf(state: AppState, context: AppContext, bill: Obligation): BillHistory {
  const months = monthsBack(context, 24);
  const figures = billMonths(bill, months, context, state.portfolio);
  const paidMonths = months.flatMap((ay, k) => (figures[k]!.tutar === null ? [] : [{ ay, tutar: figures[k]!.tutar!, k }]));
  const son = paidMonths.at(-1) ?? null;
  const amounts = paidMonths.map((month) => month.tutar);
  let lastYear: Money | null = null;
  if (son) {
    lastYear = son.k >= 12 ? figures[son.k - 12]!.tutar : billMonths(bill, [addMonths(son.ay, -12)], context, state.portfolio)[0]!.tutar;
  }
  const aylar = months.slice(12).map((ay, k) => ({ ay, ...figures[k + 12]!, gecenYil: figures[k]!.tutar }));
  const year = monthOf(context.today).slice(0, 4);
  return {
    ref: bill.id,
    ad: labelName(state.labels, bill.id, bill.name || bill.id),
    siklik: bill.frequency ?? 'monthly',
    aylar,
    son: son ? { ay: son.ay, tutar: son.tutar } : null,
    ort3: roundedMean(amounts.slice(-3)),
    ort6: roundedMean(amounts.slice(-6)),
    buYil: sum(paidMonths.filter((month) => month.ay.startsWith(year)).map((month) => month.tutar)),
    son12: sum(aylar.map((month) => month.tutar)),
    artis: son ? increaseAlert(amounts, lastYear) : null,
    veri: paidMonths.length,
  };
}

/** The history of a recurring bill over the 24 months up to this one; none for any other id. */
export function billHistory(state: AppState, context: AppContext, id: string): BillHistory | null {
  const bill = (state.portfolio.obligations ?? []).find((o) => o.id === id);
  return bill && bill.kind === 'recurring' ? historyOf(state, context, bill) : null;
}

export interface BillsSummary {
  son12: Money;
  buYil: Money;
  faturalar: { ref: string; ad: string; son12: Money; ort3: Money | null; artis: IncreaseAlert | null }[];
  artanlar: { ref: string; ad: string; oran: number }[];
}

export function billsSummary(state: AppState, context: AppContext): BillsSummary {
  const bills = (unarchivedPortfolio(state).obligations ?? []).filter((o) => o.kind === 'recurring');
  const histories = bills.map((bill) => historyOf(state, context, bill));
  return {
    son12: sum(histories.map((h) => h.son12)),
    buYil: sum(histories.map((h) => h.buYil)),
    faturalar: histories
      .map((h) => ({ ref: h.ref, ad: h.ad, son12: h.son12, ort3: h.ort3, artis: h.artis }))
      .sort((a, b) => b.son12 - a.son12),
    artanlar: histories
      .flatMap((h) => (h.artis ? [{ ref: h.ref, ad: h.ad, oran: h.artis.oran }] : []))
      .sort((a, b) => b.oran - a.oran),
  };
}
