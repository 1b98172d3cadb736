// What each item's figures are worked out from. The figures of an item are
// kept with the item's own object and used again for as long as everything
// listed here is the very same: the state is never changed in place, so an
// unchanged object means unchanged data, and a change anywhere else in the
// portfolio leaves the item's figures standing.
//
// Besides what `itemInputs` lists, an item's figures depend on the payments
// they read; those are checked target by target (see PaymentReads), since a
// payment can be aimed at any period or occurrence of an item.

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

/** How the items of one portfolio hang together, worked out once per portfolio. */
export interface PortfolioLinks {
  /** Every item in the order month parts list them: cards, overdrafts, loans, obligations, personal debts. */
  readonly items: readonly PortfolioItem[];
  readonly itemOf: ReadonlyMap<object, PortfolioItem>;
  /** The first card of each id, main or supplementary. */
  readonly cards: ReadonlyMap<string, CardEntry>;
  /** The first main card of each id. */
  readonly mainCards: ReadonlyMap<string, CardEntry>;
  /** Supplementary cards by their main card's id, in list order. */
  readonly supplementaries: ReadonlyMap<string, readonly CardEntry[]>;
  /** Obligations by the source they are charged to, in list order. */
  readonly chargedTo: ReadonlyMap<string, readonly Obligation[]>;
  /** The obligations charged to a card of the portfolio, in list order. */
  readonly onCards: readonly Obligation[];
  readonly obligationOrder: ReadonlyMap<Obligation, number>;
}

const NONE: readonly never[] = Object.freeze([]);

function grouped<T>(list: readonly T[], keyOf: (value: T) => string | null | undefined): Map<string, T[]> {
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

const linksOf = new WeakMap<Portfolio, PortfolioLinks>();

// One item object per entry, whatever portfolio holds the entry.
const itemsOf = new WeakMap<object, PortfolioItem>();

function itemFor<K extends PortfolioItemKind>(kind: K, entry: Extract<PortfolioItem, { kind: K }>['entry']): PortfolioItem {
  let item = itemsOf.get(entry);
  if (!item || item.kind !== kind) {
    item = { kind, entry } as PortfolioItem;
    itemsOf.set(entry, item);
  }
  return item;
}

// The links made from each set of item lists, found by the card list: a
// payment added makes a new portfolio with the very same item lists.
const ITEM_LISTS = ['cards', 'overdrafts', 'loans', 'obligations', 'personal_debts'] as const;
const linkedLists = new WeakMap<object, { lists: readonly unknown[]; links: PortfolioLinks }[]>();
// Sets of lists kept per card list: the states a screen shows side by side
// (every profile's items, one profile's, the archive left in) share it.
const SETS_KEPT = 4;

/** The portfolio's links: the very links of an earlier portfolio with the same item lists. */
export function portfolioLinks(portfolio: Portfolio): PortfolioLinks {
  let links = linksOf.get(portfolio);
  if (links) return links;
  const lists = ITEM_LISTS.map((list) => portfolio[list]);
  const key = portfolio.cards ?? NONE;
  let made = linkedLists.get(key);
  if (!made) {
    made = [];
    linkedLists.set(key, made);
  }
  links = made.find((held) => held.lists.every((list, k) => list === lists[k]))?.links;
  if (!links) {
    links = linkedItems(portfolio);
    made.unshift({ lists, links });
    if (made.length > SETS_KEPT) made.pop();
  }
  linksOf.set(portfolio, links);
  return links;
}

function linkedItems(portfolio: Portfolio): PortfolioLinks {
  const cards = portfolio.cards ?? NONE;
  const obligations = portfolio.obligations ?? NONE;
  const items: PortfolioItem[] = [
    ...cards.map((entry) => itemFor('card', entry)),
    ...(portfolio.overdrafts ?? NONE).map((entry) => itemFor('overdraft', entry)),
    ...(portfolio.loans ?? NONE).map((entry) => itemFor('loan', entry)),
    ...obligations.map((entry) => itemFor('obligation', entry)),
    ...(portfolio.personal_debts ?? NONE).map((entry) => itemFor('personal_debt', entry)),
  ];
  const mainCards = new Map<string, CardEntry>();
  const firstCards = new Map<string, CardEntry>();
  for (const entry of cards) {
    const id = entry.account.source_id;
    if (!firstCards.has(id)) firstCards.set(id, entry);
    if (!isSupplementaryCard(entry.account) && !mainCards.has(id)) mainCards.set(id, entry);
  }
  return {
    items,
    itemOf: new Map(items.map((item) => [item.entry, item])),
    cards: firstCards,
    mainCards,
    supplementaries: grouped(
      cards.filter((entry) => isSupplementaryCard(entry.account)),
      (entry) => entry.account.parent_card_id,
    ),
    chargedTo: grouped(obligations, (obligation) => obligation.source_id),
    onCards: obligations.filter((obligation) => obligation.source_id != null && firstCards.has(obligation.source_id)),
    obligationOrder: new Map(obligations.map((obligation, index) => [obligation, index])),
  };
}

export function supplementariesOf(links: PortfolioLinks, cardId: string): readonly CardEntry[] {
  return links.supplementaries.get(cardId) ?? NONE;
}

/** Plans and bills charged to the card or to one of its supplementary cards, in list order. */
export function chargedToCard(links: PortfolioLinks, cardId: string): readonly Obligation[] {
  const own = links.chargedTo.get(cardId) ?? NONE;
  const supplementaries = supplementariesOf(links, cardId);
  if (supplementaries.length === 0) return own;
  const all = [own, ...supplementaries.map((entry) => links.chargedTo.get(entry.account.source_id) ?? NONE)].flat();
  // A supplementary card may share its main card's id; each plan counts once.
  return [...new Set(all)].sort((a, b) => links.obligationOrder.get(a)! - links.obligationOrder.get(b)!);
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
