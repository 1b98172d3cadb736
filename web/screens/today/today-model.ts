// What the Today screen shows, worked out once per state and day: the week's
// payments with their row labels, each card's next amount and due date, and
// the statements awaited; apart from them the minimums of the coming twelve
// months, which only the chart below the first screenful reads. The
// suggestions read the same model, and the setup checklist tells the
// first-steps card and the wizard how far the user got.

import type { ActiveState, VisibleState } from '../../state/shown-state';
import {
  addDays,
  addMonths,
  aggregateTotals,
  bankChip,
  cardFiguresOf,
  monthOf,
  nextStatementPeriod,
  personalDebtFiguresOf,
  type AmountStatus,
  type AppContext,
  type CardEntry,
  type DueItem,
  type IsoDate,
  type IsoMonth,
  type Money,
  type Portfolio,
  type StatementGap,
  type Totals,
} from '../../engine';
import type { Labels } from '../../state/item-label';
import { variableStatus } from '../../state/variable-amounts';
import { isReflected, itemRowsIn, unitTextOf, type DayRow } from '../../views/day-rows';
import { payKindLabels } from '../../views/pay-target';
import { weekSummaryOfPass, type WeekSummary } from '../../views/upcoming';
import { portfolioFigures, debtCreditsOfPass, projectionOfPortfolio } from '../../views/figures';
import { awaitedCardPeriod } from '../../views/card-current-item';
import { monthMinimumOfPass } from '../../views/month-minimum';
import { creditsText } from '../../views/overview-texts';
import { labelName } from '../../views/label-name';
import { selector } from '../../state/selector';
import { cardGradient } from '../../state/label-gradients';

/** The kind word of a payable row; the pay form's subtitle uses the same words. */
export const QUICK_ROW_KIND_WORDS: Readonly<Record<string, string>> = payKindLabels;

/** A row of the week with the words it is shown with. */
export interface RowLabel<R> {
  item: R;
  name: string;
  typeLabel: string;
  /** An item kept in dollars, euros or gold: the amount in its own unit, shown before the lira. */
  unitText?: string;
}

export interface TodayCard {
  id: string;
  name: string;
  bank: string;
  program?: string;
  network?: string;
  last4: string | undefined;
  gradient: string;
  amount: Money | null;
  status: AmountStatus;
  due: IsoDate | null;
  waitingStatement: boolean;
}

export interface ChartMonth {
  month: IsoMonth;
  amount: Money;
  heavy: boolean;
}

export interface TodayModel {
  view: WeekSummary;
  week: RowLabel<DueItem>[];
  days: IsoDate[];
  waiting: { ref: string; name: string }[];
  cards: TodayCard[];
  /** What people owe back of debts paid over, named beside the whole debt. */
  credits: string | null;
  /** What earlier months left unpaid, inside `view.month_minimum` and named beside it; null for nothing. */
  minimumOverdue: Totals | null;
}

/** The least to pay in each of the coming twelve months, heavy months marked, and the median month. */
export interface TodayChart {
  months: ChartMonth[];
  normalMonth: Money | null;
}

export interface SetupChecklist {
  sahip: boolean;
  kart: boolean;
  ekstre: boolean;
  diger: boolean;
  ekstresiz: number;
}

type RowLike = { ref: string; kind: string; item_ref: string | null };

/**
 * "Taksit 3/12" for a loan or installment row whose number and count are
 * known; otherwise the kind's word, or the kind itself when it has none.
 */
export function payRowLabel<R extends RowLike>(row: R, portfolio: Portfolio, labels: Labels): RowLabel<R> {
  const word = Object.hasOwn(QUICK_ROW_KIND_WORDS, row.kind) ? QUICK_ROW_KIND_WORDS[row.kind]! : row.kind;
  let typeLabel = word;
  const counts = installmentCountsOf(portfolio);
  if (row.kind === 'loan' || row.kind === 'installment') {
    const number = row.item_ref?.split('|')[2];
    const count = counts.loans.get(row.ref) ?? counts.plans.get(row.ref);
    if (number && count != null) typeLabel = `${word} ${number}/${count}`;
  }
  return { item: row, name: labelName(labels, row.ref), typeLabel };
}

