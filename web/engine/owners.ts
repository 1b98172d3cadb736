// Which profile (owner) an item belongs to. An item names its owner itself,
// except where the owner follows from another item: a supplementary card
// belongs to whoever holds its main card, and a plan charged to a card to
// whoever holds that card. Items without an owner of their own fall to the
// first profile.

import type { CardEntry, Loan, Obligation, OverdraftEntry, PersonalDebtEntry, Portfolio } from './portfolio';

function nonEmpty(text: string | null | undefined): text is string {
  return typeof text === 'string' && text !== '';
}

export function defaultOwnerId(portfolio: Pick<Portfolio, 'owners'>): string | null {
  return portfolio.owners?.[0]?.id ?? null;
}

/**
 * Every item's owner by id, built in one walk over a portfolio: screens ask
 * for the owner of every row they show, so a caller that asks for many
 * builds it once and passes it on. Each id keeps the first item of its kind,
 * as a search through the lists would find it.
 */
export interface OwnerLookup {
  /** What a card's owner is read from, by the card's id. */
  readonly cards: ReadonlyMap<string, CardOwnerFields>;
  readonly owners: ReadonlyMap<string, string | null>;
}

/** What a card gives an owner: the main card it follows and its own owner. */
export interface CardOwnerFields {
  readonly parent: string | null | undefined;
  readonly owner: string | undefined;
}

const cardFields = (entry: CardEntry): CardOwnerFields => ({ parent: entry.account.parent_card_id, owner: entry.owner_id });

// What an item's owner is read from; portfolios that share all of it (one
// with a payment more than the other) have the same owners.
const OWNER_LISTS = ['cards', 'overdrafts', 'loans', 'obligations', 'personal_debts', 'owners'] as const;

/** The lists an item's owner is read from, in the order `sameOwnerFields` compares them. */
export function ownerLists(portfolio: Portfolio): readonly unknown[] {
  return OWNER_LISTS.map((name) => portfolio[name]);
}

// What each list's entries give an item's owner: its id, its own owner, and
// the card it follows (a supplementary card's main card, the card a plan is
// charged to).
const OWNER_FIELDS: readonly ((entry: never) => readonly unknown[])[] = [
  (entry: CardEntry) => [entry.account.source_id, entry.account.parent_card_id, entry.owner_id],
  (entry: OverdraftEntry) => [entry.account.source_id, entry.owner_id],
  (entry: Loan) => [entry.id, entry.owner_id],
  (entry: Obligation) => [entry.id, entry.source_id, entry.owner_id],
  (entry: PersonalDebtEntry) => [entry.debt.id, entry.owner_id],
];

/**
 * Whether lists tell every item's owner as earlier lists do: the same
 * profiles, and item lists whose entries differ at most in what no owner is
 * read from (a bill renamed, a loan's rate edited). The earlier lookup then
 * holds as it is.
 */
export function sameOwnerFields(earlier: readonly unknown[], lists: readonly unknown[]): boolean {
  if (earlier[OWNER_FIELDS.length] !== lists[OWNER_FIELDS.length]) return false;
  return OWNER_FIELDS.every((fields, k) => {
    const before = (earlier[k] ?? NONE) as readonly never[];
    const after = (lists[k] ?? NONE) as readonly never[];
    if (before === after) return true;
    if (before.length !== after.length) return false;
    for (let i = 0; i < after.length; i++) {
      if (before[i] !== after[i] && !sameValues(fields(before[i]!), fields(after[i]!))) return false;
    }
    return true;
  });
}

const NONE: readonly never[] = [];

function sameValues(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.every((value, k) => value === b[k]);
}

