// Every figure the screens read of a state, asked through each screen's own
// figures function (`todayFigures`, `calendarFigures`, …: the very functions
// the screens' components call), and what a save, a sync pass and the write
// check read of it, for the tests that check the selector layer: what the
// oracle compares with the figures worked out from nothing, and what the
// graph of selectors in ARCHITECTURE.md is recorded from. A figure a screen
// starts to read belongs in its figures function; the graph test names every
// selector no screen's figures reach.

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
import { analysisFigures } from '../screens/analysis/analysis-model';
import type { CalendarView } from '../screens/calendar/calendar-model';
import { calendarFigures, type CalendarChoice } from '../screens/calendar/calendar-models';
import { cardsFigures, type TaxFilter } from '../screens/cards/cards-model';
import { dueFinderFigures, SPEND_PANEL_TOP, type SpendRequest } from '../screens/due-finder/spend-options';
import { paymentsFigures } from '../screens/payments/payments-figures';
import { todayFigures } from '../screens/today/today-figures';
import { transactionsFigures } from '../screens/transactions/transaction-filters';
import { activeState, allOwners } from '../state/active-state';
import type { Shown, VisibleState } from '../state/shown-state';
import type { AppState } from '../state/store';
import { visibleState } from '../state/visible-state';
import { recordText } from '../storage/canonical-record-text';
import { placementOf } from '../sync/records-by-unit';
import { recordsOfState } from '../sync/write-check';
import type { Period } from '../views/agenda';
import { monthRows } from '../views/day-rows';
import { drawerFigures } from '../views/detail';
import { costRankingOfPass } from '../views/figures/cost-selectors';
import { currentDebtOfPass } from '../views/figures/debt-selectors';
import { monthTotalsOf, projectionOfPass } from '../views/figures/month-selectors';
import { portfolioFigures } from '../views/figures/portfolio-figures';
import { quickSheetFigures } from '../views/payables';
import { searchFigures } from '../views/search';
import { fromScratch } from '../state/selector';
import { activeStateOf, visibleStateOf } from '../views/shown-state-selectors';
import { transactionsList } from '../views/transactions';
import { upcomingSummary } from '../views/upcoming';
import { expectSelectorsFromScratch } from './selector-oracle';
import type { Case } from './state-changes';
import { expectStrictlyEqual } from './strictly-equal';

export type { Shown };

/** The shown states, as the page works them out of the store's state. */
export function shownOf(state: AppState, ctx: AppContext, sahip: string): Shown {
  const data = visibleStateOf(state);
  return { ham: state, data, aktif: activeStateOf(data, sahip, ctx), sahip, ctx };
}

export const monthsAround = (ctx: AppContext) => [-2, -1, 0, 1, 2, 3].map((k) => addMonths(monthOf(ctx.today), k));

// The drawer of each kind of item the changes touch.
function detailIds(data: VisibleState): string[] {
  const p = data.portfolio;
  const ids = [p.cards?.[0]?.account.source_id, 'ek-kart', p.overdrafts?.[0]?.account.source_id, p.loans?.[0]?.id, 'ek-plan', 'su', p.personal_debts?.[0]?.debt.id];
  return ids.filter((id): id is string => id !== undefined);
}

const TAX_FILTERS: readonly TaxFilter[] = ['', 'individual', 'commercial'];

const CALENDAR_VIEWS: readonly CalendarView[] = ['ay', 'iki', 'liste'];

const PERIODS: readonly Period[] = ['bugun', 'hafta', 'ay'];

// What Today's suggestion asks, and a request of the panel with every field set.
function spendRequests({ aktif, ctx }: Shown): SpendRequest[] {
  const owner = aktif.portfolio.owners?.[0]?.id ?? '';
  return [
    { amount: 0, date: ctx.today, owner: '', tax: '' },
    { amount: 750_000, date: addDays(ctx.today, 9), owner, tax: 'individual' },
  ];
}

// What the Calendar draws in each view: this month with nothing chosen,
// next month with a day chosen and a filter on, and a day months back (what
// is overdue before that month, back to each item's first payment).
function calendarChoices(ctx: AppContext): CalendarChoice[] {
  const month = monthOf(ctx.today);
  const back = addDays(ctx.today, -100);
  return [
    ...CALENDAR_VIEWS.flatMap((view): CalendarChoice[] => [
      { view, month, chosen: null, filter: 'tumu', twoWeekStart: ctx.today },
      { view, month: addMonths(month, 1), chosen: addDays(ctx.today, 20), filter: 'odemeler', twoWeekStart: addDays(ctx.today, 20) },
    ]),
    { view: 'ay', month: monthOf(back), chosen: back, filter: 'tumu', twoWeekStart: back },
  ];
}

/** The figures of Today, each member asked as its panel asks it. */
export function todayShown(shown: Shown) {
  const f = todayFigures(shown);
  return {
    model: f.model(),
    periods: PERIODS.map((period) => f.period(period)),
    limits: f.limits(),
    upcoming: f.upcoming(),
    forYou: f.forYou(),
    cuts: f.cuts(),
    chart: f.chart(),
  };
}

/** Each screen's figures, asked through the screen's own figures function as the screen asks for them. */
export const SCREENS: readonly (readonly [screen: string, figures: (shown: Shown) => unknown])[] = [
  ['Today', todayShown],
  ['Payments', paymentsFigures],
  ['Cards', (shown) => TAX_FILTERS.map((tax) => cardsFigures(shown, { tax, view: 'tablo' }))],
  ['Calendar', (shown) => calendarChoices(shown.ctx).map((choice) => calendarFigures(shown, choice))],
  ['Analysis', analysisFigures],
  ['Hareketler', (shown) => {
    const f = transactionsFigures(shown);
    const rows = f.whole();
    return { rows, choices: f.choices(rows) };
  }],
  ['Drawer', (shown) => detailIds(shown.data).map((id) => drawerFigures(shown, id))],
  ['Quick sheet', (shown) => {
    const f = quickSheetFigures(shown);
    return { payables: f.payables(), cards: f.cards() };
  }],
  ['Search', (shown) => {
    const f = searchFigures(shown);
    return { items: f.items(), whole: f.whole() };
  }],
  ['Due finder', (shown) => spendRequests(shown).map((request) => ({
    all: dueFinderFigures(shown, request),
    top: dueFinderFigures(shown, request, SPEND_PANEL_TOP),
  }))],
  // Not a screen: what a save, a sync pass and the write check read of the state.
  ['Save and sync', ({ ham, ctx }) => {
    const records = recordsOfState(ham);
    return { records, texts: [...records.values()].map(recordText), placement: placementOf(ham, ctx) };
  }],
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
