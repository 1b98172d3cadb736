// The profile operations of the settings screen: renaming and recolouring,
// the items a profile holds, and deleting a profile by moving its items to
// another profile or sending the profile and its items to the trash.

import { ownerLookup, type IsoDate, type Owner, type Portfolio } from '../../engine';
import { itemIds } from '../../state/item-lists';
import {
  fillDefaultOwner,
  mapEntries,
  ownerIdOf,
  visibleOwners,
  withDefaultOwner,
} from '../../state/profiles';
import type { AppState } from '../../state/store';
import { isTrashed, moveToTrash } from '../../state/trash';

/** The portfolio itself when it has a profile, else a copy holding the default profile alone. */
export const ownersOrDefault: (portfolio: Portfolio) => Portfolio = withDefaultOwner;

export interface OwnerPatch {
  name?: string;
  color?: string;
}

/** A blank name keeps the old one; the default profile is stored when the portfolio had none. */
export function updateOwner(state: AppState, ownerId: string, patch: OwnerPatch): AppState {
  const portfolio = ownersOrDefault(state.portfolio);
  const name = patch.name?.trim();
  const owners = (portfolio.owners ?? []).map((owner) =>
    owner.id !== ownerId
      ? owner
      : { ...owner, ...(name ? { name } : {}), ...(patch.color !== undefined ? { color: patch.color } : {}) },
  );
  return { ...state, portfolio: { ...portfolio, owners } };
}

/** The ids of the profile's items outside the trash, kind by kind in list order; archived ones count. */
export function itemsOfOwner(state: AppState, ownerId: string): string[] {
  const { portfolio, labels } = state;
  const owners = ownerLookup(portfolio);
  return itemIds(portfolio).filter((id) => !isTrashed(labels, id) && ownerIdOf(portfolio, id, owners) === ownerId);
}

export function hasSeveralOwners(portfolio: Portfolio): boolean {
  return visibleOwners(portfolio).length > 1;
}

export type DeleteChoice = { tur: 'tasi'; hedef: string } | { tur: 'cop'; today: IsoDate };

function withOwners(state: AppState, portfolio: Portfolio, owners: Owner[]): AppState {
  return { ...state, portfolio: { ...portfolio, owners } };
}

/**
 * Deletes a profile; a single visible profile cannot be deleted. The items
 * either move to another profile (trashed ones too, so that a later restore
 * finds its profile) or go to the trash with the profile, which waits there,
 * archived and marked, until they are restored or purged.
 */
export function deleteOwner(state: AppState, ownerId: string, choice: DeleteChoice): AppState {
  if (!hasSeveralOwners(state.portfolio)) return state;
  // Items without a profile of their own belong to the first profile; once
  // the list changes that would no longer hold, so they get it written down.
  const portfolio = fillDefaultOwner(ownersOrDefault(state.portfolio));
  const owners = portfolio.owners ?? [];
  const deleted = owners.find((o) => o.id === ownerId);
  if (!deleted) return state;
  const normalised: AppState = { ...state, portfolio };
  const others = owners.filter((o) => o !== deleted);
  const live = itemsOfOwner(normalised, ownerId);

  if (live.length === 0) return withOwners(normalised, portfolio, others);

  if (choice.tur === 'tasi') {
    const target = choice.hedef;
    if (target === ownerId || !owners.some((o) => o.id === target)) return state;
    const moved = mapEntries(portfolio, (_id, entry) => (entry.owner_id === ownerId ? { ...entry, owner_id: target } : entry));
    return withOwners(normalised, moved, others);
  }

  let next = withOwners(normalised, portfolio, [...others, { ...deleted, archived: true, silindi: choice.today }]);
  for (const id of live) {
    if (!isTrashed(next.labels, id)) next = moveToTrash(next, id, choice.today);
  }
  return next;
}

