// Every figure the screens read of a state, as each screen asks for it, for
// the tests that check the selector layer: what the oracle compares with the
// figures worked out from nothing, and what the graph of selectors in
// ARCHITECTURE.md is recorded from. A figure a screen starts to read belongs
// here, under that screen; the graph test names every selector no screen's
// figures reach.

import {
  addDays,
  addMonths,
  costRanking,
  currentDebtTotals,
  dueAndGaps,
  monthOf,
  monthTotals,
  projectMonths,
  type AppContext,
} from '../engine';
import { analysisScreenModel } from '../screens/analysis/analysis-model';
import { dayMarks } from '../screens/calendar/calendar-model';
import { keptTaxFilter, type TaxFilter } from '../screens/cards/cards-model';
import { cutGroupsOf } from '../screens/cards/cut-groups';
import { SPEND_PANEL_TOP, spendOptionsModel, spendTopOptions, type SpendRequest } from '../screens/due-finder/spend-options';
import { buildForYouItems } from '../screens/today/for-you';
import { nextCutsAndDues } from '../screens/today/statement-cuts';
import { todayChart, todayModel } from '../screens/today/today-model';
import { keptRecordChoices } from '../screens/transactions/transaction-filters';
import { activeState, allOwners } from '../state/active-state';
import type { ActiveState, VisibleState } from '../state/shown-state';
import type { AppState } from '../state/store';
import { visibleState } from '../state/visible-state';
import { agenda, periodSummary, upcomingDays } from '../views/agenda';
import { calendarMonth } from '../views/calendar';
import { monthRows } from '../views/day-rows';
import { detailModel } from '../views/detail';
import { costRankingOfPass } from '../views/figures/cost-selectors';
import { currentDebtOfPass } from '../views/figures/debt-selectors';
import { monthTotalsOf, projectionOfPass, projectionOfPortfolio } from '../views/figures/month-selectors';
import { portfolioFigures } from '../views/figures/portfolio-figures';
import { cardLimitSummary, overviewModel } from '../views/overview';
import { payableItems, statementCardChoices } from '../views/payables';
import { searchIndex } from '../views/search';
import { fromScratch } from '../views/selector';
import { activeStateOf, visibleStateOf } from '../views/shown-state-selectors';
import { keptTransactions, profileState, transactionsList } from '../views/transactions';
import { upcomingSummary } from '../views/upcoming';
import { expectSelectorsFromScratch } from './selector-oracle';
import type { Case } from './state-changes';
import { expectStrictlyEqual } from './strictly-equal';

/** What every screen reads from: the shown states of one profile (or of every one). */
export interface Shown {
  data: VisibleState;
  aktif: ActiveState;
  sahip: string;
  ctx: AppContext;
}

/** The shown states, as the page works them out of the store's state. */
export function shownOf(state: AppState, ctx: AppContext, sahip: string): Shown {
  const data = visibleStateOf(state);
  return { data, aktif: activeStateOf(data, sahip, ctx), sahip, ctx };
}

export const monthsAround = (ctx: AppContext) => [-2, -1, 0, 1, 2, 3].map((k) => addMonths(monthOf(ctx.today), k));

// The drawer of each kind of item the changes touch.
function detailIds(data: VisibleState): string[] {
  const p = data.portfolio;
  const ids = [p.cards?.[0]?.account.source_id, 'ek-kart', p.overdrafts?.[0]?.account.source_id, p.loans?.[0]?.id, 'ek-plan', 'su', p.personal_debts?.[0]?.debt.id];
  return ids.filter((id): id is string => id !== undefined);
}

const TAX_FILTERS: readonly TaxFilter[] = ['', 'individual', 'commercial'];

// What Today's suggestion asks, and a request of the panel with every field set.
function spendRequests({ aktif, ctx }: Shown): SpendRequest[] {
  const owner = aktif.portfolio.owners?.[0]?.id ?? '';
  return [
    { amount: 0, date: ctx.today, owner: '', tax: '' },
    { amount: 750_000, date: addDays(ctx.today, 9), owner, tax: 'individual' },
  ];
}

