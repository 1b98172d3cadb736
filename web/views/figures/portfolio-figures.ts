// The figures of a portfolio on a day, kept from one state to the next: the
// selector `portfolioFigures` gives one pass per portfolio and context, and
// each item of the pass has a cell (`ItemCell`) holding its figures and what
// was worked out of them. A cell stays the item's for as long as the item's
// inputs (see `itemInputs`: its entry, the items it draws on, the context)
// and the payments its figures read are the very same; a change to one item
// therefore re-derives that item alone, and everything over all items is put
// together again from the items' cells (see item-lists).
//
// A pass over a portfolio whose items are those of a recent pass (a payment
// added) or those with a few entries swapped (a bill renamed) takes that
// pass's cells place by place, checking only the payments they read; the
// swapped items, and the cards that read them, are worked out again.

import {
  figuresOfItem,
  furthestHorizon,
  itemInputs,
  paymentsOf,
  sameInputs,
  type CalcContext,
  type FiguresPass,
  type IsoDate,
  type IsoMonth,
  type ItemFigures,
  type PortfolioItem,
  type PortfolioLinks,
  type Portfolio,
  type AppContext,
} from '../../engine';
import { memoryOf, selector } from '../../state/selector';
import { PaymentReads, paymentIndexOf, type PaymentIndex } from './payment-index';
import { calcContextOf, linksOf } from './portfolio-inputs';

/**
 * One item's figures and the figures worked out of them (see item
 * selectors), for as long as the item's inputs and the payments its figures
 * read stay the same.
 */
export class ItemCell {
  readonly reads: PaymentReads;
  readonly figures: ItemFigures;
  // What item selectors worked out of the figures, by selector and key,
  // with the other inputs each read.
  private readonly kept = new Map<object, Map<string, { extra: unknown; value: unknown }>>();

  constructor(
    readonly item: PortfolioItem,
    /** What the figures were made from besides payments (see `itemInputs`). */
    readonly inputs: readonly unknown[],
    links: PortfolioLinks,
    portfolio: Portfolio,
    context: CalcContext,
    index: PaymentIndex,
  ) {
    this.reads = new PaymentReads(index);
    this.figures = figuresOfItem(item, links, portfolio, context, this.reads.read);
  }

  /**
   * Whether the cell holds for a pass over `index`: every payment list it
   * read is the same there (`changed` as for `PaymentReads.rebind`).
   */
  holdsOn(index: PaymentIndex, changed?: readonly string[] | null): boolean {
    return this.reads.rebind(index, changed);
  }

  keptValue(owner: object, key: string, extra: unknown): { value: unknown } | undefined {
    const held = this.kept.get(owner)?.get(key);
    return held && sameExtra(held.extra, extra) ? held : undefined;
  }

  keep(owner: object, key: string, extra: unknown, value: unknown): void {
    let byKey = this.kept.get(owner);
    if (!byKey) this.kept.set(owner, (byKey = new Map()));
    byKey.set(key, { extra, value });
  }
}

/** A list of extra inputs is the same when its members are; any other extra when it is. */
export function sameExtra(a: unknown, b: unknown): boolean {
  return Object.is(a, b) || (Array.isArray(a) && Array.isArray(b) && sameInputs(a, b));
}

// The latest cell of each item entry, whatever pass made it: a pass that
// meets the entry again takes it when its inputs are the same.
const cellsOf = () => new WeakMap<object, ItemCell>();

// How many swaps back a pass looks for a recent pass over earlier links.
const LINKS_FOLLOWED = 8;

/** The figures of a portfolio on a day; see the file's head. */
export class PortfolioFigures implements FiguresPass {
  private horizonHeld: IsoDate | null = null;
  // The cells this pass handed out, by position.
  private readonly cells: (ItemCell | undefined)[] = [];
  // Those of every position at once, until a cell's reads move to another index.
  private allHeld: readonly ItemCell[] | null = null;
  private allHeldAt = -1;
  // The cells of the recent pass these are carried from, by position; the
  // positions whose cells are not carried (the cards that read a swapped entry).
  private readonly from: readonly (ItemCell | undefined)[] | null;
  private readonly notCarried = new Set<number>();
  // The targets changed since the index the cells met last were bound to:
  // every cell of a pass asks about the same earlier index.
  private olderIndex: PaymentIndex | null = null;
  private changedSinceOlder: readonly string[] | null = null;
  // The recent passes, held weakly: an item none of them carries may still
  // have a cell in one (a state gone back to, then changed).
  private readonly others: readonly WeakRef<PortfolioFigures>[];

  constructor(
    readonly portfolio: Portfolio,
    readonly context: CalcContext,
    readonly links: PortfolioLinks,
    readonly index: PaymentIndex,
    recent: readonly PortfolioFigures[],
  ) {
    this.from = this.carriedFrom(recent);
    this.others = recent.map((pass) => new WeakRef(pass));
  }

  get horizon(): IsoDate | null {
    return this.horizonHeld;
  }

  cover(lastMonth: IsoMonth | null): void {
    this.horizonHeld = furthestHorizon(this.horizonHeld, lastMonth);
  }

  /** The cell of the item at `position` of `links.items`. */
  cellAt(position: number): ItemCell {
    const held = this.cells[position];
    // A cell bound to this pass's payments is still this pass's.
    if (held !== undefined && held.reads.index === this.index) return held;
    const cell = (held !== undefined && this.holds(held) ? held : undefined) ?? this.carried(position) ?? this.cellFor(this.links.items[position]!);
    if (held !== cell) this.allHeld = null;
    this.cells[position] = cell;
    return cell;
  }

