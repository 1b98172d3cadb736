// How a portfolio's items hang together (`PortfolioLinks`), and what each
// item's figures are worked out from (`itemInputs`). The state is never
// changed in place, so an unchanged object means unchanged data: figures
// made from the very same inputs are the same figures, and a change
// anywhere else in the portfolio leaves them standing.
//
// Besides what `itemInputs` lists, an item's figures depend on the payments
// they read, target by target, since a payment can be aimed at any period
// or occurrence of an item.

import type { CalcContext } from './context';
import type { CardEntry, Loan, Obligation, OverdraftEntry, PersonalDebtEntry, Portfolio } from './portfolio';
import { isSupplementaryCard } from './card-statements';

export type PortfolioItem =
  | { kind: 'card'; entry: CardEntry }
  | { kind: 'overdraft'; entry: OverdraftEntry }
  | { kind: 'loan'; entry: Loan }
  | { kind: 'obligation'; entry: Obligation }
  | { kind: 'personal_debt'; entry: PersonalDebtEntry };

export type PortfolioItemKind = PortfolioItem['kind'];

/** The item's id: a card's or account's source id, an obligation's or debt's id. */
export function portfolioItemId(item: PortfolioItem): string {
  switch (item.kind) {
    case 'card':
    case 'overdraft':
      return item.entry.account.source_id;
    case 'personal_debt':
      return item.entry.debt.id;
    default:
      return item.entry.id;
  }
}

/** Entries of one kind by id. */
export interface EntriesById<T> {
  get(id: string): T | undefined;
  has(id: string): boolean;
}

const NONE: readonly never[] = Object.freeze([]);

function grouped<T>(list: Iterable<T>, keyOf: (value: T) => string | null | undefined): Map<string, T[]> {
  const groups = new Map<string, T[]>();
  for (const value of list) {
    const key = keyOf(value);
    if (key == null) continue;
    const group = groups.get(key);
    if (group) group.push(value);
    else groups.set(key, [value]);
  }
  return groups;
}

function itemFor<K extends PortfolioItemKind>(kind: K, entry: Extract<PortfolioItem, { kind: K }>['entry']): PortfolioItem {
  return { kind, entry } as PortfolioItem;
}

// The item lists, in the order of `items`.
const ITEM_LISTS = ['cards', 'overdrafts', 'loans', 'obligations', 'personal_debts'] as const;
const ITEM_KINDS: readonly PortfolioItemKind[] = ['card', 'overdraft', 'loan', 'obligation', 'personal_debt'];

/**
 * How the items hang together, by position: shared by the links of every set
 * of lists that differ only in entries with the same ids, card parents and
 * sources (a bill renamed, a loan's rate edited, a statement entered), so
 * such a change leaves it as it is.
 */
class LinkShape {
  /**
   * The position of every entry ever placed under this shape; each entry has
   * one. Held weakly: an entry replaced long ago goes, with what was kept for it.
   */
  readonly positionOf = new WeakMap<object, number>();
  readonly firstCard = new Map<string, number>();
  readonly mainCard = new Map<string, number>();
  /** Supplementary cards by their main card's id, in list order. */
  readonly supplementaries: Map<string, number[]>;
  /** Obligations by the source they are charged to, in list order. */
  readonly chargedTo: Map<string, number[]>;
  readonly onCards: readonly number[];
  /** The cards whose figures read the entry at a position besides their own. */
  readonly readers = new Map<number, number[]>();
  /** Whether no entry stands at two positions: only then can one be swapped for another. */
  readonly distinct: boolean;
  private drawingHeld: Map<number, number[]> | null = null;

  constructor(items: readonly PortfolioItem[], cardCount: number, obligations: readonly number[]) {
    items.forEach((item, position) => this.positionOf.set(item.entry, position));
    this.distinct = items.every((item, position) => this.positionOf.get(item.entry) === position);
    const cards: number[] = [];
    for (let position = 0; position < cardCount; position++) {
      cards.push(position);
      const { account } = items[position]!.entry as CardEntry;
      if (!this.firstCard.has(account.source_id)) this.firstCard.set(account.source_id, position);
      if (!isSupplementaryCard(account) && !this.mainCard.has(account.source_id)) this.mainCard.set(account.source_id, position);
    }
    const entryAt = <T>(position: number) => items[position]!.entry as T;
    this.supplementaries = grouped(
      cards.filter((position) => isSupplementaryCard(entryAt<CardEntry>(position).account)),
      (position) => entryAt<CardEntry>(position).account.parent_card_id,
    );
    this.chargedTo = grouped(obligations, (position) => entryAt<Obligation>(position).source_id);
    this.onCards = obligations.filter((position) => {
      const source = entryAt<Obligation>(position).source_id;
      return source != null && this.firstCard.has(source);
    });
    for (const card of cards) {
      const id = entryAt<CardEntry>(card).account.source_id;
      const read = [...(this.supplementaries.get(id) ?? NONE), ...this.chargedToPositions(id, items)];
      for (const position of read) {
        const readers = this.readers.get(position);
        if (readers) readers.push(card);
        else this.readers.set(position, [card]);
      }
    }
  }

