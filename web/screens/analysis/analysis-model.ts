// The figures of the Analysis screen: the overview's analysis and cards, the
// bills, the cards' fill per profile, and how the whole debt moved over the
// last months and will move under the planned payments.

import type { ActiveState, Shown } from '../../state/shown-state';
import {
  addMonths,
  cardFiguresOf,
  clampedDate,
  datedStatements,
  divRound,
  isCardSourceIn,
  isSupplementaryCard,
  itemIdOf,
  limitSummaryOf,
  loanFiguresOf,
  monthOf,
  ownerLookup,
  obligationOccurrences,
  overdraftBalanceOn,
  parseIsoMonth,
  parseItemRef,
  personalDebtFiguresOf,
  convertToTry,
  minorUnitsOf,
  reconcilePayments,
  toSafeNumber,
  type AppContext,
  type IsoDate,
  type IsoMonth,
  type ItemRef,
  type Money,
  type Payment,
  type Portfolio,
  type PortfolioItem,
} from '../../engine';
import { summaryAmountText } from '../../text/display-texts';
import { ownerIdOf, visibleOwners } from '../../state/profiles';
import type { Analysis } from '../../views/analysis';
import { billsSummary, type BillsSummary } from '../../views/bill-history';
import { type CardLimitSummary } from '../../views/card-limit-summary';
import { overviewModel } from '../../views/overview';
import { type CardRow } from '../../views/overview-rows';
import { currentDebtOfPortfolio, portfolioFigures, limitUsageIn } from '../../views/figures';
import { unarchivedPortfolio } from '../../views/shown-state-selectors';

export interface TrendPoint {
  ay: IsoMonth;
  tutar: Money;
  /** A month after the current one. */
  gelecek: boolean;
}

export interface DebtTrend {
  /** Five months back, the current month, six months ahead. */
  noktalar: TrendPoint[];
  /** Relative change over the last three months, or null. */
  son3: number | null;
  /** Relative change over the next six months, or null. */
  sonraki6: number | null;
  /** The total debt the other screens show, when today's point differs from it; else null. */
  toplamBorc: string | null;
}

export interface OwnerLimitSummary {
  sahip: string;
  ad: string;
  renk: string;
  kartSayisi: number;
  /** Used share of the owner's limits, 0 to 1, or null when it cannot be told. */
  used: number | null;
  /** Null when no card of the profile has both a limit and a known debt. */
  available: string | null;
  limit: string;
  limitEksik: number;
  /** Cards of the profile whose debt is not known. */
  unknownDebt: number;
}

export interface AnalysisScreenModel {
  analiz: Analysis;
  kartlar: CardRow[];
  kartOzeti: CardLimitSummary | null;
  kartSahipleri: OwnerLimitSummary[];
  faturalar: BillsSummary;
  gidisat: DebtTrend;
  bos: boolean;
}

/** The colour of a profile that has none of its own. */
export const NO_OWNER_COLOR = '#8c97b0';

/** The current month's place among the trend's points. */
export const TREND_CURRENT = 5;

// Occurrences of plans, cheques and notes are read this far.
const SCHEDULE_END: IsoDate = '2100-01-01';

// ---- The debt at a date ----

interface Due {
  date: IsoDate;
  amount: Money;
}

/** A scheduled payment of a plan, cheque, note or loan, with what was paid of it. */
interface ScheduledDue extends Due {
  target: string;
  payments: readonly Payment[];
}

/** What of a scheduled payment was still owed at a date: its amount less what was paid of it by then. */
function owedOn(due: ScheduledDue, date: IsoDate): Money {
  if (due.payments.length === 0) return due.amount;
  const paid = due.payments.filter((payment) => payment.paid_on <= date);
  return reconcilePayments(paid, { target_id: due.target, due: due.amount }).remaining ?? due.amount;
}

/**
 * Everything the debt at any date is read from, gathered once: each item's
 * schedule is worked out here and not again for every date asked.
 */
