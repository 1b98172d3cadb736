import { describe, expect, it } from 'vitest';
import type { Portfolio } from '../engine';
import {
  addOwner,
  defaultOwner,
  fillDefaultOwner,
  moveOwner,
  ownerById,
  ownerIdOf,
  ownerNameOf,
  ownerOrder,
  setItemOwner,
  visibleOwners,
} from './profiles';
import type { AppState } from './store';
import { testCard as card, testObligation } from '../test-support/test-fixtures';

const owners = [
  { id: 'ev', name: 'Ev', color: '#19b5a8' },
  { id: 'eski', name: 'Eski', color: null, archived: true },
  { id: 'is', name: 'İş', color: '#4c7dff' },
];

function state(): AppState {
  const portfolio: Portfolio = {
    owners,
    cards: [card('M', null, 'is'), card('S', 'M'), card('N')],
    obligations: [testObligation('faturam', 'bank', 'recurring'), testObligation('abonelik', 'M', 'recurring')],
  };
  return { portfolio, labels: new Map() };
}

describe('owners', () => {
  it('shows the default profile when every profile is archived', () => {
    expect(visibleOwners({ owners: [{ id: 'a', name: 'A', color: null, archived: true }] })).toEqual([defaultOwner]);
    expect(visibleOwners(state().portfolio).map((o) => o.id)).toEqual(['ev', 'is']);
  });

  it('finds an item’s profile; items that follow a card take the card’s', () => {
    const p = state().portfolio;
    expect(['M', 'S', 'N', 'abonelik', 'faturam'].map((id) => ownerIdOf(p, id))).toEqual(['is', 'is', 'ev', 'is', 'ev']);
    expect(ownerIdOf({}, 'x')).toBe('kisisel');
    expect([ownerNameOf(p, 'S'), ownerNameOf(p, 'yok')]).toEqual(['İş', 'Kişisel']);
    expect([ownerById({}, ''), ownerById({}, 'kisisel'), ownerById(p, 'yok')]).toEqual([defaultOwner, defaultOwner, undefined]);
  });

  it('a new profile goes after the default one when there was none', () => {
    const s = addOwner({ portfolio: {}, labels: new Map() }, { id: 'b', name: 'B', color: null });
    expect(s.portfolio.owners!.map((o) => o.id)).toEqual(['kisisel', 'b']);
  });

  it('moving the first profile down keeps its items in it, skipping archived rows', () => {
    const moved = moveOwner(state(), 'ev', 1);
    expect(moved.portfolio.owners!.map((o) => o.id)).toEqual(['is', 'eski', 'ev']);
    expect(ownerIdOf(moved.portfolio, 'N')).toBe('ev');
    expect(ownerIdOf(moved.portfolio, 'faturam')).toBe('ev');
    expect(ownerIdOf(moved.portfolio, 'S')).toBe('is');
    const s = state();
    expect(moveOwner(s, 'ev', -1)).toBe(s);
    expect(moveOwner(s, 'eski', 1)).toBe(s);
  });

  it('fills the first profile on items without one, except those that follow a card', () => {
    const p = fillDefaultOwner(state().portfolio);
    expect(p.cards!.map((c) => c.owner_id)).toEqual(['is', undefined, 'ev']);
    expect(p.obligations!.map((o) => o.owner_id)).toEqual(['ev', undefined]);
  });

  it('an item that follows its card keeps following it when given a profile', () => {
    const s = setItemOwner(setItemOwner(state(), 'S', 'ev'), 'N', 'is');
    expect(s.portfolio.cards!.map((c) => c.owner_id)).toEqual(['is', undefined, 'is']);
    expect(setItemOwner({ portfolio: {}, labels: new Map() }, 'x', 'a').portfolio.owners).toEqual([defaultOwner]);
  });

  it('orders names by the profile list, unknown names last', () => {
    const order = ownerOrder(state().portfolio);
    expect(['Yok', 'İş', 'Ev'].sort((a, b) => order(a) - order(b))).toEqual(['Ev', 'İş', 'Yok']);
  });
});