  /** See PortfolioLinks.drawingOn: the positions whose readers hold the card. */
  drawingOn(card: number): readonly number[] {
    if (!this.drawingHeld) {
      const drawing = new Map<number, number[]>();
      for (const [position, cards] of this.readers) {
        for (const reader of cards) {
          const list = drawing.get(reader);
          if (list) list.push(position);
          else drawing.set(reader, [position]);
        }
      }
      this.drawingHeld = drawing;
    }
    return this.drawingHeld.get(card) ?? NONE;
  }

  /** The positions of the plans charged to the card or to one of its supplementary cards. */
  chargedToPositions(cardId: string, items: readonly PortfolioItem[]): readonly number[] {
    const own = this.chargedTo.get(cardId) ?? NONE;
    const supplementaries = this.supplementaries.get(cardId) ?? NONE;
    if (supplementaries.length === 0) return own;
    const ids = supplementaries.map((position) => (items[position]!.entry as CardEntry).account.source_id);
    return [own, ...ids.map((id) => this.chargedTo.get(id) ?? NONE)].flat();
  }
}

// Whether an entry may take another's place under the same shape: what the
// shape reads of it is the same.
function sameLinkFields(kind: PortfolioItemKind, before: unknown, after: unknown): boolean {
  switch (kind) {
    case 'card': {
      const [a, b] = [(before as CardEntry).account, (after as CardEntry).account];
      return a.source_id === b.source_id && a.parent_card_id === b.parent_card_id;
    }
    case 'obligation':
      return (before as Obligation).source_id === (after as Obligation).source_id;
    default:
      return true;
  }
}

/** How the items of one portfolio hang together, worked out once per set of item lists. */
export class PortfolioLinks {
  private chargedHeld: Map<string, readonly Obligation[]> | null = null;
  private supplementariesHeld: Map<string, readonly CardEntry[]> | null = null;
  private onCardsHeld: readonly Obligation[] | null = null;

  /** The first card of each id, main or supplementary. */
  readonly cards: EntriesById<CardEntry>;
  /** The first main card of each id. */
  readonly mainCards: EntriesById<CardEntry>;

  private constructor(
    /** Every item in the order month parts list them: cards, overdrafts, loans, obligations, personal debts. */
    readonly items: readonly PortfolioItem[],
    private readonly shape: LinkShape,
    /** The links these were made from by swapping the entries at `swapped`; null when made anew. */
    private readonly base: WeakRef<PortfolioLinks> | null,
    readonly swapped: readonly number[],
  ) {
    this.cards = this.byId(shape.firstCard);
    this.mainCards = this.byId(shape.mainCard);
  }

  static of(portfolio: Portfolio): PortfolioLinks {
    const items: PortfolioItem[] = [];
    const obligations: number[] = [];
    ITEM_LISTS.forEach((name, k) => {
      for (const entry of portfolio[name] ?? NONE) {
        if (name === 'obligations') obligations.push(items.length);
        items.push(itemFor(ITEM_KINDS[k]!, entry as never));
      }
    });
    return new PortfolioLinks(items, new LinkShape(items, (portfolio.cards ?? NONE).length, obligations), null, NONE);
  }

  /**
   * The links of `lists` made from these, the links of `own`, when the lists
   * differ from those only in a few entries that hang together as the ones
   * they replace; undefined otherwise. Kept for speed: only the figure
   * layer's links selector (`linksOf`) calls it, and nothing else is to.
   */
  swappedFor(own: readonly unknown[], lists: readonly unknown[]): PortfolioLinks | undefined {
    const { shape } = this;
    if (!shape.distinct) return undefined;
    const listAt = (from: readonly unknown[], k: number) => (from[k] ?? NONE) as readonly object[];
    if (ITEM_LISTS.some((_, k) => listAt(own, k).length !== listAt(lists, k).length)) return undefined;
    const swapped: number[] = [];
    const entries: object[] = [];
    let start = 0;
    for (let k = 0; k < ITEM_LISTS.length; k++) {
      const before = listAt(own, k);
      const after = listAt(lists, k);
      if (before !== after) {
        for (let i = 0; i < after.length; i++) {
          if (before[i] === after[i]) continue;
          const position = start + i;
          const held = shape.positionOf.get(after[i]!);
          if ((held !== undefined && held !== position) || !sameLinkFields(ITEM_KINDS[k]!, before[i], after[i])) return undefined;
          swapped.push(position);
          entries.push(after[i]!);
          // Most entries new: made anew.
          if (swapped.length * 2 > this.items.length) return undefined;
        }
      }
      start += after.length;
    }
    if (new Set(entries).size !== entries.length) return undefined;
    const items = this.items.slice();
    swapped.forEach((position, k) => {
      items[position] = itemFor(this.items[position]!.kind, entries[k] as never);
      shape.positionOf.set(entries[k]!, position);
    });
    return new PortfolioLinks(items, shape, new WeakRef(this), swapped);
  }