interface DebtSources {
  today: IsoDate;
  /** Per main card, its dated statements, oldest first. */
  statements: { period_end: IsoDate; amount: Money }[][];
  overdrafts: Portfolio['overdrafts'] & {};
  /** Plan, cheque and note occurrences with a date and an amount, and the installments of loans whose schedule is not whole. */
  dues: ScheduledDue[];
  /** Loans whose principal is known: owed is what is left of it, as on the other screens. */
  loans: LoanBalance[];
  personal: {
    principal: Money;
    remaining: Money;
    payments: Due[];
    /** What is still to pay of the installments falling due after today, in the debt's unit. */
    planned: Due[];
    perUnit: { times: bigint; over: bigint } | null;
  }[];
}

interface LoanBalance {
  /** The installments' due dates, in order. */
  dueDates: IsoDate[];
  paid: number;
  /** The principal left after the first n installments. */
  after(n: number): Money;
}

function debtSources(portfolio: Portfolio, app: AppContext): DebtSources {
  const pass = portfolioFigures(portfolio, app);
  const { context } = pass;
  const dues: ScheduledDue[] = [];
  const loans: LoanBalance[] = [];
  const scheduled = (item: PortfolioItem, ref: ItemRef, date: IsoDate, amount: Money): ScheduledDue => {
    const target = itemIdOf(ref);
    return { date, amount, target, payments: pass.figuresOf(item).paymentsFor(target) };
  };
  for (const loan of portfolio.loans ?? []) {
    const { state, paid_count } = loanFiguresOf(pass, loan).figures();
    const { rows, items } = state;
    if (rows.length === loan.count && rows.length === items.length && rows.length > 0) {
      loans.push({
        dueDates: items.map((item) => item.due_date),
        paid: paid_count,
        // Once every installment is paid nothing is left, whatever the schedule's last row says.
        after: (n) => (n <= 0 ? rows[0]!.opening : n >= rows.length ? 0 : rows[n - 1]!.closing),
      });
      continue;
    }
    // A loan whose remaining debt is not known is left out, as the whole debt leaves it out.
    if (state.remaining_principal.amount === null) continue;
    for (const item of items) {
      if (item.amount !== null) dues.push(scheduled({ kind: 'loan', entry: loan }, parseItemRef(item.id), item.due_date, item.amount));
    }
  }
  for (const obligation of portfolio.obligations ?? []) {
    if (obligation.kind === 'recurring' || isCardSourceIn(pass, obligation.source_id) || obligation.first_date == null) continue;
    for (const occurrence of obligationOccurrences(obligation, SCHEDULE_END, context, context.custom_holidays)) {
      if (occurrence.due_date !== null && occurrence.amount !== null && occurrence.key !== null) {
        dues.push(scheduled({ kind: 'obligation', entry: obligation }, occurrence.key, occurrence.due_date, occurrence.amount));
      }
    }
  }
  return {
    today: context.today,
    statements: (portfolio.cards ?? [])
      .filter((entry) => !isSupplementaryCard(entry.account))
      .map((entry) => datedStatements(cardFiguresOf(pass, entry).card).map((s) => ({ period_end: s.period_end, amount: s.statement_amount }))),
    overdrafts: portfolio.overdrafts ?? [],
    dues,
    loans,
    personal: (portfolio.personal_debts ?? []).map((entry) => {
      const view = personalDebtFiguresOf(pass, entry).view();
      const remaining = view.remaining_unit;
      // The lira value of one unit, as a fraction: today's rate of the unit,
      // also for a debt paid off (its earlier points still owed); unknown
      // without a rate.
      const { unit } = entry.debt;
      const one = minorUnitsOf(unit);
      const rate = convertToTry(one, unit, portfolio.fx_rates ?? [], context.today, context.today, context.rules).amount;
      const perUnit = unit === 'TRY' ? { times: 1n, over: 1n } : rate === null ? null : { times: BigInt(rate), over: BigInt(one) };
      const planned = view.items
        .filter((item) => item.due_date > context.today && item.unpaid_unit > 0)
        .map((item) => ({ date: item.due_date, amount: item.unpaid_unit }));
      return { principal: entry.debt.principal, remaining, payments: entry.payments.map((p) => ({ date: p.paid_on, amount: p.amount })), planned, perUnit };
    }),
  };
}

