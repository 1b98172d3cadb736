// The payments the cards' debts and limits are read from: those aimed at
// their statements and at their periods from last month to two months ahead.

import { addMonths, cardFiguresOf, cardPeriodItemId, monthOf, statementTargetId, type Payment } from '../../engine';
import { selector } from '../../state/selector';
import type { PortfolioFigures } from './portfolio-figures';

/**
 * The payments of every card of the pass, in one frozen list: the engine
 * works each card's overpayment credits out once for it, instead of once for
 * every question over all the payments of the portfolio.
 */
export const cardPaymentsOf = selector('card payments', {
  inputs: (pass: PortfolioFigures) => [pass] as const,
  compute: ([pass]): readonly Payment[] => {
    const month = monthOf(pass.context.today);
    const targets = new Set<string>();
    for (const entry of pass.portfolio.cards ?? []) {
      const figures = cardFiguresOf(pass, entry);
      const card = figures.card;
      for (const statement of card.statements) targets.add(statementTargetId(card, statement));
      for (let k = -1; k <= 2; k++) targets.add(cardPeriodItemId(card.source_id, addMonths(month, k)));
    }
    return Object.freeze([...targets].flatMap((target) => pass.index.get(target) ?? []));
  },
});
