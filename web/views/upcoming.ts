// What is due in the next seven days, what is overdue, which statements are
// awaited, the least still to pay this month and the whole debt; and the
// figures and charge-period wording of an overdraft account.

import {
  accruedOverdraftInterest,
  addDays,
  aggregateTotals,
  cardMonthDue,
  compareText,
  dueAndGaps,
  isSupplementaryCard,
  monthOf,
  overdraftBalanceOn,
  partsDue,
  type AppContext,
  type CardEntry,
  type ChargeFrequency,
  type DueItem,
  type IsoDate,
  type IsoMonth,
  type Money,
  type OverdraftAccount,
  type Portfolio,
  type StatementGap,
  type Totals,
} from '../engine';
import { monthFrom, monthsBetween } from './day-rows';
import { keptPerDay, monthTotalsIn, recomputeOf, viewCurrentDebt } from './view-context';

export interface UpcomingSummary {
  today: IsoDate;
  week: { from: IsoDate; to: IsoDate; items: DueItem[]; total: Totals };
  overdue: DueItem[];
  statement_gaps: StatementGap[];
  month_minimum: Totals;
  total_debt: Totals;
  attention_count: number;
}

export function upcomingSummary(portfolio: Portfolio, app: AppContext): UpcomingSummary {
  const held = upcomingSummaryOf(portfolio, app);
  return {
    ...held,
    week: { ...held.week, items: [...held.week.items] },
    overdue: [...held.overdue],
    statement_gaps: [...held.statement_gaps],
  };
}

/** The months the summary reads: two back, to the end of the coming week. */
function summaryMonths(today: IsoDate): IsoMonth[] {
  return monthsBetween(monthFrom(today, -2), monthOf(addDays(today, 6)));
}

// An unentered statement is a gap, not a debt; the bank takes overdraft
// interest on its own.
function isOverdue(row: DueItem, today: IsoDate): boolean {
  return row.due_date < today && !(row.kind === 'card' && row.amount === null) && row.kind !== 'overdraft';
}

/** The summary worked out once per portfolio and day, for the view models that read it; never changed. */
export const upcomingSummaryOf = keptPerDay((portfolio, context): UpcomingSummary => {
  const { today } = context;
  const end = addDays(today, 6);
  const months = summaryMonths(today);
  const { due: found, gaps } = dueAndGaps({ portfolio, rules: context.rules }, context, months, months);
  const due = byDueDate(found);
  const items = due.filter((row) => row.due_date >= today && row.due_date <= end);
  const inactive = new Set((portfolio.cards ?? []).filter((entry) => entry.account.inactive === true).map((entry) => entry.account.source_id));
  const overdue = due.filter((row) => isOverdue(row, today));
  const latestGap = new Map<string, StatementGap>();
  for (const gap of gaps.filter((row) => row.cut < today && !inactive.has(row.ref)).sort((a, b) => compareText(a.cut, b.cut))) {
    latestGap.set(gap.ref, gap);
  }
  const statementGaps = [...latestGap.values()].sort((a, b) => compareText(a.cut, b.cut));
  const summary: UpcomingSummary = {
    today,
    week: {
      from: today,
      to: end,
      items,
      total: aggregateTotals(items.map((row) => ({ amount: row.amount, status: row.amount === null ? 'unknown' : row.status }))),
    },
    overdue,
    statement_gaps: statementGaps,
    month_minimum: monthTotalsIn(recomputeOf(portfolio, context), monthOf(today)).remaining,
    total_debt: viewCurrentDebt(portfolio, context).total,
    attention_count: overdue.length + statementGaps.length,
  };
  return summary;
});

// What the summary holds for one item, worked out from that item's figures
// alone: the drawer of an item asks for nothing else, and a whole summary of
// a state no screen shows would cost a pass over every item.

/** The card's latest awaited statement, as `statement_gaps` holds it; null for none. */
export function statementGapOf(portfolio: Portfolio, entry: CardEntry, app: AppContext): StatementGap | null {
  const { today } = app;
  if (entry.account.inactive === true || isSupplementaryCard(entry.account)) return null;
  const months = summaryMonths(today);
  const run = recomputeOf(portfolio, app);
  run.cover(months.at(-1)!);
  let latest: StatementGap | null = null;
  for (const month of months) {
    const { gap } = cardMonthDue(run, entry, month);
    // Of equal cut dates the later period's, as in the summary.
    if (gap && gap.cut < today && (latest === null || gap.cut >= latest.cut)) latest = gap;
  }
  return latest;
}

/** The item's first overdue row, as `overdue` holds it (cards are asked with `statementGapOf`); null for none. */
export function overdueRowOf(portfolio: Portfolio, entry: object, app: AppContext): DueItem | null {
  const { today } = app;
  const months = summaryMonths(today);
  const run = recomputeOf(portfolio, app);
  run.cover(months.at(-1)!);
  const item = run.itemOf(entry);
  if (!item) return null;
  let first: DueItem | null = null;
  for (const month of months) {
    for (const row of partsDue(run, item, month)) {
      if (!isOverdue(row, today)) continue;
      if (first === null || row.due_date < first.due_date || (row.due_date === first.due_date && compareText(row.item_ref, first.item_ref) < 0)) first = row;
    }
  }
  return first;
}

// By due date, then item reference: gathered day by day, so only the days
// and each day's few items are sorted; a day whose items are those of the
// last list, in the same order, keeps its sorted list.
let lastDays = new Map<IsoDate, { items: DueItem[]; sorted: readonly DueItem[] }>();

function byDueDate(items: readonly DueItem[]): DueItem[] {
  const byDay = new Map<IsoDate, DueItem[]>();
  for (const item of items) {
    const list = byDay.get(item.due_date);
    if (list) list.push(item);
    else byDay.set(item.due_date, [item]);
  }
  const days = new Map<IsoDate, { items: DueItem[]; sorted: readonly DueItem[] }>();
  const due: DueItem[] = [];
  for (const day of [...byDay.keys()].sort(compareText)) {
    const list = byDay.get(day)!;
    const last = lastDays.get(day);
    const sorted =
      last && last.items.length === list.length && last.items.every((item, k) => item === list[k])
        ? last.sorted
        : [...list].sort((a, b) => compareText(a.item_ref, b.item_ref));
    days.set(day, { items: list, sorted });
    for (const item of sorted) due.push(item);
  }
  lastDays = days;
  return due;
}

export interface OverdraftSummary {
  /** The balance today. */
  anapara: Money;
  /** Interest run up since the last charge, tax included; null without terms or rate. */
  isleyenFaiz: Money | null;
  /** The first day of the running interest period. */
  donemBasi: IsoDate | null;
  /** The next charge date. */
  tahsil: IsoDate | null;
}

export function overdraftSummary(account: OverdraftAccount, context: AppContext): OverdraftSummary {
  const accrued = accruedOverdraftInterest(account, context);
  return {
    anapara: overdraftBalanceOn(account, context.today).amount,
    isleyenFaiz: accrued?.charge ?? null,
    donemBasi: accrued?.since ?? null,
    tahsil: accrued?.charge_date ?? null,
  };
}

/** The wording of the default terms of each charge frequency, the only terms the screens keep. */
export const overdraftFrequencyTexts: Readonly<Record<ChargeFrequency, string>> = Object.freeze({
  monthly: 'Aylık · her ayın son günü',
  quarterly: '3 aylık · 31 Mart, 30 Haziran, 30 Eylül, 31 Aralık',
  yearly: "Yıllık · 31 Aralık (1 Ocak'tan işler)",
});
