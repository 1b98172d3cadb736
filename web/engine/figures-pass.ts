// The figures of a portfolio for one calculation: its items in the order
// month parts list them, and each item's figures, made the first time they
// are asked for. Totals, the projection and the due list each ask for the
// same items month after month; the pass hands each item's questions to that
// item's figures, which work each answer out once.
//
// The engine's own pass (`Pass`) lives for one call and makes every item's
// figures anew. The figures layer of the page builds passes of its own,
// whose items keep their figures from one state to the next; everything
// here reads a pass through `FiguresPass` and works either way.

import type { AppContext, CalcContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import { calcContext, paymentsOf } from './calc-context';
import type { CardFigures, ItemFigures, LoanItemFigures, PersonalDebtFigures } from './item-figures';
import { figuresOfItem } from './item-figures';
import type { PortfolioItem, PortfolioLinks } from './item-inputs';
import { portfolioLinks } from './item-inputs';
import type { PaymentsFor } from './month-parts';
import { occurrenceHorizon } from './month-parts';
import type { Payment } from './payments';
import { paymentsByTargetOf } from './payments';
import type { CardEntry, Loan, PersonalDebtEntry, Portfolio } from './portfolio';

export interface FiguresPass {
  readonly portfolio: Portfolio;
  readonly context: CalcContext;
  readonly links: PortfolioLinks;
  /** How far occurrences are generated: the furthest month the pass was told of. */
  readonly horizon: IsoDate | null;
  /** The figures of the item at `position` of `links.items`. */
  figuresAt(position: number): ItemFigures;
  /** The figures of an item: its own when it is an item of the portfolio, else figures made for the call. */
  figuresOf(item: PortfolioItem): ItemFigures;
  /** Tells the pass that months up to `lastMonth` will be asked for, so occurrences are generated once up to it. */
  cover(lastMonth: IsoMonth | null): void;
}

/** The furthest of two horizons (null: none told). */
export function furthestHorizon(held: IsoDate | null, lastMonth: IsoMonth | null): IsoDate | null {
  const until = lastMonth === null ? null : occurrenceHorizon(lastMonth);
  return until !== null && (held === null || until > held) ? until : held;
}

const NO_PAYMENTS: readonly Payment[] = Object.freeze([]);

/** The engine's pass: one call's figures, every item's made anew. */
export class Pass implements FiguresPass {
  readonly context: CalcContext;
  readonly links: PortfolioLinks;
  private readonly figures: (ItemFigures | undefined)[] = [];
  private byTarget: Map<string, readonly Payment[]> | null = null;
  horizon: IsoDate | null;

  constructor(
    readonly portfolio: Portfolio,
    app: AppContext,
    lastMonth: IsoMonth | null = null,
  ) {
    this.context = calcContext(portfolio, app);
    this.links = portfolioLinks(portfolio);
    this.horizon = furthestHorizon(null, lastMonth);
  }

  cover(lastMonth: IsoMonth | null): void {
    this.horizon = furthestHorizon(this.horizon, lastMonth);
  }

  private readonly paymentsFor: PaymentsFor = (target) => {
    this.byTarget ??= paymentsByTargetOf(paymentsOf(this.portfolio));
    return this.byTarget.get(target) ?? NO_PAYMENTS;
  };

  figuresAt(position: number): ItemFigures {
    let figures = this.figures[position];
    if (!figures) {
      figures = figuresOfItem(this.links.items[position]!, this.links, this.portfolio, this.context, this.paymentsFor);
      this.figures[position] = figures;
    }
    return figures;
  }

  figuresOf(item: PortfolioItem): ItemFigures {
    const position = this.links.positionOf(item.entry);
    if (position !== undefined) return this.figuresAt(position);
    return figuresOfItem(item, this.links, this.portfolio, this.context, this.paymentsFor);
  }
}

// ---- An item's figures by its entry ----

export function cardFiguresOf(pass: FiguresPass, entry: CardEntry): CardFigures {
  return pass.figuresOf({ kind: 'card', entry }) as CardFigures;
}

export function loanFiguresOf(pass: FiguresPass, entry: Loan): LoanItemFigures {
  return pass.figuresOf({ kind: 'loan', entry }) as LoanItemFigures;
}

export function personalDebtFiguresOf(pass: FiguresPass, entry: PersonalDebtEntry): PersonalDebtFigures {
  return pass.figuresOf({ kind: 'personal_debt', entry }) as PersonalDebtFigures;
}

/** Whether the source is a card of the pass's portfolio: an obligation charged to it is inside its statements. */
export function isCardSourceIn(pass: FiguresPass, sourceId: string | null | undefined): boolean {
  return sourceId != null && pass.links.cards.has(sourceId);
}

/** Every item's figures, by position. */
export function allFiguresOf(pass: FiguresPass): readonly ItemFigures[] {
  return pass.links.items.map((_, position) => pass.figuresAt(position));
}