  /** The links these were made from, with the positions swapped since, when they are still held. */
  get madeFrom(): PortfolioLinks | undefined {
    return this.base?.deref();
  }

  /**
   * The positions of the items whose rows show the figures of the card at
   * `position`: its supplementary cards (their main card's limit) and the
   * plans and bills charged to it or to one of them; the very items the
   * card's figures read besides its own.
   */
  drawingOn(position: number): readonly number[] {
    return this.shape.drawingOn(position);
  }

  /** The positions of the cards whose figures read the entry at `position` besides their own. */
  readersOf(position: number): readonly number[] {
    return this.shape.readers.get(position) ?? NONE;
  }

  /** The item of an entry of this portfolio's lists. */
  itemOf(entry: object): PortfolioItem | undefined {
    const position = this.positionOf(entry);
    return position === undefined ? undefined : this.items[position];
  }

  /** The position of an entry of this portfolio's lists in `items`. */
  positionOf(entry: object): number | undefined {
    const position = this.shape.positionOf.get(entry);
    return position !== undefined && this.items[position]?.entry === entry ? position : undefined;
  }

  private byId(positions: ReadonlyMap<string, number>): EntriesById<CardEntry> {
    return {
      get: (id) => {
        const position = positions.get(id);
        return position === undefined ? undefined : (this.items[position]!.entry as CardEntry);
      },
      has: (id) => positions.has(id),
    };
  }

  /** The obligations charged to a card of the portfolio, in list order. */
  get onCards(): readonly Obligation[] {
    return (this.onCardsHeld ??= Object.freeze(this.shape.onCards.map((position) => this.items[position]!.entry as Obligation)));
  }

  supplementariesOf(cardId: string): readonly CardEntry[] {
    this.supplementariesHeld ??= new Map();
    let list = this.supplementariesHeld.get(cardId);
    if (!list) {
      list = Object.freeze((this.shape.supplementaries.get(cardId) ?? NONE).map((position) => this.items[position]!.entry as CardEntry));
      this.supplementariesHeld.set(cardId, list);
    }
    return list;
  }

  chargedToCard(cardId: string): readonly Obligation[] {
    this.chargedHeld ??= new Map();
    let list = this.chargedHeld.get(cardId);
    if (!list) {
      const { shape } = this;
      const all = shape.chargedToPositions(cardId, this.items).map((position) => this.items[position]!.entry as Obligation);
      // A supplementary card may share its main card's id; each plan counts once.
      list = Object.freeze([...new Set(all)].sort((a, b) => shape.positionOf.get(a)! - shape.positionOf.get(b)!));
      this.chargedHeld.set(cardId, list);
    }
    return list;
  }
}

/** The item lists, in the order of `items`, as `swappedFor` compares them. */
export function itemLists(portfolio: Portfolio): readonly unknown[] {
  return ITEM_LISTS.map((name) => portfolio[name]);
}

/** The portfolio's links, made anew. */
export function portfolioLinks(portfolio: Portfolio): PortfolioLinks {
  return PortfolioLinks.of(portfolio);
}

export function supplementariesOf(links: PortfolioLinks, cardId: string): readonly CardEntry[] {
  return links.supplementariesOf(cardId);
}

/** Plans and bills charged to the card or to one of its supplementary cards, in list order. */
export function chargedToCard(links: PortfolioLinks, cardId: string): readonly Obligation[] {
  return links.chargedToCard(cardId);
}

/**
 * Everything but payments that the item's figures read, as a list compared
 * member by member: the item itself, the items it draws on (a card's
 * supplementary cards and the plans charged to it; whether an obligation is
 * charged to a card; the exchange rates of a debt in another currency), and
 * the context (today, the rules package, the user's holidays).
 */
export function itemInputs(item: PortfolioItem, links: PortfolioLinks, portfolio: Portfolio, context: CalcContext): readonly unknown[] {
  const common = [context.today, context.rules, context.custom_holidays, item.entry];
  switch (item.kind) {
    case 'card': {
      const id = item.entry.account.source_id;
      const supplementaries = supplementariesOf(links, id);
      return [...common, supplementaries.length, ...supplementaries, ...chargedToCard(links, id)];
    }
    case 'obligation':
      return [...common, item.entry.source_id != null && links.cards.has(item.entry.source_id)];
    case 'personal_debt':
      return item.entry.debt.unit === 'TRY' ? common : [...common, portfolio.fx_rates ?? NONE];
    default:
      return common;
  }
}

/** Member by member the very same values. */
export function sameInputs(a: readonly unknown[], b: readonly unknown[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (!Object.is(a[i], b[i])) return false;
  return true;
}