export function ownerLookup(portfolio: Portfolio): OwnerLookup {
  const firstOf = <T>(list: readonly T[] | undefined, idOf: (value: T) => string): Map<string, T> => {
    const byId = new Map<string, T>();
    for (const value of list ?? []) if (!byId.has(idOf(value))) byId.set(idOf(value), value);
    return byId;
  };
  const cards = new Map([...firstOf(portfolio.cards, (entry) => entry.account.source_id)].map(([id, entry]) => [id, cardFields(entry)]));
  const fallback = defaultOwnerId(portfolio);
  const own = (ownerId: string | undefined): string | null => (nonEmpty(ownerId) ? ownerId : fallback);
  const owners = new Map<string, string | null>();
  const take = (id: string, owner: () => string | null) => {
    if (!owners.has(id)) owners.set(id, owner());
  };
  for (const [id, card] of cards) take(id, () => ownerOfCard(cards, fallback, card));
  for (const entry of portfolio.overdrafts ?? []) take(entry.account.source_id, () => own(entry.owner_id));
  for (const loan of portfolio.loans ?? []) take(loan.id, () => own(loan.owner_id));
  for (const obligation of portfolio.obligations ?? []) {
    take(obligation.id, () => {
      const payingCard = nonEmpty(obligation.source_id) ? cards.get(obligation.source_id) : undefined;
      return payingCard ? ownerOfCard(cards, fallback, payingCard) : own(obligation.owner_id);
    });
  }
  for (const entry of portfolio.personal_debts ?? []) take(entry.debt.id, () => own(entry.owner_id));
  return { cards, owners };
}

// Main cards are followed up through several levels; a loop of parents ends at
// the first card met twice.
function ownerOfCard(cards: ReadonlyMap<string, CardOwnerFields>, fallback: string | null, start: CardOwnerFields): string | null {
  const visited = new Set<string>();
  let card = start;
  for (;;) {
    const parentId = card.parent;
    if (!nonEmpty(parentId) || visited.has(parentId)) break;
    visited.add(parentId);
    const parent = cards.get(parentId);
    if (!parent) break;
    card = parent;
  }
  return nonEmpty(card.owner) ? card.owner : fallback;
}

export function cardOwner(portfolio: Portfolio, entry: CardEntry, lookup: OwnerLookup = ownerLookup(portfolio)): string | null {
  return ownerOfCard(lookup.cards, defaultOwnerId(portfolio), cardFields(entry));
}

// True when the item's owner comes from another item; setting an owner on
// such an item stores none of its own.
export function ownerInherited(portfolio: Portfolio, itemId: string, lookup: OwnerLookup = ownerLookup(portfolio)): boolean {
  const card = lookup.cards.get(itemId);
  if (card) return nonEmpty(card.parent) && lookup.cards.get(card.parent) !== undefined;
  if ((portfolio.overdrafts ?? []).some((entry) => entry.account.source_id === itemId)) return false;
  if ((portfolio.loans ?? []).some((loan) => loan.id === itemId)) return false;
  const obligation = (portfolio.obligations ?? []).find((entry) => entry.id === itemId);
  return obligation !== undefined && nonEmpty(obligation.source_id) && lookup.cards.get(obligation.source_id) !== undefined;
}

// The owner's id; null when nobody owns the item (no profiles and none of its
// own); undefined when the id names no item.
export function ownerOfItem(portfolio: Portfolio, itemId: string, lookup: OwnerLookup = ownerLookup(portfolio)): string | null | undefined {
  return lookup.owners.get(itemId);
}

// The items of one owner; null matches the items nobody owns. Profiles,
// payments, exchange rates and holidays stay whole.
export function filterByOwner(portfolio: Portfolio, ownerId: string | null, lookup: OwnerLookup = ownerLookup(portfolio)): Portfolio {
  const owns = (itemId: string): boolean => lookup.owners.get(itemId) === ownerId;
  const filtered: Portfolio = { ...portfolio };
  if (portfolio.cards) filtered.cards = portfolio.cards.filter((entry) => owns(entry.account.source_id));
  if (portfolio.overdrafts) filtered.overdrafts = portfolio.overdrafts.filter((entry) => owns(entry.account.source_id));
  if (portfolio.loans) filtered.loans = portfolio.loans.filter((loan) => owns(loan.id));
  if (portfolio.obligations) filtered.obligations = portfolio.obligations.filter((obligation) => owns(obligation.id));
  if (portfolio.personal_debts) filtered.personal_debts = portfolio.personal_debts.filter((entry) => owns(entry.debt.id));
  return filtered;
}
