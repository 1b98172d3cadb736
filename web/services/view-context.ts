// What every view model of one state shares. The screens draw several view
// models of the same state at once (the overview, the day rows, the calendar,
// the payables), and each of them asks the engine for the same months. The
// engine keeps its figures with a calculation context built for a portfolio,
// so the view models ask for one context per portfolio and day and pass it on:
// the figures of a state are then worked out once, whichever model asks first.
// States are never changed in place, so what is kept by identity stays right.

import {
  calcContext,
  projectMonths,
  type AppContext,
  type CalcContext,
  type IsoMonth,
  type MonthTotals,
  type Portfolio,
  type Projection,
} from '../engine';
import { portfolioOfContext } from '../engine/calc-context';
import { monthTotalsOf } from '../engine/month-totals';
import { recomputeFor, type Recompute } from '../engine/recompute';
import { withoutArchived } from './archive';
import type { Labels } from './label';
import type { AppState } from './store';

const contexts = new WeakMap<Portfolio, CalcContext>();

/** The calculation context of the portfolio on the context's day, the same one for every caller. */
export function viewContext(portfolio: Portfolio, app: AppContext): CalcContext {
  if (portfolioOfContext(app) === portfolio) return app as CalcContext;
  const held = contexts.get(portfolio);
  if (held && held.today === app.today && held.rules === app.rules) return held;
  const context = calcContext(portfolio, app);
  contexts.set(portfolio, context);
  return context;
}

/** The engine's pass over the portfolio, kept with its context. */
export function recomputeOf(portfolio: Portfolio, app: AppContext): Recompute {
  return recomputeFor(portfolio, viewContext(portfolio, app));
}

const monthTotalsKept = new WeakMap<Recompute, Map<IsoMonth, MonthTotals>>();

/**
 * The engine's month totals, worked out once per pass and month. A caller
 * that asks for a run of months first tells the pass the last of them
 * (`run.cover`), so each obligation's occurrences are generated once.
 */
export function monthTotalsIn(run: Recompute, month: IsoMonth): MonthTotals {
  let byMonth = monthTotalsKept.get(run);
  if (!byMonth) {
    byMonth = new Map();
    monthTotalsKept.set(run, byMonth);
  }
  let totals = byMonth.get(month);
  if (!totals) {
    totals = monthTotalsOf(run, month);
    byMonth.set(month, totals);
  }
  return totals;
}

const projections = new WeakMap<CalcContext, Projection>();

/** The twelve months from next month, worked out once per portfolio and day. */
export function viewProjection(portfolio: Portfolio, app: AppContext): Projection {
  const context = viewContext(portfolio, app);
  let projection = projections.get(context);
  if (!projection) {
    projection = projectMonths(portfolio, context);
    projections.set(context, projection);
    const run = recomputeFor(portfolio, context);
    if (!monthTotalsKept.has(run)) monthTotalsKept.set(run, new Map());
    for (const month of projection.months) monthTotalsKept.get(run)!.set(month.month, month);
  }
  return projection;
}

const shownPortfolios = new WeakMap<AppState, Portfolio>();

/**
 * The state's portfolio without archived items. The screens already pass a
 * state without them, so the portfolio itself comes back when no label is
 * archived, and the figures worked out for it are shared.
 */
export function unarchivedPortfolio(state: AppState): Portfolio {
  let portfolio = shownPortfolios.get(state);
  if (!portfolio) {
    const anyArchived = [...state.labels.values()].some((label) => label.archived === true);
    portfolio = anyArchived ? withoutArchived(state) : state.portfolio;
    shownPortfolios.set(state, portfolio);
  }
  return portfolio;
}

/** The label's name, else the fallback (the item id unless given). */
export function labelName(labels: Labels, id: string, fallback: string = id): string {
  return labels.get(id)?.name || fallback;
}