interface InstallmentCounts {
  loans: Map<string, number>;
  plans: Map<string, number | null>;
}

// The installment counts of a portfolio's loans and installment plans by id,
// the first of each id as a search would find it. Made once per list of loans
// and plans: a search per row made the week's labels cost its rows times the
// loans.
const installmentCountsOf = selector('installment counts', {
  inputs: (portfolio: Portfolio) => [portfolio.loans, portfolio.obligations] as const,
  compute: ([loans, obligations]): InstallmentCounts => {
    const counts: InstallmentCounts = { loans: new Map(), plans: new Map() };
    for (const loan of loans ?? []) if (!counts.loans.has(loan.id)) counts.loans.set(loan.id, loan.count);
    for (const plan of obligations ?? []) {
      if (plan.kind === 'installment' && !counts.plans.has(plan.id)) counts.plans.set(plan.id, plan.count);
    }
    return counts;
  },
});

/** The summary with variable bills counted as estimates, and this month's least still to pay. */
function todayView(state: ActiveState, ctx: AppContext): WeekSummary {
  const { portfolio, labels } = state;
  const pass = portfolioFigures(portfolio, ctx);
  const held = weekSummaryOfPass(pass);
  const changed = (item: DueItem): DueItem => {
    const status = variableStatus(labels, item.kind, item.ref, item.status);
    return status === item.status ? item : { ...item, status };
  };
  const items = held.week.items.map(changed);
  return {
    ...held,
    week: {
      ...held.week,
      items,
      total: aggregateTotals(items.map((item) => ({ amount: item.amount, status: item.amount === null ? 'unknown' : item.status }))),
    },
    overdue_cards: held.overdue_cards.map(changed),
    statement_gaps: [...held.statement_gaps],
    month_minimum: monthMinimumOfPass(pass, labels).total,
  };
}

/**
 * The card's first unpaid own row dated today or later, over this month and
 * the next. Card rows come from the card's own rows only: the other items'
 * rows of next month are not worked out for the first screen.
 */
function nextDueRow(state: ActiveState, ctx: AppContext, entry: CardEntry): DayRow | undefined {
  const item = portfolioFigures(state.portfolio, ctx).cellOf(entry)?.item;
  if (!item) return undefined;
  const month = monthOf(ctx.today);
  for (const m of [month, addMonths(month, 1)]) {
    for (const row of itemRowsIn(state, ctx, item, m)) {
      if (row.kind !== 'card' || isReflected(row)) continue;
      if (row.date === null || row.date < ctx.today || row.status === 'paid') continue;
      return row;
    }
  }
  return undefined;
}

/** What the cards read of the summary: each card's first overdue or coming row, and its awaited statement. */
interface CardsDue {
  rows: Map<string, DueItem>;
  gaps: Map<string, StatementGap>;
}

function cardsDue(view: WeekSummary): CardsDue {
  const rows = new Map<string, DueItem>();
  for (const item of [...view.overdue_cards, ...view.week.items]) if (item.kind === 'card' && !rows.has(item.ref)) rows.set(item.ref, item);
  const gaps = new Map<string, StatementGap>();
  for (const gap of view.statement_gaps) if (!gaps.has(gap.ref)) gaps.set(gap.ref, gap);
  return { rows, gaps };
}