function debtOn(sources: DebtSources, date: IsoDate, currentCardDebt: Money): Money {
  const past = date < sources.today;
  let sum = 0n;
  if (past) {
    for (const list of sources.statements) {
      let latest: Money = 0;
      for (const statement of list) if (statement.period_end <= date) latest = statement.amount;
      sum += BigInt(latest);
    }
  } else {
    sum += BigInt(currentCardDebt);
  }
  for (const entry of sources.overdrafts) sum += BigInt(overdraftBalanceOn(entry.account, past ? date : sources.today).amount);
  // A payment paid ahead is owed no more from the day it was paid; one left
  // unpaid past its date is still owed (then as now). Ahead of today, those
  // falling due by the date are taken as paid.
  for (const due of sources.dues) {
    if (past) sum += BigInt(owedOn(due, date));
    else if (due.date > date || due.date <= sources.today) sum += BigInt(owedOn(due, sources.today));
  }
  for (const loan of sources.loans) {
    // Before today: the installments due by then. From today: those paid, then
    // those falling due ahead; an installment overdue today is still owed.
    const settled = past
      ? loan.dueDates.filter((due) => due <= date).length
      : loan.paid + loan.dueDates.filter((due, k) => k >= loan.paid && due > sources.today && due <= date).length;
    sum += BigInt(loan.after(settled));
  }
  for (const debt of sources.personal) {
    if (debt.perUnit === null) continue;
    let units = BigInt(debt.remaining);
    if (past) {
      // What was left then: the debt less what had been paid by then; what
      // was paid over it is owed to no one.
      units = BigInt(debt.principal);
      for (const payment of debt.payments) if (payment.date <= date) units -= BigInt(payment.amount);
      if (units < 0n) units = 0n;
    } else {
      // Ahead, a debt in installments shrinks as they fall due, as a loan does.
      for (const due of debt.planned) if (due.date <= date) units -= BigInt(due.amount);
      if (units < 0n) units = 0n;
    }
    sum += divRound(units * debt.perUnit.times, debt.perUnit.over);
  }
  return toSafeNumber(sum);
}

/** Today's debt on the main cards, an unknown card counting nothing. */
function currentCardDebtOf(portfolio: Portfolio, app: AppContext): Money {
  let sum = 0n;
  for (const part of currentDebtOfPortfolio(portfolio, app).parts) {
    if (part.counted && part.kind === 'card' && part.amount !== null) sum += BigInt(part.amount);
  }
  return toSafeNumber(sum);
}

/**
 * The whole debt at a date. Before today: the cards' statements cut by then,
 * the accounts' balances of that day, and every scheduled payment still to
 * come after it. From today on: today's card debt and account balances,
 * lowered only by the loan, plan, cheque, note and personal-debt installments
 * falling due.
 */
export function debtAtDate(portfolio: Portfolio, app: AppContext, date: IsoDate, currentCardDebt: Money): Money {
  return debtOn(debtSources(portfolio, app), date, currentCardDebt);
}

/**
 * Whether the records say what was owed at the date: something is dated by
 * then, and every card owing today had a statement cut by then. Right after
 * setup the months before hold no data, and a change over them means nothing.
 */
function historyReaches(portfolio: Portfolio, app: AppContext, date: IsoDate): boolean {
  const owing = new Set(
    currentDebtOfPortfolio(portfolio, app)
      .parts.filter((part) => part.kind === 'card' && part.counted && part.amount !== 0)
      .map((part) => part.ref),
  );
  const mainCards = (portfolio.cards ?? []).filter((entry) => !isSupplementaryCard(entry.account));
  const cutBy = (entry: (typeof mainCards)[number]) => entry.account.statements.some((s) => s.period_end !== null && s.period_end <= date);
  if (mainCards.some((entry) => owing.has(entry.account.source_id) && !cutBy(entry))) return false;
  return (
    mainCards.some(cutBy) ||
    (portfolio.payments ?? []).some((p) => p.paid_on <= date) ||
    (portfolio.overdrafts ?? []).some((e) => (e.account.balance_snapshots ?? []).some((b) => b.as_of <= date)) ||
    (portfolio.personal_debts ?? []).some((e) => e.payments.some((p) => p.paid_on <= date))
  );
}

/** The change from `from` to `to` as a fraction, null when `from` is not above zero. */
function change(from: Money, to: Money): number | null {
  return from > 0 ? to / from - 1 : null;
}

function lastDay(month: IsoMonth): IsoDate {
  const { y, m } = parseIsoMonth(month);
  return clampedDate(y, m, 31);
}

