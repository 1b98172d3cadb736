import { describe, expect, it } from 'vitest';
import { ownerOfItem, type CardEntry, type Obligation, type Portfolio } from '../../engine';
import { ownersPortfolio as portfolio } from '../../test-support/owner-fixtures';
import { expectSelectorsFromScratch } from '../../test-support/selector-oracle';
import { ownersOf } from './portfolio-inputs';

describe('owners after an edit, read right after those of the state before it', () => {
  const ids = ['ana', 'ek', 'ek-ek', 'yetim', 'dongu-1', 'dongu-2', 'sahipsiz', 'kmh', 'kredi', 'kartla', 'bankadan', 'borc'];
  const cardsWith = (p: Portfolio, id: string, change: (entry: CardEntry) => CardEntry) => ({
    ...p,
    cards: p.cards!.map((entry) => (entry.account.source_id === id ? change(entry) : entry)),
  });
  const plansWith = (p: Portfolio, id: string, change: Partial<Obligation>) => ({
    ...p,
    obligations: p.obligations!.map((o) => (o.id === id ? { ...o, ...change } : o)),
  });
  // Each edit is made on the state the one before it left.
  const edits: [string, (p: Portfolio) => Portfolio][] = [
    ['a plan renamed', (p) => plansWith(p, 'kartla', { name: 'Telefon' })],
    ["a main card's profile", (p) => cardsWith(p, 'ana', (entry) => ({ ...entry, owner_id: 'ayse' }))],
    ['a plan moved to another card', (p) => plansWith(p, 'kartla', { source_id: 'sahipsiz' })],
    ['a card made supplementary', (p) => cardsWith(p, 'sahipsiz', (entry) => ({ ...entry, account: { ...entry.account, parent_card_id: 'kmh-yok' } }))],
    ["a card's limit", (p) => cardsWith(p, 'ek', (entry) => ({ ...entry, account: { ...entry.account, limit: 5_000 } }))],
    ["a loan's profile", (p) => ({ ...p, loans: p.loans!.map((loan) => ({ ...loan, owner_id: 'ali' })) })],
    ["a debt's profile", (p) => ({ ...p, personal_debts: p.personal_debts!.map((entry) => ({ ...entry, owner_id: 'ayse' })) })],
    ['the profiles reordered', (p) => ({ ...p, owners: [...p.owners!].reverse() })],
  ];

  it('matches the owners read from nothing, edit after edit', () => {
    let state = portfolio;
    const owners = (p: Portfolio) => ids.map((id) => ownerOfItem(p, id, ownersOf(p)));
    owners(state);
    for (const [name, edit] of edits) {
      state = edit(state);
      expectSelectorsFromScratch(() => owners(state), name);
      expect(owners(state), name).toEqual(ids.map((id) => ownerOfItem(state, id)));
    }
  });
});
