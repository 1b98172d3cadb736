// What is due and unpaid over a range of months, and which card statements
// are missing: a card period whose cut date is known but whose amount does
// not come from an entered statement is a gap the user can fill.

import type { AppContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import type { Money } from './money';
import type { MonthPartKind } from './month-parts';
import type { CardFigures, ItemFigures } from './item-figures';
import type { Portfolio } from './portfolio';
import type { FiguresPass } from './figures-pass';
import { allFiguresOf, Pass } from './figures-pass';
import type { RulesPackage } from './rules';
import type { AmountStatus } from './status';
import { isSupplementaryCard } from './card-statements';

export interface DueItem {
  ref: string;
  kind: MonthPartKind;
  item_ref: string;
  due_date: IsoDate;
  amount: Money | null; // what is still unpaid
  status: AmountStatus;
}

export interface StatementGap {
  ref: string; // the card
  period: IsoMonth;
  item_ref: string;
  cut: IsoDate; // the statement date
}

export interface DueAndGaps {
  due: DueItem[];
  gaps: StatementGap[];
}

export interface CardMonthDue {
  due: DueItem | null;
  gap: StatementGap | null;
}

const NOTHING_DUE: CardMonthDue = Object.freeze({ due: null, gap: null });
const NONE: readonly never[] = Object.freeze([]);

/**
 * A main card's period of the month: unpaid when it falls due, a gap when its
 * amount does not come from an entered statement.
 */
export function cardMonthDue(figures: CardFigures, month: IsoMonth): CardMonthDue {
  const card = figures.card;
  const item = figures.periodItem(month);
  // A card with statements says nothing of periods it cannot place.
  if ((card.statements.length > 0 && item.basis === 'none') || item.paid) return NOTHING_DUE;
  const due: DueItem | null =
    item.due_date === null
      ? null
      : { ref: card.source_id, kind: 'card', item_ref: item.item_ref, due_date: item.due_date, amount: item.remaining, status: item.status };
  const gap: StatementGap | null =
    item.basis !== 'statement' && item.statement_date !== null
      ? { ref: card.source_id, period: month, item_ref: item.item_ref, cut: item.statement_date }
      : null;
  return due === null && gap === null ? NOTHING_DUE : { due, gap };
}

/** The item's unsettled parts of the month, cards left out; `horizon` as for `partsIn`. */
export function partsDue(figures: ItemFigures, month: IsoMonth, horizon: IsoDate | null): readonly DueItem[] {
  // A card's parts are its periods, which `cardMonthDue` gives.
  if (figures.item.kind === 'card') return NONE;
  return Object.freeze(
    figures
      .partsIn(month, horizon)
      .filter((part) => part.kind !== 'card' && part.item_ref !== null && part.due_date !== null && !figures.partPaid(part))
      .map((part) => ({ ref: part.ref, kind: part.kind, item_ref: part.item_ref!, due_date: part.due_date!, amount: part.remaining, status: part.status })),
  );
}

export interface DueOptions {
  /**
   * The first month whose overdraft charges are listed. A charge falls due in
   * its own month, so those of earlier months are all past; a caller that
   * never shows a past charge (the bank takes them on its own) saves working
   * out their interest.
   */
  overdraftsFrom?: IsoMonth;
}

/** Each main card's periods of the card months, card by card, then every other item's unsettled parts, month by month. */
export function dueAndGapsOf(
  pass: FiguresPass,
  cardMonths: readonly IsoMonth[],
  otherMonths: readonly IsoMonth[],
  options: DueOptions = {},
): DueAndGaps {
  pass.cover([...otherMonths].sort().at(-1) ?? null);
  const due: DueItem[] = [];
  const gaps: StatementGap[] = [];
  const figures = allFiguresOf(pass);
  for (const own of figures) {
    if (own.item.kind !== 'card' || isSupplementaryCard(own.item.entry.account)) continue;
    for (const month of cardMonths) {
      const found = cardMonthDue(own as CardFigures, month);
      if (found.due) due.push(found.due);
      if (found.gap) gaps.push(found.gap);
    }
  }
  const { overdraftsFrom } = options;
  for (const month of otherMonths) {
    for (const own of figures) {
      if (own.item.kind === 'overdraft' && overdraftsFrom !== undefined && month < overdraftsFrom) continue;
      due.push(...partsDue(own, month, pass.horizon));
    }
  }
  return { due, gaps };
}

export function dueAndGaps(
  context: { portfolio: Portfolio; rules: RulesPackage },
  app: AppContext,
  cardMonths: readonly IsoMonth[],
  otherMonths: readonly IsoMonth[],
  options: DueOptions = {},
): DueAndGaps {
  return dueAndGapsOf(new Pass(context.portfolio, app), cardMonths, otherMonths, options);
}
