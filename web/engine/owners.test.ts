import { describe, expect, it } from 'vitest';
import { filterByOwner, ownerInherited, ownerOfItem } from './owners';
import type { Portfolio } from './portfolio';
import { card, ownersPortfolio as portfolio } from '../test-support/owner-fixtures';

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
