// Which profile (owner) an item belongs to. An item names its owner itself,
// except where the owner follows from another item: a supplementary card
// belongs to whoever holds its main card, and a plan charged to a card to
// whoever holds that card. Items without an owner of their own fall to the
// first profile.

import type { CardEntry, Portfolio } from './portfolio';

function nonEmpty(text: string | null | undefined): text is string {
  return typeof text === 'string' && text !== '';
}

export function defaultOwnerId(portfolio: Pick<Portfolio, 'owners'>): string | null {
  return portfolio.owners?.[0]?.id ?? null;
}

function findCard(portfolio: Portfolio, sourceId: string): CardEntry | undefined {
  return (portfolio.cards ?? []).find((entry) => entry.account.source_id === sourceId);
}

// Main cards are followed up through several levels; a loop of parents ends at
// the first card met twice.
export function cardOwner(portfolio: Portfolio, entry: CardEntry): string | null {
  const visited = new Set<string>();
  let card = entry;
  for (;;) {
    const parentId = card.account.parent_card_id;
    if (!nonEmpty(parentId) || visited.has(parentId)) break;
    visited.add(parentId);
    const parent = findCard(portfolio, parentId);
    if (!parent) break;
    card = parent;
  }
  return nonEmpty(card.owner_id) ? card.owner_id : defaultOwnerId(portfolio);
}

// True when the item's owner comes from another item; setting an owner on
// such an item stores none of its own.
export function ownerInherited(portfolio: Portfolio, itemId: string): boolean {
  const card = findCard(portfolio, itemId);
  if (card) {
    const parentId = card.account.parent_card_id;
    return nonEmpty(parentId) && findCard(portfolio, parentId) !== undefined;
  }
  if ((portfolio.overdrafts ?? []).some((entry) => entry.account.source_id === itemId)) return false;
  if ((portfolio.loans ?? []).some((loan) => loan.id === itemId)) return false;
  const obligation = (portfolio.obligations ?? []).find((entry) => entry.id === itemId);
  return obligation !== undefined && nonEmpty(obligation.source_id) && findCard(portfolio, obligation.source_id) !== undefined;
}

// The owner's id; null when nobody owns the item (no profiles and none of its
// own); undefined when the id names no item.
export function ownerOfItem(portfolio: Portfolio, itemId: string): string | null | undefined {
  const own = (ownerId: string | undefined): string | null => (nonEmpty(ownerId) ? ownerId : defaultOwnerId(portfolio));
  const card = findCard(portfolio, itemId);
  if (card) return cardOwner(portfolio, card);
  const overdraft = (portfolio.overdrafts ?? []).find((entry) => entry.account.source_id === itemId);
  if (overdraft) return own(overdraft.owner_id);
  const loan = (portfolio.loans ?? []).find((entry) => entry.id === itemId);
  if (loan) return own(loan.owner_id);
  const obligation = (portfolio.obligations ?? []).find((entry) => entry.id === itemId);
  if (obligation) {
    const payingCard = nonEmpty(obligation.source_id) ? findCard(portfolio, obligation.source_id) : undefined;
    return payingCard ? cardOwner(portfolio, payingCard) : own(obligation.owner_id);
  }
  const debt = (portfolio.personal_debts ?? []).find((entry) => entry.debt.id === itemId);
  if (debt) return own(debt.owner_id);
  return undefined;
}

// The items of one owner; null matches the items nobody owns. Profiles,
// payments, exchange rates and holidays stay whole.
export function filterByOwner(portfolio: Portfolio, ownerId: string | null): Portfolio {
  const owns = (itemId: string): boolean => ownerOfItem(portfolio, itemId) === ownerId;
  const filtered: Portfolio = { ...portfolio };
  if (portfolio.cards) filtered.cards = portfolio.cards.filter((entry) => owns(entry.account.source_id));
  if (portfolio.overdrafts) filtered.overdrafts = portfolio.overdrafts.filter((entry) => owns(entry.account.source_id));
  if (portfolio.loans) filtered.loans = portfolio.loans.filter((loan) => owns(loan.id));
  if (portfolio.obligations) filtered.obligations = portfolio.obligations.filter((obligation) => owns(obligation.id));
  if (portfolio.personal_debts) filtered.personal_debts = portfolio.personal_debts.filter((entry) => owns(entry.debt.id));
  return filtered;
}
