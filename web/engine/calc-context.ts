// The calculation context of a portfolio: today and the rules from the
// application, the user's own holidays from the portfolio.

import type { CustomHoliday } from './business-days';
import type { AppContext, CalcContext } from './context';
import type { Payment } from './payments';
import type { Portfolio } from './portfolio';

// One empty list for every portfolio without holidays, so that figures made
// from one state's context and the next state's see the very same holidays.
const NO_HOLIDAYS: readonly CustomHoliday[] = Object.freeze([]);

export function calcContext(portfolio: Portfolio, app: AppContext): CalcContext {
  return { today: app.today, rules: app.rules, custom_holidays: portfolio.custom_holidays ?? NO_HOLIDAYS };
}

export function paymentsOf(portfolio: Pick<Portfolio, 'payments'>): readonly Payment[] {
  return portfolio.payments ?? [];
}

// An obligation whose source is a card of the portfolio is charged to that
// card: its money is inside the card's statements.
export function isCardSource(portfolio: Pick<Portfolio, 'cards'>, sourceId: string | null | undefined): boolean {
  return sourceId != null && (portfolio.cards ?? []).some((entry) => entry.account.source_id === sourceId);
}
