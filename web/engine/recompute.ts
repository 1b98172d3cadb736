// One pass of figures over a portfolio. Totals, the projection and the due
// list each ask for the same items month after month; the pass hands each
// item's questions to that item's figures (item-figures), which work each
// answer out once and are kept with the item from one state to the next. A
// change to one item therefore re-derives that item alone, and the pass
// only puts the items' answers together.
//
// A Recompute lives for one call, or, when the caller passes a context built
// by calcContext for this very portfolio, as long as that context.

import { calcContext, paymentsOf, portfolioOfContext } from './calc-context';
import type { AppContext, CalcContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import type { ItemFigures, LoanFigures } from './item-figures';
import {
  CardFigures,
  LoanItemFigures,
  ObligationFigures,
  OverdraftFigures,
  PersonalDebtFigures,
  figuresOfCard,
  figuresOfPart,
  sameKeptInputs,
} from './item-figures';
import type { PortfolioItem, PortfolioLinks } from './item-inputs';
import { changedPositions, JoinedPieces } from './joined-pieces';
import { chargedToCard, itemInputs, portfolioLinks, sameInputs, supplementariesOf } from './item-inputs';
import type { MonthPart, PaymentsFor } from './month-parts';
import { occurrenceHorizon, partSettled } from './month-parts';
import type { Occurrence } from './obligations';
import type { PaymentIndex } from './payment-reads';
import { NO_PAYMENTS, PaymentReads, paymentsByTarget } from './payment-reads';
import type { Payment } from './payments';
import type { PersonalDebtView } from './personal-debts';
import type { CardAccount, CardEntry, Loan, Obligation, PersonalDebtEntry, Portfolio } from './portfolio';
import { cardPeriodItemId, statementTargetId } from './card-statements';
import type { CardPeriodItem } from './card-period';
import { cardPeriodItem } from './card-period';

export type { LoanFigures } from './item-figures';

// The figures last made for each item object, whatever state it was in.
const keptFigures = new WeakMap<object, ItemFigures>();

export class Recompute {
  readonly context: CalcContext;
  readonly payments: readonly Payment[];
  private readonly index: PaymentIndex;
  private linksHeld: PortfolioLinks | null = null;
  private readonly figures = new Map<object, ItemFigures>();
  private horizonHeld: IsoDate | null;
  // The figures of `items`, by position, as last handed out.
  private readonly byPosition: (ItemFigures | undefined)[] = [];
  // Those of every position at once, until one of them changes.
  private allHeld: readonly ItemFigures[] | null = null;
  // How many reads had been moved to another index when `allHeld` was last checked.
  private allHeldAt = -1;
  // The item whose kept value is being made: payments read meanwhile are its.
  private scope: ItemFigures | null = null;

  // `lastMonth` is the last month whose parts will be asked for; occurrences
  // are generated once up to it.
  constructor(
    readonly portfolio: Portfolio,
    readonly app: AppContext,
    lastMonth: IsoMonth | null = null,
  ) {
    this.context = portfolioOfContext(app) === portfolio ? (app as CalcContext) : calcContext(portfolio, app);
    this.payments = paymentsOf(portfolio);
    this.index = paymentsByTarget(this.payments);
    this.horizonHeld = lastMonth === null ? null : occurrenceHorizon(lastMonth);
  }

  /** How far occurrences are generated: the furthest month the pass was told of. */
  get horizon(): IsoDate | null {
    return this.horizonHeld;
  }

  get links(): PortfolioLinks {
    return (this.linksHeld ??= portfolioLinks(this.portfolio));
  }

  /** Every item, in the order month parts list them. */
  get items(): readonly PortfolioItem[] {
    return this.links.items;
  }

  // Occurrences are generated further when a later month is asked for.
  cover(lastMonth: IsoMonth | null): void {
    const until = lastMonth === null ? null : occurrenceHorizon(lastMonth);
    if (until !== null && (this.horizonHeld === null || until > this.horizonHeld)) this.horizonHeld = until;
  }

  readonly paymentsFor: PaymentsFor = (targetId) =>
    this.scope ? this.scope.paymentsFor(targetId) : (this.index.get(targetId) ?? NO_PAYMENTS);

  isCardSource(sourceId: string | null | undefined): boolean {
    return sourceId != null && this.links.cards.has(sourceId);
  }

  /** The item of an entry of this portfolio's lists. */
  itemOf(entry: object): PortfolioItem | undefined {
    return this.links.itemOf(entry);
  }

  /**
   * The item's figures for this pass: the ones kept from an earlier state
   * when the item's inputs and the payments they read are the same, else
   * new ones.
   */
  figuresOf(item: PortfolioItem): ItemFigures {
    const held = this.heldFor(item.entry);
    // Another pass may have used the figures meanwhile: they are ours again
    // only if what they read is still the same here.
    if (held && held.reads.rebind(this.index)) return held;
    const inputs = itemInputs(item, this.links, this.portfolio, this.context);
    const kept = keptFigures.get(item.entry);
    let figures: ItemFigures;
    if (kept && kept !== held && sameInputs(kept.inputs, inputs) && kept.reads.rebind(this.index)) figures = kept;
    else {
      figures = this.makeFigures(item, inputs);
      keptFigures.set(item.entry, figures);
    }
    this.figures.set(item.entry, figures);
    return figures;
  }

  // The figures this pass handed out for the entry: made by `figuresOf`, or
  // carried from the last pass to the entry's position (those are found by
  // position, so carrying thousands of items fills no map).
  private heldFor(entry: object): ItemFigures | undefined {
    const made = this.figures.get(entry);
    if (made) return made;
    const position = this.links.positionOf(entry);
    const carried = position === undefined ? undefined : this.byPosition[position];
    return carried?.item.entry === entry ? carried : undefined;
  }

  /** The figures of the item at `position` of `items`: `figuresOf` of it, at the cost of a look. */
  figuresAt(position: number): ItemFigures {
    const held = this.byPosition[position];
    // Figures bound to this pass's payments are still this pass's.
    if (held !== undefined && held.reads.index === this.index) return held;
    const figures = this.carried(position) ?? this.figuresOf(this.items[position]!);
    if (held !== figures) this.allHeld = null;
    this.byPosition[position] = figures;
    return figures;
  }

  /**
   * The figures the last pass over the same items had at `position`, when
   * they hold here: that pass read the same items in the same context, so
   * each item's inputs are the same, and only the payments its figures read
   * are left to check. A payment added thus costs a look per item, not its
   * inputs gathered and compared. After an edit that leaves how the items
   * hang together as it was (a bill renamed, a loan's rate edited), the
   * other items' figures are taken the same way.
   */
  private carried(position: number): ItemFigures | undefined {
    if (this.from === undefined) this.from = this.carriedFrom();
    if (this.from === null) return undefined;
    const { entry } = this.items[position]!;
    if (this.figures.has(entry) || this.readersOfSwapped.has(position)) return undefined;
    const figures = this.from[position];
    // Another entry at this place (the edited one) has its figures made anew.
    if (figures === undefined || figures.item.entry !== entry || !figures.reads.rebind(this.index)) return undefined;
    return figures;
  }

  // The figures by position of the last pass over these links, or over the
  // links these were made from by swapping a few entries, when that pass
  // read them in the same context; null when there is none. The cards that
  // read a swapped entry (a plan charged to them, a supplementary card) are
  // left out: their inputs changed with it.
  private carriedFrom(): readonly (ItemFigures | undefined)[] | null {
    let links: PortfolioLinks | undefined = this.links;
    let from = lastPassOver.get(links);
    lastPassOver.set(links, this);
    for (let step = 0; from === undefined && links !== undefined && step < LINKS_FOLLOWED; step++) {
      for (const position of links.swapped) for (const reader of links.readersOf(position)) this.readersOfSwapped.add(reader);
      links = links.madeFrom;
      from = links && lastPassOver.get(links);
    }
    return from !== undefined && sameSetting(from, this) ? from.byPosition : null;
  }

  private from: readonly (ItemFigures | undefined)[] | null | undefined = undefined;
  private readonly readersOfSwapped = new Set<number>();

  /**
   * One piece per item, `piece(item)`, joined in item order. The list starts
   * from the one last joined under `key` and asks again only the items whose
   * figures or `extra` (a value, or a list compared member by member)
   * changed, so `piece` must read nothing else: the item's figures through
   * this pass, and what `extra` gives for it. Callers never change the list.
   */
  joinedPerItem<T>(key: string, piece: (item: PortfolioItem) => readonly T[], extra?: Extra): readonly T[] {
    return this.piecesPerItem(key, piece, extra).list.joined;
  }

  /**
   * The pieces of `joinedPerItem`, with the pieces they were made from when
   * they start from the last ones under `key`: `swapped` then holds the
   * position of each piece that is not the very same, with the new piece.
   */
  piecesPerItem<T>(key: string, piece: (item: PortfolioItem) => readonly T[], extra?: Extra): SwappedPieces<T> {
    const items = this.items;
    const figures = this.allFigures();
    const extras = typeof extra === 'function' ? items.map(extra) : null;
    const reads = extra !== undefined && typeof extra !== 'function' ? extra.reads : null;
    const last = lastJoined.get(key) as Joined<T> | undefined;
    // Without extras the changed figures are those every list asks of the same pair of passes.
    let changed = !last
      ? null
      : extras === null
        ? (changedFigures(last.figures, figures)?.slice() ?? null)
        : last.figures.length === figures.length
          ? changedPositions(figures.length, (k) => figures[k] === last.figures[k] && sameKeptInputs(extras[k], last.extras?.[k]))
          : null;
    if (changed && reads !== null) {
      // The positions to ask again whatever their figures; null: every one.
      const again = (extra as AskAgain).since(last!.reads, changed);
      if (again === null) changed = null;
      else for (const k of again) if (figures[k] === last!.figures[k] && !changed.includes(k)) changed.push(k);
    }
    let made: SwappedPieces<T>;
    if (last && changed) {
      const swapped = new Map<number, readonly T[]>();
      for (const k of changed) {
        const own = piece(items[k]!);
        if (own !== last.made.list.pieces[k]) swapped.set(k, own);
      }
      // The very same pieces: what they were made from still holds.
      made = swapped.size === 0 ? last.made : { list: last.made.list.with(swapped), from: last.made.list, swapped };
    } else {
      made = { list: JoinedPieces.of(items.map(piece)), from: null, swapped: null };
    }
    lastJoined.delete(key);
    lastJoined.set(key, { figures, extras, reads, made });
    if (lastJoined.size > LISTS_KEPT) lastJoined.delete(lastJoined.keys().next().value!);
    return made;
  }

  /**
   * Every item's figures, by position: one list for as long as none of them
   * changes in this pass, so the lists and totals joined from them keep it.
   */
  allFigures(): readonly ItemFigures[] {
    // Figures stay this pass's until reads are moved to another index.
    if (this.allHeld !== null && this.allHeldAt === PaymentReads.moves) return this.allHeld;
    const count = this.items.length;
    for (let position = 0; position < count; position++) this.figuresAt(position);
    this.allHeldAt = PaymentReads.moves;
    return (this.allHeld ??= Object.freeze(this.byPosition.slice(0, count)) as readonly ItemFigures[]);
  }

  // The context the items' figures are made with: the same day, rules and
  // holidays as the pass's, in an object of their own. Figures outlive the
  // pass that made them, and the pass's context keeps the whole pass (its
  // portfolio, links and figures, and through the figures it carried, the
  // pass before it): an item kept unchanged must not hold every earlier
  // state of the portfolio with it.
  private figuresContextHeld: CalcContext | null = null;

  private get figuresContext(): CalcContext {
    const { today, rules, custom_holidays } = this.context;
    return (this.figuresContextHeld ??= { today, rules, custom_holidays });
  }

  private makeFigures(item: PortfolioItem, inputs: readonly unknown[]): ItemFigures {
    const { figuresContext: context, index } = this;
    switch (item.kind) {
      case 'card': {
        const id = item.entry.account.source_id;
        return new CardFigures(item.entry, chargedToCard(this.links, id), supplementariesOf(this.links, id), inputs, context, index);
      }
      case 'overdraft':
        return new OverdraftFigures(item.entry, inputs, context, index);
      case 'loan':
        return new LoanItemFigures(item.entry, inputs, context, index);
      case 'obligation':
        return new ObligationFigures(item.entry, this.isCardSource(item.entry.source_id), inputs, context, index);
      case 'personal_debt':
        return new PersonalDebtFigures(item.entry, this.portfolio.fx_rates ?? [], inputs, context, index);
    }
  }

  private itemFor<K extends PortfolioItem['kind']>(kind: K, entry: Extract<PortfolioItem, { kind: K }>['entry']): PortfolioItem {
    return this.links.itemOf(entry) ?? ({ kind, entry } as PortfolioItem);
  }

  cardFigures(entry: CardEntry): CardFigures {
    return this.figuresOf(this.itemFor('card', entry)) as CardFigures;
  }

  // Figures of an effective card handed out by this pass and still valid
  // here; undefined for any other card.
  private ownCard(card: CardAccount): CardFigures | undefined {
    const figures = figuresOfCard(card);
    if (!figures || this.heldFor(figures.entry) !== figures || !figures.reads.rebind(this.index)) return undefined;
    return figures;
  }

  effectiveCard(entry: CardEntry): CardAccount {
    return this.cardFigures(entry).card;
  }

  // The payments aimed at the card's statements: all that its statement views
  // and overpayment credits read.
  cardStatementPayments(card: CardAccount): readonly Payment[] {
    const own = this.ownCard(card);
    if (own) return own.statementPayments();
    const targets = new Set(card.statements.map((statement) => statementTargetId(card, statement)));
    return Object.freeze([...targets].flatMap((target) => this.paymentsFor(target)));
  }

  /** The card's statement payments and those of its periods from last month to two months ahead. */
  cardLimitPayments(entry: CardEntry): readonly Payment[] {
    return this.cardFigures(entry).limitPayments();
  }

  periodItem(card: CardAccount, period: IsoMonth): CardPeriodItem {
    const own = this.ownCard(card);
    if (own) return own.periodItem(period);
    const statementPayments = this.cardStatementPayments(card);
    const target = cardPeriodItemId(card.source_id, period);
    const targets = new Set(card.statements.map((statement) => statementTargetId(card, statement)));
    const aimed = targets.has(target) ? NO_PAYMENTS : this.paymentsFor(target);
    return cardPeriodItem(card, period, this.context, aimed.length === 0 ? statementPayments : [...statementPayments, ...aimed]);
  }

  /** The parts of the item that fall in the month. */
  partsOf(item: PortfolioItem, month: IsoMonth): readonly MonthPart[] {
    return this.figuresOf(item).partsIn(month, this.horizon);
  }

  cardParts(entry: CardEntry, month: IsoMonth): MonthPart[] {
    return [...this.partsOf(this.itemFor('card', entry), month)];
  }

  /** Whether nothing of the part is left to pay, read from its own item's payments. */
  isPartPaid(part: MonthPart): boolean {
    const owner = figuresOfPart(part);
    if (owner && this.heldFor(owner.item.entry) === owner && owner.reads.rebind(this.index)) return owner.partPaid(part);
    return partSettled(part, this.paymentsFor);
  }

  // The loan's schedule with its paid count derived from the payments aimed
  // at its installments.
  loan(loan: Loan): LoanFigures {
    return (this.figuresOf(this.itemFor('loan', loan)) as LoanItemFigures).figures();
  }

  // The occurrences that fall due in the month.
  occurrencesIn(obligation: Obligation, month: IsoMonth): readonly Occurrence[] {
    return (this.figuresOf(this.itemFor('obligation', obligation)) as ObligationFigures).occurrencesIn(month, this.horizon);
  }

  debtView(entry: PersonalDebtEntry): PersonalDebtView {
    return (this.figuresOf(this.itemFor('personal_debt', entry)) as PersonalDebtFigures).view();
  }

  /**
   * What `make` gives for the entry's item, kept with the item's figures
   * while `inputs` (whatever else `make` reads besides the item, its inputs
   * and its payments: one value, or a list compared member by member) stay
   * the same. Payments read through this pass while `make` runs count as the
   * item's. An object that is no item of this portfolio keeps nothing.
   */
  keep<T>(entry: object, key: unknown, inputs: unknown, make: () => T): T {
    let figures = this.heldFor(entry);
    if (!figures || !figures.reads.rebind(this.index)) {
      const item = this.links.itemOf(entry);
      if (!item) return make();
      figures = this.figuresOf(item);
    }
    const held = figures.keptValue(key, inputs);
    if (held) return held.value as T;
    const outer = this.scope;
    this.scope = figures;
    let value: T;
    try {
      value = make();
    } finally {
      this.scope = outer;
    }
    figures.keep(key, inputs, value);
    return value;
  }
}

// The last pass over each set of links: the pass a later one over the same
// items may take its figures from.
const lastPassOver = new WeakMap<PortfolioLinks, Recompute>();
// How many swaps back a pass looks for one over earlier links.
const LINKS_FOLLOWED = 8;

// Whether two passes over the same items read them in the same context and
// with the same exchange rates: every other input of an item is in its links.
function sameSetting(a: Recompute, b: Recompute): boolean {
  return (
    a.context.today === b.context.today &&
    a.context.rules === b.context.rules &&
    a.context.custom_holidays === b.context.custom_holidays &&
    (a.portfolio.fx_rates ?? null) === (b.portfolio.fx_rates ?? null)
  );
}

/** Pieces joined per item (see piecesPerItem); `from` and `swapped` are null for pieces made anew. */
export interface SwappedPieces<T> {
  list: JoinedPieces<T>;
  from: JoinedPieces<T> | null;
  swapped: ReadonlyMap<number, readonly T[]> | null;
}

interface Joined<T> {
  figures: readonly ItemFigures[];
  extras: readonly unknown[] | null;
  reads: unknown;
  made: SwappedPieces<T>;
}

/**
 * What a list's pieces read besides the items' figures, told as a value per
 * item (compared member by member with the last list's), or as the
 * positions that may have changed since the last list (see AskAgain).
 */
export type Extra = ((item: PortfolioItem) => unknown) | AskAgain;

/**
 * What a list's pieces read besides the items' figures, and which items a
 * change of it touches: a list of thousands of items then looks at the few a
 * change touched, not at what each one reads.
 */
export interface AskAgain {
  /** What the pieces are made from besides the figures; kept with the list. */
  readonly reads: unknown;
  /**
   * The positions whose pieces may differ from those made from `before`, an
   * earlier `reads`, besides `changed`, those of the items whose figures
   * changed; null for every one.
   */
  since(before: unknown, changed: readonly number[]): readonly number[] | null;
}

// The last pieces joined under each key (see piecesPerItem), the latest used last.
const lastJoined = new Map<string, Joined<unknown>>();
// Keys kept at most: one per list and month a screen asks for, over a few months.
const LISTS_KEPT = 64;

// Per name: the keys by detail, and the last one asked for, which the next
// call, for the next item, nearly always asks for again.
const keys = new Map<string, { byDetail: Map<string, string>; detail: string; key: string }>();

/**
 * The key under which a kept value of one month (or other detail) is held
 * (see `keep`): the same text for every call, so asking for it makes no new
 * text.
 */
export function keptKey(name: string, detail: string): string {
  let held = keys.get(name);
  if (held?.detail === detail) return held.key;
  if (!held) {
    held = { byDetail: new Map(), detail, key: '' };
    keys.set(name, held);
  }
  let key = held.byDetail.get(detail);
  if (key === undefined) {
    key = `${name}|${detail}`;
    held.byDetail.set(detail, key);
  }
  held.detail = detail;
  held.key = key;
  return key;
}

const kept = new WeakMap<AppContext, Recompute>();

// The Recompute of a call: the one kept with the context when the context was
// built for this portfolio, else a fresh one.
export function recomputeFor(portfolio: Portfolio, app: AppContext, lastMonth: IsoMonth | null = null): Recompute {
  if (portfolioOfContext(app) !== portfolio) return new Recompute(portfolio, app, lastMonth);
  let run = kept.get(app);
  if (run) run.cover(lastMonth);
  else {
    run = new Recompute(portfolio, app, lastMonth);
    kept.set(app, run);
  }
  return run;
}

const changedBetween = new WeakMap<readonly object[], WeakMap<readonly object[], readonly number[] | null>>();

/**
 * The positions whose figures are not the very same in `after` as in
 * `before`, two `allFigures` lists, ascending; null when the lists differ
 * in length or more than half the positions changed (see changedPositions).
 * Worked out once per pair of lists: every month and every list built from
 * the figures asks the same of the same pair.
 */
export function changedFigures(before: readonly object[], after: readonly object[]): readonly number[] | null {
  if (before.length !== after.length) return null;
  let byBefore = changedBetween.get(after);
  if (!byBefore) {
    byBefore = new WeakMap();
    changedBetween.set(after, byBefore);
  }
  let changed = byBefore.get(before);
  if (changed === undefined) {
    changed = before === after ? [] : changedPositions(after.length, (k) => after[k] === before[k]);
    if (changed !== null) Object.freeze(changed);
    byBefore.set(before, changed);
  }
  return changed;
}
