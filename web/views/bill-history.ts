// Recurring bills month by month: what was paid for them and the alert when a
// bill rises well above its recent months.

import type { ActiveState } from '../state/shown-state';
import { addMonths, monthOf, toSafeNumber, type AppContext, type Frequency, type IsoMonth, type Money, type Obligation, type Payment } from '../engine';
import { billMonths, monthsBack, roundedMean, type BillMonth } from '../state/bill-months';
import type { AppState } from '../state/store';
import { isVariableAmount } from '../state/variable-amounts';
import { labelName } from './label-name';
import { selector } from './selector';
import { portfolioFigures } from './figures/portfolio-figures';
import { itemSelector } from './figures/per-item';
import { unarchivedPortfolio } from './shown-state-selectors';

function sum(amounts: readonly (Money | null)[]): Money {
  return toSafeNumber(amounts.reduce<bigint>((total, amount) => total + BigInt(amount ?? 0), 0n));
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

/**
 * The bill's history, kept in the bill's cell: it reads the bill, the day,
 * its label and the payments aimed at its occurrences, all of which the
 * bill's figures (through whose reads it reads the payments) and the label
 * compared here stand for. A payment on anything else leaves it as it was.
 */
const historyOfCell = itemSelector<{ state: AppState; context: AppContext }, BillHistory>('bill history', {
  extra: ({ state }, _pass, cell) => state.labels.get((cell.item.entry as Obligation).id),
  compute: (cell, _pass, { state, context }) => historyFrom(state, context, cell.item.entry as Obligation, cell.figures.paymentsFor),
});

function historyOf(state: AppState, context: AppContext, bill: Obligation): BillHistory {
  const pass = portfolioFigures(state.portfolio, context);
  const cell = pass.cellOf(bill);
  return cell ? historyOfCell(pass, cell, { state, context }) : historyFrom(state, context, bill, pass.figuresOf({ kind: 'obligation', entry: bill }).paymentsFor);
}

function historyFrom(state: AppState, context: AppContext, bill: Obligation, paymentsFor: (target: string) => readonly Payment[]): BillHistory {
  const months = monthsBack(context, 24);
  const figures = billMonths(bill, months, context, state.portfolio, paymentsFor);
  const paidMonths = months.flatMap((ay, k) => (figures[k]!.tutar === null ? [] : [{ ay, tutar: figures[k]!.tutar!, k }]));
  // A fixed bill paid in part says nothing of what the bill was: its means and
  // alert read only the months paid in full. A variable bill is whatever was paid.
  const variable = isVariableAmount(state.labels, bill.id);
  const billed = variable ? paidMonths : paidMonths.filter((month) => !figures[month.k]!.eksik);
  const son = billed.at(-1) ?? null;
  const amounts = billed.map((month) => month.tutar);
  let lastYear: Money | null = null;
  if (son) {
    lastYear = son.k >= 12 ? figures[son.k - 12]!.tutar : billMonths(bill, [addMonths(son.ay, -12)], context, state.portfolio, paymentsFor)[0]!.tutar;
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
    veri: billed.length,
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

/** Every bill's history on a day: Analysis and Today's suggestions read the same one. */
export const billsSummary = selector('bills summary', {
  inputs: (state: ActiveState, context: AppContext) => [state, context.today, context.rules] as const,
  compute: ([state, today, rules]) => buildBillsSummary(state, { today, rules }),
});

function buildBillsSummary(state: ActiveState, context: AppContext): BillsSummary {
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
