// Profiles (owners): which profile an item belongs to, the profile list the
// screens show and the profile operations of the settings screen.

import { ownerInherited, ownerLookup, ownerOfItem, type Owner, type OwnerLookup, type Portfolio } from '../engine';
import { ITEM_LISTS, itemKey, itemList } from './item-lists';
import type { AppState } from './store';

export const defaultOwner: Owner = { id: 'kisisel', name: 'Kişisel', color: '#19b5a8' };

/** The colours the profile forms offer, in order. */
export const ownerColors = ['#19b5a8', '#4c7dff', '#e0457f', '#e3a42c', '#cc6a3c', '#7f9a3a', '#2f9fc8', '#8c97b0'] as const;

export function visibleOwners(portfolio: Portfolio): Owner[] {
  const visible = (portfolio.owners ?? []).filter((o) => !o.archived);
  return visible.length > 0 ? visible : [defaultOwner];
}

/** `owners`: the portfolio's lookup, which a caller asking for many items makes once. */
export function ownerIdOf(portfolio: Portfolio, itemId: string, owners: OwnerLookup = ownerLookup(portfolio)): string {
  return ownerOfItem(portfolio, itemId, owners) || defaultOwner.id;
}

export function ownerById(portfolio: Portfolio, ownerId: string): Owner | undefined {
  const row = (portfolio.owners ?? []).find((o) => o.id === ownerId);
  if (row) return row;
  return ownerId === defaultOwner.id || ownerId === '' ? defaultOwner : undefined;
}

export function ownerNameOf(portfolio: Portfolio, itemId: string, owners: OwnerLookup = ownerLookup(portfolio)): string {
  return ownerById(portfolio, ownerIdOf(portfolio, itemId, owners))?.name ?? '';
}

export function withDefaultOwner(portfolio: Portfolio): Portfolio {
  return portfolio.owners?.length ? portfolio : { ...portfolio, owners: [defaultOwner] };
}

export function addOwner(state: AppState, owner: Owner): AppState {
  const portfolio = withDefaultOwner(state.portfolio);
  return { ...state, portfolio: { ...portfolio, owners: [...(portfolio.owners ?? []), owner] } };
}

/**
 * Writes the first profile's id on every item that has no profile of its own,
 * so that the items keep their profile when another profile becomes first.
 * Items that follow a card are left to follow it.
 */
export function fillDefaultOwner(portfolio: Portfolio): Portfolio {
  const first = portfolio.owners?.[0];
  if (!first) return portfolio;
  const owners = ownerLookup(portfolio);
  return mapEntries(portfolio, (id, entry) =>
    entry.owner_id || ownerInherited(portfolio, id, owners) ? entry : { ...entry, owner_id: first.id },
  );
}

export function moveOwner(state: AppState, ownerId: string, step: -1 | 1): AppState {
  const portfolio = fillDefaultOwner(withDefaultOwner(state.portfolio));
  const owners = portfolio.owners ?? [];
  const visible = owners.filter((o) => !o.archived);
  const from = visible.findIndex((o) => o.id === ownerId);
  const target = visible[from + step];
  if (from < 0 || target === undefined) return state;
  const a = owners.indexOf(visible[from]!);
  const b = owners.indexOf(target);
  const swapped = [...owners];
  [swapped[a], swapped[b]] = [owners[b]!, owners[a]!];
  return { ...state, portfolio: { ...portfolio, owners: swapped } };
}

/** A sort key for owner names: the profiles' order, unknown names last. */
export function ownerOrder(portfolio: Portfolio): (name: string) => number {
  const names = visibleOwners(portfolio).map((o) => o.name);
  return (name) => {
    const at = names.indexOf(name);
    return at < 0 ? names.length : at;
  };
}

/**
 * Gives the item a profile. An item that follows a card (a supplementary card
 * of an existing card, an obligation paid by card) keeps following it.
 */
export function setItemOwner(state: AppState, itemId: string, ownerId: string): AppState {
  const portfolio = withDefaultOwner(state.portfolio);
  const inherited = ownerInherited(portfolio, itemId);
  const next = mapEntries(portfolio, (id, entry) => {
    if (id !== itemId) return entry;
    if (!inherited) return { ...entry, owner_id: ownerId };
    const { owner_id: _dropped, ...rest } = entry;
    return rest as typeof entry;
  });
  return { ...state, portfolio: next };
}

type Owned = { owner_id?: string };

/** Every item entry of the portfolio passed through `f` with its id; absent lists stay absent. */
export function mapEntries(portfolio: Portfolio, f: <E extends Owned>(id: string, entry: E) => E): Portfolio {
  const next: Portfolio = { ...portfolio };
  for (const list of ITEM_LISTS) {
    const entries = itemList(portfolio, list);
    if (entries) (next as Record<string, unknown>)[list] = entries.map((e) => f(itemKey(list, e), e));
  }
  return next;
}
