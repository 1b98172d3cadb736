import { describe, expect, it } from 'vitest';
import { chargedToCard, portfolioItemId, portfolioLinks, PortfolioLinks, supplementariesOf } from './item-inputs';
import type { CardEntry, Obligation, Portfolio } from './portfolio';
import { obligation } from '../test-support/test-portfolio';

const card = (source_id: string, parent_card_id: string | null = null): CardEntry => ({
  account: { source_id, limit: null, parent_card_id, terms: [], statements: [] },
});

const plan = (id: string, source_id: string | null): Obligation => obligation(id, { kind: 'installment', source_id, amount: 100, first_date: '2026-01-01', count: 3 });

const base = (): Portfolio => ({
  cards: [card('K'), card('S', 'K'), card('M')],
  loans: [{ id: 'L', count: 1, principal: null, installment_amount: null, first_date: null, drawn_on: null, rates: [], balance_snapshots: [], early_close_fee_bp: null }],
  obligations: [plan('P', 'K'), plan('Q', 'S'), plan('R', null), plan('V', null), plan('T', 'M')],
});

const CARD_IDS = ['K', 'S', 'M', 'yok'];

// Everything the links tell, by ids, with the entries of the portfolio they
// stand for told by their place in it.
function told(links: PortfolioLinks, portfolio: Portfolio, earlier: Portfolio) {
  const entries: object[] = links.items.map((item) => item.entry);
  const place = (entry: object | undefined) => (entry === undefined ? null : entries.indexOf(entry));
  const all = [...Object.values(portfolio), ...Object.values(earlier)].filter(Array.isArray).flat() as object[];
  return {
    items: links.items.map((item) => `${item.kind}:${portfolioItemId(item)}@${entries.indexOf(item.entry)}`),
    itemOf: all.map((entry) => place(links.itemOf(entry)?.entry)),
    cards: CARD_IDS.map((id) => [links.cards.has(id), place(links.cards.get(id)), place(links.mainCards.get(id))]),
    onCards: links.onCards.map(place),
    read: CARD_IDS.map((id) => [supplementariesOf(links, id).map(place), chargedToCard(links, id).map(place)]),
  };
}

const withObligation = (p: Portfolio, id: string, change: Partial<Obligation>): Portfolio => ({
  ...p,
  obligations: p.obligations!.map((o) => (o.id === id ? { ...o, ...change } : o)),
});
const withCard = (p: Portfolio, id: string, change: Partial<CardEntry['account']>): Portfolio => ({
  ...p,
  cards: p.cards!.map((c) => (c.account.source_id === id ? { ...c, account: { ...c.account, ...change } } : c)),
});

const swappedAt = <T>(list: readonly T[], i: number, j: number, atI: T, atJ: T): T[] => list.map((value, k) => (k === i ? atI : k === j ? atJ : value));

describe('links of lists that differ in a few entries tell the same as links made anew', () => {
  const cases: [string, (p: Portfolio) => Portfolio][] = [
    ['a bill renamed', (p) => withObligation(p, 'R', { name: 'Kira' })],
    ['a plan on a supplementary card edited', (p) => withObligation(p, 'Q', { amount: 200 })],
    ['a loan edited', (p) => ({ ...p, loans: [{ ...p.loans![0]!, count: 2 }] })],
    ['a card edited', (p) => withCard(p, 'K', { limit: 1_000 })],
    ['a plan moved to another card', (p) => withObligation(p, 'R', { source_id: 'M' })],
    ['a supplementary card moved to another main card', (p) => withCard(p, 'S', { parent_card_id: 'M' })],
    ['a card made supplementary', (p) => withCard(p, 'M', { parent_card_id: 'K' })],
    ['a card given another id', (p) => withCard(p, 'M', { source_id: 'N' })],
    ['two bills changing places', (p) => ({ ...p, obligations: swappedAt(p.obligations!, 2, 3, p.obligations![3]!, p.obligations![2]!) })],
    ['one bill standing twice', (p) => ({ ...p, obligations: swappedAt(p.obligations!, 2, 3, p.obligations![2]!, p.obligations![2]!) })],
    ['a plan removed', (p) => ({ ...p, obligations: p.obligations!.slice(1) })],
  ];

  it.each(cases)('%s, and back', (_, change) => {
    const before = base();
    const after = change(before);
    // The links of `before` are the earlier ones the next links may start from.
    const earlier = portfolioLinks(before);
    const later = portfolioLinks(after);
    expect(told(later, after, before)).toEqual(told(PortfolioLinks.of(after), after, before));
    // The earlier links still tell their own portfolio.
    expect(told(earlier, before, after)).toEqual(told(PortfolioLinks.of(before), before, after));
    const back = { ...before };
    expect(told(portfolioLinks(back), back, after)).toEqual(told(PortfolioLinks.of(back), back, after));
  });
});
