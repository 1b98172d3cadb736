// The calculation context of a portfolio: today and the rules from the
// application, the user's own holidays from the portfolio.

import type { CustomHoliday } from './business-days';
import type { AppContext, CalcContext } from './context';
import type { Payment } from './payments';
import type { Portfolio } from './portfolio';

// Each context remembers the portfolio it was built from, so that figures
// worked out through it (see Recompute) can be kept with it: screens that
// show totals, the projection and the current debt of one state build one
// context and pass it to each. A context belongs to that portfolio as it was;
// a changed portfolio needs a new one.
const builtFrom = new WeakMap<CalcContext, Portfolio>();

// One empty list for every portfolio without holidays, so that figures kept
// for an item (see Recompute) see the same holidays from one state to the next.
const NO_HOLIDAYS: readonly CustomHoliday[] = Object.freeze([]);

export function calcContext(portfolio: Portfolio, app: AppContext): CalcContext {
  const context: CalcContext = { today: app.today, rules: app.rules, custom_holidays: portfolio.custom_holidays ?? NO_HOLIDAYS };
  builtFrom.set(context, portfolio);
  return context;
}

// The portfolio a context was built from, when it was built by calcContext.
export function portfolioOfContext(context: AppContext): Portfolio | undefined {
  return builtFrom.get(context as CalcContext);
}

export function paymentsOf(portfolio: Pick<Portfolio, 'payments'>): readonly Payment[] {
  return portfolio.payments ?? [];
}

// An obligation whose source is a card of the portfolio is charged to that
// card: its money is inside the card's statements.
export function isCardSource(portfolio: Pick<Portfolio, 'cards'>, sourceId: string | null | undefined): boolean {
  return sourceId != null && (portfolio.cards ?? []).some((entry) => entry.account.source_id === sourceId);
}
