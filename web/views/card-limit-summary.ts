// The main cards' limits together: their debts and what they still allow.

import type { ActiveState } from '../state/shown-state';
import { limitSummaryOfSums, type AppContext } from '../engine';
import { summaryAmountText } from '../text/display-texts';
import { selector } from '../state/selector';
import { portfolioFigures, type PortfolioFigures } from './figures/portfolio-figures';
import { mainCardLimitSums, mainCardUsages } from './figures/limit-usage';
import { unarchivedPortfolio } from './shown-state-selectors';

export interface CardLimitSummary {
  /** Every known limit of the main cards, those of cards whose debt is unknown included. */
  limit: string;
  /**
   * The debt, what is available and the used share of the cards whose debt
   * is known; null (and `usedText` empty) when no card's debt is known:
   * what is available is then not known either, whatever the limits.
   */
  debt: string | null;
  available: string | null;
  used: number | null;
  usedText: string;
  /** Some cards' debt is known, some not: the figures above are of the known ones. */
  partial: boolean;
  missingLimit: number;
  unknownDebt: number;
  over: string | null;
}

/**
 * The main cards' limits, debts and what they still allow. Kept on its own:
 * Today's summary reads only this, in the page's first frame, before anything
 * else needs the whole overview.
 */
export const cardLimitSummaryOfPass = selector('card limit summary', {
  inputs: (pass: PortfolioFigures) => [pass] as const,
  compute: ([pass]): CardLimitSummary | null => {
    const summary = limitSummaryOfSums(mainCardLimitSums(mainCardUsages(pass)));
    if (summary.card_count === 0 && summary.missing_limit_count === 0 && summary.unknown_debt_count === 0) return null;
    const status = summary.status === 'EXACT' ? 'exact' : 'estimated';
    const known = summary.card_count > 0;
    const used = known && summary.used_bp !== null ? summary.used_bp : null;
    return {
      limit: summaryAmountText(summary.total_limit + summary.unknown_debt_limit, 'exact'),
      debt: known ? summaryAmountText(summary.total_debt, status) : null,
      available: known ? summaryAmountText(summary.total_available, status) : null,
      used: used === null ? null : Math.min(1, used / 10000),
      usedText: used === null ? '' : `%${Math.round(used / 100)} dolu`,
      partial: known && summary.unknown_debt_count > 0,
      missingLimit: summary.missing_limit_count,
      unknownDebt: summary.unknown_debt_count,
      over: summary.total_over_limit > 0 ? summaryAmountText(summary.total_over_limit, status) : null,
    };
  },
});

/** `cardLimitSummaryOfPass` of the state on the context's day. */
export function cardLimitSummary(state: ActiveState, app: AppContext): CardLimitSummary | null {
  return cardLimitSummaryOfPass(portfolioFigures(unarchivedPortfolio(state), app));
}
