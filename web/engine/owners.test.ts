import { describe, expect, it } from 'vitest';
import { filterByOwner, ownerInherited, ownerOfItem } from './owners';
import type { CardEntry, Obligation, Portfolio } from './portfolio';

const card = (source_id: string, owner_id?: string, parent_card_id?: string): CardEntry => ({
  ...(owner_id ? { owner_id } : {}),
  account: { source_id, limit: null, parent_card_id: parent_card_id ?? null, terms: [], statements: [] },
});

const plan = (id: string, source_id: string | null, owner_id?: string): Obligation => ({
  id,
  ...(owner_id ? { owner_id } : {}),
  kind: 'installment',
  source_id,
  amount: 100,
  first_date: '2026-01-01',
  count: 3,
  end_date: null,
  billed_count: null,
});

const portfolio: Portfolio = {
  owners: [
    { id: 'ayse', name: 'Ayşe', color: null },
    { id: 'ali', name: 'Ali', color: null },
  ],
  cards: [
    card('ana', 'ali'),
    card('ek', 'ayse', 'ana'), // follows its main card
    card('ek-ek', undefined, 'ek'), // two levels up
    card('yetim', 'ayse', 'silinmis'), // main card removed
    card('dongu-1', 'ali', 'dongu-2'),
    card('dongu-2', 'ayse', 'dongu-1'),
    card('sahipsiz'),
  ],
  overdrafts: [{ owner_id: 'ali', account: { source_id: 'kmh', tax_profile: 'individual', balance: 0, terms: [], rates: [] } }],
  loans: [{ id: 'kredi', count: 1, principal: null, installment_amount: null, first_date: null, drawn_on: null, rates: [], balance_snapshots: [], early_close_fee_bp: null }],
  obligations: [plan('kartla', 'ek', 'ayse'), plan('bankadan', 'bank', 'ali')],
  personal_debts: [{ owner_id: 'ali', debt: { id: 'borc', unit: 'TRY', principal: 100, open_ended: true }, payments: [] }],
};

describe('owner of an item', () => {
  it.each<[string, string | null | undefined]>([
    ['ana', 'ali'],
    ['ek', 'ali'],
    ['ek-ek', 'ali'],
    ['yetim', 'ayse'],
    ['dongu-1', 'ali'], // the loop ends back at dongu-1
    ['dongu-2', 'ayse'],
    ['sahipsiz', 'ayse'], // the first profile
    ['kmh', 'ali'],
    ['kredi', 'ayse'],
    ['kartla', 'ali'], // the card's owner, whatever its own says
    ['bankadan', 'ali'],
    ['borc', 'ali'],
    ['yok', undefined],
  ])('%s → %s', (id, owner) => {
    expect(ownerOfItem(portfolio, id)).toBe(owner);
  });

  it('is null without profiles for an item with no owner of its own', () => {
    expect(ownerOfItem({ cards: [card('k')] }, 'k')).toBeNull();
  });
});

it.each<[string, boolean]>([
  ['ek', true],
  ['yetim', false],
  ['ana', false],
  ['kartla', true],
  ['bankadan', false],
  ['kmh', false],
  ['yok', false],
])('owner of %s inherited: %s', (id, inherited) => {
  expect(ownerInherited(portfolio, id)).toBe(inherited);
});

describe('filtering by owner', () => {
  it("keeps each owner's items and everything shared", () => {
    const ali = filterByOwner(portfolio, 'ali');
    expect(ali.cards!.map((entry) => entry.account.source_id)).toEqual(['ana', 'ek', 'ek-ek', 'dongu-1']);
    expect(ali.obligations!.map((obligation) => obligation.id)).toEqual(['kartla', 'bankadan']);
    expect(ali.loans).toEqual([]);
    expect(ali.owners).toBe(portfolio.owners);
    expect(filterByOwner(portfolio, 'ayse').loans).toEqual(portfolio.loans);
  });

  it('matches ownerless items with null while there are no profiles', () => {
    const bare: Portfolio = { cards: [card('k'), card('m', 'ali')] };
    expect(filterByOwner(bare, null).cards!.map((entry) => entry.account.source_id)).toEqual(['k']);
    expect(filterByOwner(bare, null).loans).toBeUndefined();
  });
});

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
    for (const id of ids) ownerOfItem(state, id);
    for (const [name, edit] of edits) {
      state = edit(state);
      const fresh = structuredClone(state);
      for (const id of ids) expect(ownerOfItem(state, id), `${name}: ${id}`).toBe(ownerOfItem(fresh, id));
    }
  });
});