  figuresAt(position: number): ItemFigures {
    return this.cellAt(position).figures;
  }

  /** The cell of an entry of the portfolio's lists; undefined for any other object. */
  cellOf(entry: object): ItemCell | undefined {
    const position = this.links.positionOf(entry);
    return position === undefined ? undefined : this.cellAt(position);
  }

  figuresOf(item: PortfolioItem): ItemFigures {
    return this.cellOf(item.entry)?.figures ?? this.cellFor(item).figures;
  }

  /**
   * Every item's cell, by position: one list for as long as none of them
   * changes in this pass, so the lists and totals joined from them keep it.
   */
  allCells(): readonly ItemCell[] {
    if (this.allHeld !== null && this.allHeldAt === PaymentReads.moves) return this.allHeld;
    const count = this.links.items.length;
    for (let position = 0; position < count; position++) this.cellAt(position);
    this.allHeldAt = PaymentReads.moves;
    return (this.allHeld ??= Object.freeze(this.cells.slice(0, count)) as readonly ItemCell[]);
  }

  // The item's latest cell, or its cell in a recent pass, when its inputs
  // and reads are the same here; else a new one, kept as the item's latest.
  private cellFor(item: PortfolioItem): ItemCell {
    const inputs = itemInputs(item, this.links, this.portfolio, this.context);
    const cells = memoryOf(ItemCell, cellsOf);
    const holds = (cell: ItemCell | undefined): cell is ItemCell => cell !== undefined && sameInputs(cell.inputs, inputs) && this.holds(cell);
    const latest = cells.get(item.entry);
    if (holds(latest)) return latest;
    for (const other of this.others) {
      const cell = other.deref()?.heldCellOf(item.entry);
      if (cell !== latest && holds(cell)) {
        cells.set(item.entry, cell);
        return cell;
      }
    }
    const cell = new ItemCell(item, inputs, this.links, this.portfolio, this.context, this.index);
    cells.set(item.entry, cell);
    return cell;
  }

  // The cell this pass handed out for an entry of its lists, if any.
  private heldCellOf(entry: object): ItemCell | undefined {
    const position = this.links.positionOf(entry);
    const cell = position === undefined ? undefined : this.cells[position];
    return cell?.item.entry === entry ? cell : undefined;
  }

  /**
   * The cell the recent pass over the same items had at `position`, when it
   * holds here: that pass read the same items in the same context, so each
   * item's inputs are the same, and only the payments it read are left to
   * check. A payment added thus costs a look per item, not its inputs
   * gathered and compared.
   */
  private carried(position: number): ItemCell | undefined {
    if (this.from === null || (this.notCarried.size > 0 && this.notCarried.has(position))) return undefined;
    const cell = this.from[position];
    // Another entry at this place (the edited one) has its cell made anew.
    if (cell === undefined || cell.item.entry !== this.links.items[position]!.entry || !this.holds(cell)) return undefined;
    return cell;
  }

  // Whether the cell holds for this pass's payments (see `ItemCell.holdsOn`).
  private holds(cell: ItemCell): boolean {
    const bound = cell.reads.index;
    if (bound === this.index) return true;
    if (bound !== this.olderIndex) {
      this.olderIndex = bound;
      this.changedSinceOlder = this.index.changedSince(bound);
    }
    return cell.holdsOn(this.index, this.changedSinceOlder);
  }

  // The cells of the recent pass over these links, or over the links these
  // were made from by swapping a few entries, when it read them in the same
  // context; null when there is none. The cards that read a swapped entry (a
  // plan charged to them, a supplementary card) are left out: their inputs
  // changed with it.
  private carriedFrom(recent: readonly PortfolioFigures[]): readonly (ItemCell | undefined)[] | null {
    let links: PortfolioLinks | undefined = this.links;
    for (let step = 0; links !== undefined && step <= LINKS_FOLLOWED; step++) {
      const from = recent.find((pass) => pass.links === links && sameSetting(pass, this));
      if (from) return from.cells;
      for (const position of links.swapped) for (const reader of links.readersOf(position)) this.notCarried.add(reader);
      links = links.madeFrom;
    }
    return null;
  }
}

// Whether two passes over the same items read them in the same context and
// with the same exchange rates: every other input of an item is in its links.
function sameSetting(a: PortfolioFigures, b: PortfolioFigures): boolean {
  return (
    a.context.today === b.context.today &&
    a.context.rules === b.context.rules &&
    a.context.custom_holidays === b.context.custom_holidays &&
    (a.portfolio.fx_rates ?? null) === (b.portfolio.fx_rates ?? null)
  );
}

/** The figures of the portfolio on the context's day; see the file's head. */
export const portfolioFigures = selector('portfolio figures', {
  inputs: (portfolio: Portfolio, app: AppContext) =>
    [portfolio, calcContextOf(portfolio, app), linksOf(portfolio), paymentIndexOf(paymentsOf(portfolio))] as const,
  compute: ([portfolio, context, links, index], recent): PortfolioFigures =>
    new PortfolioFigures(portfolio, context, links, index, recent.map((held) => held.value)),
  // Passes over other states shown side by side (one profile's items, the
  // archive left in) are looked through for one over the same items.
  recent: 4,
});
