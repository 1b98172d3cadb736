// A card's current item (the period a row or the drawer shows it by), and
// the card a plan is charged to and its main card.

import {
  addMonths,
  cardFiguresOf,
  isSupplementaryCard,
  periodOnDate,
  type AppContext,
  type CardAccount,
  type CardEntry,
  type CardPeriodItem,
  type IsoMonth,
  type Portfolio,
} from '../engine';
import { portfolioFigures, type PortfolioFigures } from './figures/portfolio-figures';
import { linksOf } from './figures/portfolio-inputs';

/**
 * The card's item of the given period; without one, the first of the
 * previous, current and next period that is not paid and rests on anything.
 */
export function currentCardItem(
  portfolio: Portfolio,
  entry: CardEntry,
  context: AppContext,
  period?: IsoMonth | null,
): CardPeriodItem | null {
  return currentItemOf(portfolioFigures(portfolio, context), entry, period);
}

/**
 * The period a card is shown by while the statement of `awaited` is awaited:
 * that one, unless its amount is unknown and its due date already past (a
 * card added after its cut, a statement never entered): nothing of it can be
 * late, and the card's next payment is the first one whose due date is ahead.
 */
export function awaitedCardPeriod(pass: PortfolioFigures, entry: CardEntry, awaited: IsoMonth): IsoMonth {
  const figures = cardFiguresOf(pass, entry);
  let period = awaited;
  // Periods are a month apart: the second after a past due date is ahead of it.
  for (let k = 0; k < 2; k++) {
    const item = figures.periodItem(period);
    if (item.amount !== null || item.due_date === null || item.due_date >= pass.context.today) break;
    period = addMonths(period, 1);
  }
  return period;
}

export function currentItemOf(pass: PortfolioFigures, entry: CardEntry, period?: IsoMonth | null): CardPeriodItem | null {
  const figures = cardFiguresOf(pass, entry);
  if (period) return figures.periodItem(period);
  const now = periodOnDate(figures.card, pass.context.today);
  if (now === null) return null;
  for (const candidate of [addMonths(now, -1), now, addMonths(now, 1)]) {
    const item = figures.periodItem(candidate);
    if (!item.paid && item.basis !== 'none') return item;
  }
  return null;
}

export function mainCardOf(portfolio: Portfolio, card: CardAccount): CardAccount {
  return isSupplementaryCard(card) ? (cardOf(portfolio, card.parent_card_id) ?? card) : card;
}

export function cardOf(portfolio: Portfolio, sourceId: string | null | undefined): CardAccount | undefined {
  return sourceId == null ? undefined : linksOf(portfolio).cards.get(sourceId)?.account;
}