/** The debt at the end of the last five months, today, and at the end of each of the next six. */
export function debtTrend(portfolio: Portfolio, app: AppContext): DebtTrend {
  const sources = debtSources(portfolio, app);
  const cards = currentCardDebtOf(portfolio, app);
  const current = monthOf(sources.today);
  const noktalar = Array.from({ length: 12 }, (_, k): TrendPoint => {
    const ay = addMonths(current, k - TREND_CURRENT);
    const date = k === TREND_CURRENT ? sources.today : lastDay(ay);
    return { ay, tutar: debtOn(sources, date, cards), gelecek: k > TREND_CURRENT };
  });
  const now = noktalar[TREND_CURRENT]!.tutar;
  const total = currentDebtOfPortfolio(portfolio, app).total;
  const back3 = lastDay(noktalar[TREND_CURRENT - 3]!.ay);
  return {
    noktalar,
    son3: historyReaches(portfolio, app, back3) ? change(noktalar[TREND_CURRENT - 3]!.tutar, now) : null,
    sonraki6: change(now, noktalar[TREND_CURRENT + 6]!.tutar),
    toplamBorc: total.total === now && total.status !== 'INCOMPLETE' ? null : summaryAmountText(total.total, 'exact'),
  };
}

const CHANGE_WORDS = {
  past: { none: 'değişmedi', fall: 'azaldı', rise: 'arttı' },
  ahead: { none: 'değişmeyecek', fall: 'azalacak', rise: 'artacak' },
} as const;

/**
 * "değişmedi", "%20 azaldı", "%25 arttı" for a change that happened; for one
 * the plan foresees, "değişmeyecek", "%20 azalacak", "%25 artacak". Null for
 * no change to tell.
 */
export function changeText(relative: number | null, when: keyof typeof CHANGE_WORDS = 'past'): string | null {
  if (relative === null) return null;
  const words = CHANGE_WORDS[when];
  const percent = Math.round(Math.abs(relative * 100));
  if (percent === 0) return words.none;
  return relative < 0 ? `%${percent} ${words.fall}` : `%${percent} ${words.rise}`;
}

// ---- The cards' fill per profile ----

/** Per visible profile with main cards, in the profiles' order: the limits of those cards taken together. */
export function ownerLimitSummaries(state: ActiveState, app: AppContext): OwnerLimitSummary[] {
  const portfolio = unarchivedPortfolio(state);
  const pass = portfolioFigures(portfolio, app);
  const owners = ownerLookup(portfolio);
  const mainCards = (portfolio.cards ?? []).filter((entry) => !isSupplementaryCard(entry.account));
  return visibleOwners(portfolio).flatMap((owner) => {
    const cards = mainCards.filter((entry) => ownerIdOf(portfolio, entry.account.source_id, owners) === owner.id);
    if (cards.length === 0) return [];
    // Each card's usage as the overview works it out and keeps it for the state.
    const summary = limitSummaryOf(cards.map((entry) => limitUsageIn(pass, entry)));
    return [
      {
        sahip: owner.id,
        ad: owner.name,
        renk: owner.color || NO_OWNER_COLOR,
        kartSayisi: cards.length,
        used: summary.used_bp === null ? null : Math.min(1, summary.used_bp / 10000),
        available: summary.card_count === 0 ? null : summaryAmountText(summary.total_available, summary.status === 'EXACT' ? 'exact' : 'estimated'),
        limit: summaryAmountText(summary.total_limit + summary.unknown_debt_limit, 'exact'),
        limitEksik: summary.missing_limit_count,
        unknownDebt: summary.unknown_debt_count,
      },
    ];
  });
}

// ---- The screen ----

export function analysisScreenModel(state: ActiveState, app: AppContext): AnalysisScreenModel {
  const overview = overviewModel(state, app);
  return {
    analiz: overview.analysis,
    kartlar: overview.cards.filter((row) => !row.supplementary),
    kartOzeti: overview.cardLimits,
    kartSahipleri: ownerLimitSummaries(state, app),
    faturalar: billsSummary(state, app),
    gidisat: debtTrend(unarchivedPortfolio(state), app),
    bos: overview.empty,
  };
}

/** Every figure the Analysis screen reads. */
export function analysisFigures({ aktif, ctx }: Pick<Shown, 'aktif' | 'ctx'>): AnalysisScreenModel {
  return analysisScreenModel(aktif, ctx);
}
