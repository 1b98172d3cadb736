// What every view model of one state shares. The screens draw several view
// models of the same state at once (the overview, the day rows, the calendar,
// the payables), and each of them asks the engine for the same months. The
// engine puts a state's figures together once per calculation context built
// for its portfolio, so the view models ask for one context per portfolio and
// day and pass it on. Each item's own figures, and the rows a view model
// makes of them, are kept with the item from one state to the next (see
// Recompute.keep): a change makes again only what it touched. States are
// never changed in place, so what is kept by identity stays right.

import {
  addMonths,
  calcContext,
  cardPeriodItemId,
  currentDebtTotals,
  monthOf,
  monthTotalsOf,
  portfolioOfContext,
  projectMonths,
  recomputeFor,
  statementTargetId,
  type AppContext,
  type CalcContext,
  type CurrentDebt,
  type IsoMonth,
  type MonthTotals,
  type Payment,
  type Portfolio,
  type Projection,
  type Recompute,
} from '../engine';
import { withoutArchived } from '../state/archive';
import type { Labels } from '../state/item-label';
import type { AppState } from '../state/store';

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

/**
 * The engine's month totals, worked out once per pass and month. A caller
 * that asks for a run of months first tells the pass the last of them
 * (`run.cover`), so each obligation's occurrences are generated once.
 */
export function monthTotalsIn(run: Recompute, month: IsoMonth): MonthTotals {
  return monthTotalsOf(run, month);
}

/**
 * A figure of a portfolio on a day, worked out by `make` once and then kept
 * with the portfolio's calculation context.
 */
export function keptPerDay<T>(make: (portfolio: Portfolio, context: CalcContext) => T): (portfolio: Portfolio, app: AppContext) => T {
  const kept = new WeakMap<CalcContext, T>();
  return (portfolio, app) => {
    const context = viewContext(portfolio, app);
    if (!kept.has(context)) kept.set(context, make(portfolio, context));
    return kept.get(context)!;
  };
}

/** The twelve months from next month; the engine keeps their month totals for the other views too. */
export const viewProjection = keptPerDay((portfolio, context): Projection => projectMonths(portfolio, context));

/** What is owed today. */
export const viewCurrentDebt = keptPerDay((portfolio, context): CurrentDebt => currentDebtTotals(portfolio, context));

const cardPayments = new WeakMap<Recompute, readonly Payment[]>();

/**
 * The payments the cards' debts and limits are read from: those aimed at
 * their statements and at their periods from last month to two months ahead.
 * The list is frozen and kept, so the engine works each card's overpayment
 * credits out once for it, instead of once for every question over all the
 * payments of the portfolio.
 */
export function cardPaymentsOf(run: Recompute): readonly Payment[] {
  let list = cardPayments.get(run);
  if (!list) {
    const month = monthOf(run.context.today);
    const targets = new Set<string>();
    for (const entry of run.portfolio.cards ?? []) {
      const card = run.effectiveCard(entry);
      for (const statement of card.statements) targets.add(statementTargetId(card, statement));
      for (let k = -1; k <= 2; k++) targets.add(cardPeriodItemId(card.source_id, addMonths(month, k)));
    }
    list = Object.freeze([...targets].flatMap((target) => run.paymentsFor(target)));
    cardPayments.set(run, list);
  }
  return list;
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
    let anyArchived = false;
    for (const label of state.labels.values()) if (label.archived === true) anyArchived = true;
    portfolio = anyArchived ? withoutArchived(state) : state.portfolio;
    shownPortfolios.set(state, portfolio);
  }
  return portfolio;
}

/** The label's name, else the fallback (the item id unless given). */
export function labelName(labels: Labels, id: string, fallback: string = id): string {
  return labels.get(id)?.name || fallback;
}