function cardEntry(state: ActiveState, ctx: AppContext, entry: CardEntry, due: CardsDue): TodayCard {
  const id = entry.account.source_id;
  const label = state.labels.get(id);
  const name = labelName(state.labels, id);
  const gap = due.gaps.get(id);
  const figures = (): Pick<TodayCard, 'amount' | 'status' | 'due'> => {
    const item = due.rows.get(id);
    if (item) return { amount: item.amount, status: item.status, due: item.due_date };
    const row = gap ? undefined : nextDueRow(state, ctx, entry);
    if (row) return { amount: row.amount, status: row.amountStatus, due: row.date };
    const pass = portfolioFigures(state.portfolio, ctx);
    const figures = cardFiguresOf(pass, entry);
    const period = gap ? awaitedCardPeriod(pass, entry, gap.period) : nextStatementPeriod(figures.card, ctx.today);
    if (period !== null) {
      const periodItem = figures.periodItem(period);
      return { amount: periodItem.amount, status: periodItem.status, due: periodItem.due_date };
    }
    return { amount: null, status: 'unknown', due: null };
  };
  return {
    id,
    name,
    bank: bankChip(label, name),
    ...(label?.program ? { program: label.program } : {}),
    ...(label?.network ? { network: label.network } : {}),
    last4: label?.last4,
    gradient: cardGradient(label?.gradient),
    ...figures(),
    waitingStatement: gap !== undefined,
  };
}

/** A row of a debt kept in dollars, euros or gold, with what is left of it in that unit. */
function withUnitText(row: RowLabel<DueItem>, state: ActiveState, ctx: AppContext): RowLabel<DueItem> {
  if (row.item.kind !== 'personal_debt') return row;
  const entry = state.portfolio.personal_debts?.find((debt) => debt.debt.id === row.item.ref);
  const unitText = entry && unitTextOf(personalDebtFiguresOf(portfolioFigures(state.portfolio, ctx), entry), row.item.item_ref, false);
  return unitText ? { ...row, unitText } : row;
}

/**
 * The model of a state on a day: the screen and the suggestions built from
 * the same state share one.
 */
export const todayModel = selector('today', {
  inputs: (state: ActiveState, ctx: AppContext) => [state, ctx.today, ctx.rules] as const,
  compute: ([state, today, rules]) => buildTodayModel(state, { today, rules }),
});

function buildTodayModel(state: ActiveState, ctx: AppContext): TodayModel {
  const { portfolio, labels } = state;
  const view = todayView(state, ctx);
  const due = cardsDue(view);
  const cards = (portfolio.cards ?? []).map((entry) => cardEntry(state, ctx, entry, due));
  return {
    view,
    week: view.week.items.map((item) => withUnitText(payRowLabel(item, portfolio, labels), state, ctx)),
    days: Array.from({ length: 7 }, (_, k) => addDays(ctx.today, k)),
    waiting: view.statement_gaps.map((gap) => ({ ref: gap.ref, name: labelName(labels, gap.ref) })),
    cards,
    credits: creditsText(debtCreditsOfPass(portfolioFigures(portfolio, ctx))),
    minimumOverdue: monthMinimumOfPass(portfolioFigures(portfolio, ctx), labels).overdue,
  };
}

/**
 * The chart of a state on a day, kept with the state. Apart from the model:
 * the twelve months' projection is the largest part of Today's figures, and
 * the chart is drawn after the first screenful.
 */
export const todayChart = selector('today chart', {
  inputs: (state: ActiveState, ctx: AppContext) => [projectionOfPortfolio(state.portfolio, ctx)] as const,
  compute: ([projection]): TodayChart => {
    const heavy = new Set(projection.heavy.heavy_indices);
    return {
      months: projection.months.map((month, k) => ({ month: month.month, amount: projection.minimums[k] ?? 0, heavy: heavy.has(k) })),
      normalMonth: projection.heavy.positive_median,
    };
  },
});

/** How far setup got: profiles, cards, their latest statements and the other debts. */
export function setupChecklist(state: VisibleState): SetupChecklist {
  const p = state.portfolio;
  const activeMain = (p.cards ?? []).filter((entry) => !entry.account.parent_card_id && entry.account.inactive !== true);
  const ekstresiz = activeMain.filter(
    (entry) => entry.account.statements.length === 0 && (entry.account.balance_snapshots ?? []).length === 0,
  ).length;
  return {
    sahip: (p.owners ?? []).length > 0,
    kart: (p.cards ?? []).length > 0,
    ekstre: activeMain.length > 0 && ekstresiz === 0,
    diger: [p.loans, p.obligations, p.personal_debts, p.overdrafts].some((list) => (list ?? []).length > 0),
    ekstresiz,
  };
}
