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
  month: IsoMonth;
  /** What was paid in the same month a year earlier. */
  lastYear: Money | null;
}

export interface IncreaseAlert {
  /** The rise over the mean, as a fraction. */
  rise: number;
  /** The mean of the earlier months it is compared with. */
  mean: Money;
}

export interface BillHistory {
  ref: string;
  name: string;
  frequency: Frequency;
  months: BillMonthRow[];
  last: { month: IsoMonth; amount: Money } | null;
  /** The mean of the last 3 (6) bills; null until there are that many: a mean of fewer is not what its name says. */
  mean3: Money | null;
  mean6: Money | null;
  thisYear: Money;
  last12: Money;
  increase: IncreaseAlert | null;
  monthsCounted: number;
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
  return risen && !seasonal ? { rise: last / mean - 1, mean } : null;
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
  const paidMonths = months.flatMap((month, k) => (figures[k]!.paid === null ? [] : [{ month, amount: figures[k]!.paid!, k }]));
  // A fixed bill paid in part says nothing of what the bill was: its means and
  // alert read only the months paid in full. A variable bill is whatever was paid.
  const variable = isVariableAmount(state.labels, bill.id);
  const billed = variable ? paidMonths : paidMonths.filter((month) => !figures[month.k]!.short);
  const last = billed.at(-1) ?? null;
  const amounts = billed.map((month) => month.amount);
  let lastYear: Money | null = null;
  if (last) {
    lastYear = last.k >= 12 ? figures[last.k - 12]!.paid : billMonths(bill, [addMonths(last.month, -12)], context, state.portfolio, paymentsFor)[0]!.paid;
  }
  const shown = months.slice(12).map((month, k) => ({ month, ...figures[k + 12]!, lastYear: figures[k]!.paid }));
  const year = monthOf(context.today).slice(0, 4);
  return {
    ref: bill.id,
    name: labelName(state.labels, bill.id, bill.name || bill.id),
    frequency: bill.frequency ?? 'monthly',
    months: shown,
    last: last ? { month: last.month, amount: last.amount } : null,
    mean3: meanOfLast(amounts, 3),
    mean6: meanOfLast(amounts, 6),
    thisYear: sum(paidMonths.filter((month) => month.month.startsWith(year)).map((month) => month.amount)),
    last12: sum(shown.map((month) => month.paid)),
    increase: last ? increaseAlert(amounts, lastYear) : null,
    monthsCounted: billed.length,
  };
}

function meanOfLast(amounts: readonly Money[], count: number): Money | null {
  return amounts.length < count ? null : roundedMean(amounts.slice(-count));
}

/** The history of a recurring bill over the 24 months up to this one; none for any other id. */
export function billHistory(state: AppState, context: AppContext, id: string): BillHistory | null {
  const bill = (state.portfolio.obligations ?? []).find((o) => o.id === id);
  return bill && bill.kind === 'recurring' ? historyOf(state, context, bill) : null;
}

export interface BillsSummary {
  last12: Money;
  thisYear: Money;
  bills: { ref: string; name: string; last12: Money; mean3: Money | null; last: Money | null; increase: IncreaseAlert | null }[];
  rising: { ref: string; name: string; rise: number }[];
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
    last12: sum(histories.map((h) => h.last12)),
    thisYear: sum(histories.map((h) => h.thisYear)),
    bills: histories
      .map((h) => ({ ref: h.ref, name: h.name, last12: h.last12, mean3: h.mean3, last: h.last?.amount ?? null, increase: h.increase }))
      .sort((a, b) => b.last12 - a.last12),
    rising: histories
      .flatMap((h) => (h.increase ? [{ ref: h.ref, name: h.name, rise: h.increase.rise }] : []))
      .sort((a, b) => b.rise - a.rise),
  };
}
