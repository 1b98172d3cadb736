// The user's role and rights per profile and per item, as the screens ask for
// them: by the role held in the profile's unit while sync is on, full rights
// otherwise.

import { ownerLookup, ownerOfItem, type OwnerLookup, type Portfolio } from '../engine';
import { permissionsOf, type Permissions } from './permissions';
import type { Role } from './roles';
import type { SyncState } from './sync-state';

export interface Rights {
  /** The user's role in the profile's unit; null while sync is off or the unit has no entry. */
  rolOf(ownerId: string): Role | null;
  /** The rights on an item, by the unit of its owner. */
  yetkiOf(itemId: string): Permissions;
  /** Whether the user may add and change records of the profile. */
  yazilabilir(ownerId: string): boolean;
}

const fullRights = permissionsOf(null);

export const syncOffRights: Rights = {
  rolOf: () => null,
  yetkiOf: () => fullRights,
  yazilabilir: () => true,
};

/** `portfolio`: the raw one, trashed and archived items included. */
export function rightsOf(durum: Pick<SyncState, 'acik' | 'birimler'>, portfolio: Portfolio): Rights {
  if (!durum.acik) return syncOffRights;
  const rolOf = (ownerId: string): Role | null => (Object.hasOwn(durum.birimler, ownerId) ? durum.birimler[ownerId]!.rol : null);
  const firstOwner = portfolio.owners?.[0]?.id ?? null;
  // Screens ask for every row they draw; an item's owner is looked up once,
  // in a lookup of every item's owner made at the first question.
  const owners = new Map<string, string | null>();
  let lookup: OwnerLookup | undefined;
  return {
    rolOf,
    yetkiOf(itemId) {
      let owner = owners.get(itemId);
      if (owner === undefined) {
        owner = ownerOfItem(portfolio, itemId, (lookup ??= ownerLookup(portfolio))) || firstOwner;
        owners.set(itemId, owner);
      }
      return owner === null ? fullRights : permissionsOf(rolOf(owner));
    },
    yazilabilir: (ownerId) => permissionsOf(rolOf(ownerId)).duzenle,
  };
}