/** Each screen's figures, asked as the screen asks for them. */
export const SCREENS: readonly (readonly [screen: string, figures: (shown: Shown) => unknown])[] = [
  ['Today', ({ aktif, ctx }) => ({
    model: todayModel(aktif, ctx),
    chart: todayChart(aktif, ctx),
    limits: cardLimitSummary(aktif, ctx),
    days: upcomingDays(aktif, ctx, 6),
    periods: (['bugun', 'hafta', 'ay'] as const).map((period) => periodSummary(aktif, ctx, period)),
    cuts: nextCutsAndDues(aktif, ctx),
    forYou: buildForYouItems(aktif, ctx),
  })],
  ['Payments', ({ aktif, ctx }) => overviewModel(aktif, ctx)],
  ['Cards', ({ aktif, ctx }) => TAX_FILTERS.map((tax) => {
    const filtered = keptTaxFilter(aktif, tax);
    return { overview: overviewModel(filtered, ctx), table: cutGroupsOf(filtered, ctx) };
  })],
  ['Calendar', ({ aktif, ctx }) => {
    const days = upcomingDays(aktif, ctx);
    return {
      month: calendarMonth(aktif, ctx, addMonths(monthOf(ctx.today), 1), projectionOfPortfolio(aktif.portfolio, ctx)),
      days,
      marks: dayMarks(aktif, ctx, days.from, days.to, 'tumu'),
      agenda: agenda(aktif, ctx, addDays(ctx.today, 10)),
      // From a day months back: what is overdue before that month, back to each item's first payment.
      pastAgenda: agenda(aktif, ctx, addDays(ctx.today, -100)),
    };
  }],
  ['Analysis', ({ aktif, ctx }) => analysisScreenModel(aktif, ctx)],
  ['Hareketler', ({ data, sahip, ctx }) => {
    const rows = keptTransactions.whole(profileState(data, sahip), ctx);
    return { rows, choices: keptRecordChoices(rows) };
  }],
  ['Drawer', ({ data, ctx }) => detailIds(data).map((id) => detailModel(data, id, ctx))],
  ['Quick sheet', ({ aktif, ctx }) => ({ payables: payableItems(aktif, ctx), cards: statementCardChoices(aktif, ctx) })],
  ['Search', ({ aktif, ctx }) => searchIndex.whole(aktif, ctx)],
  ['Due finder', (shown) => spendRequests(shown).map((request) => ({
    all: spendOptionsModel(shown.aktif, shown.ctx, request),
    top: spendTopOptions(shown.aktif, shown.ctx, request, SPEND_PANEL_TOP),
  }))],
];

/** Every screen's figures of a state for one profile, with the engine's figures and the views' own lists beside them. */
export function figuresFor(state: AppState, ctx: AppContext, sahip: string) {
  const shown = shownOf(state, ctx, sahip);
  const { aktif, data } = shown;
  const pass = portfolioFigures(aktif.portfolio, ctx);
  return {
    aktif,
    engine: {
      month: monthTotalsOf(pass, monthOf(ctx.today)),
      projection: projectionOfPass(pass),
      debt: currentDebtOfPass(pass),
      cost: costRankingOfPass(pass),
    },
    rows: monthsAround(ctx).map((m) => monthRows(aktif, ctx, m)),
    upcoming: upcomingSummary(aktif.portfolio, ctx),
    transactions: transactionsList(data, ctx),
    screens: SCREENS.map(([, figures]) => figures(shown)),
  };
}

/** For every profile at once and, when there are profiles, for the first one alone. */
export function figures({ state, ctx }: Case) {
  const first = state.portfolio.owners?.[0]?.id;
  return { all: figuresFor(state, ctx, allOwners), first: first === undefined ? null : figuresFor(state, ctx, first) };
}

/** What the state's and the engine's own functions, which keep nothing, give for the same figures. */
function ownFigures({ state, ctx }: Case, sahip: string) {
  const aktif = activeState(visibleState(state), sahip, ctx);
  const { portfolio } = aktif;
  const month = monthOf(ctx.today);
  return {
    aktif,
    engine: {
      month: monthTotals(portfolio, month, ctx),
      projection: projectMonths(portfolio, ctx),
      debt: currentDebtTotals(portfolio, ctx),
      cost: costRanking(portfolio, ctx),
    },
  };
}

/** Every selector the figures reach, and the figures themselves, are those worked out from nothing. */
export function expectFromNothing(c: Case, context: string): void {
  expectSelectorsFromScratch(() => figures(c), context);
  const held = figures(c);
  expectStrictlyEqual(held, fromScratch(() => figures(c)), context);
  const { aktif, engine } = held.all;
  expectStrictlyEqual({ aktif, engine }, ownFigures(c, allOwners), `${context}: the engine's own`);
  const months = monthsAround(c.ctx);
  const { portfolio } = aktif;
  expectStrictlyEqual(
    dueAndGaps({ portfolio, rules: c.ctx.rules }, c.ctx, months, months),
    dueAndGaps({ portfolio: structuredClone(portfolio), rules: c.ctx.rules }, c.ctx, months, months),
    `${context}: due`,
  );
}
