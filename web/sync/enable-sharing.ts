// Turning sync and sharing on: every profile gets a UUID (a first profile is
// made when there is none) and a unit on the backend, unless it has one there
// already, as after signing in again or on a computer restored from a backup.
//
// A computer that joins an account whose units exist brings none of its own
// empty default profiles: the account's profiles come in with the first pass.
// A profile whose unit belongs to another account (this computer was synced
// under that account before) becomes a profile of this one: the unit it was
// under this account before, when this computer gave it another id on
// leaving the account, else a new unit with a key of its own. Left as it
// was, nothing of it would ever be sent; given a new unit every time, it
// would be twice in an account left and joined again. The ids a profile had
// are kept on this computer only (a local value), never synced. A profile
// given a new id is the same profile: its record is stored under the new id
// as it was stored under the old one (`renamed`), what this version does
// not read of it included.

import type { AppState } from '../state/store';
import type { BackendClient } from './backend/backend-client';
import type { SyncState } from './sync-state';
import { identityNeededText, isUuid } from './sync-state';
import { defaultProfileName } from './sync-pass';
import { claimUnits, ownMemberships } from './units';
import { hasRecordsBesidesOwners, uuidOwners, withOwnerIds, type NewId } from './uuid-owners';

/**
 * The state without the profiles a computer makes by itself (ids that were
 * never a unit's), when it holds nothing else: what a fresh computer has.
 */
function withoutEmptyDefaults(state: AppState): AppState {
  const owners = state.portfolio.owners ?? [];
  if (hasRecordsBesidesOwners(state) || owners.every((owner) => isUuid(owner.id))) return state;
  return { ...state, portfolio: { ...state.portfolio, owners: owners.filter((owner) => isUuid(owner.id)) } };
}

/** Profile id → the ids the profile had before on this computer, the latest first. */
export type ProfileIds = Readonly<Record<string, readonly string[]>>;

export interface SharingOn {
  data: AppState;
  /** The profiles `data` gives new ids: the id each had in the state given → its id now. */
  renamed: ReadonlyMap<string, string>;
  durum: SyncState;
  formerIds: ProfileIds;
}

export async function enableSharing(
  client: BackendClient,
  state: AppState,
  durum: SyncState,
  newId: NewId,
  earlier: ProfileIds = {},
): Promise<SharingOn> {
  if (!durum.kimlik) throw new Error(identityNeededText);
  const memberships = await ownMemberships(client);
  const memberOf = new Set(memberships.map((row) => row.birim as string));
  const joining = memberships.some((row) => typeof row.sarili_anahtar === 'string');
  const uuids = uuidOwners(joining ? withoutEmptyDefaults(state) : state, newId, defaultProfileName, !joining);
  let data = uuids.data;
  const renamed = new Map(uuids.renamed);
  const missing = (data.portfolio.owners ?? []).map((owner) => owner.id).filter((id) => !Object.hasOwn(durum.birimler, id));
  const { claimed, othersUnits } = await claimUnits(client, missing, durum.kimlik, memberOf);
  const formerIds: Record<string, readonly string[]> = {};
  if (othersUnits.length > 0) {
    const taken = new Set((data.portfolio.owners ?? []).map((owner) => owner.id));
    const othersRenamed = new Map<string, string>();
    for (const id of othersUnits) {
      const before = earlier[id] ?? [];
      // The unit this account holds that the profile was before, else a new one.
      const again = before.find((unitId) => memberOf.has(unitId) && !taken.has(unitId));
      const next = again ?? newId();
      taken.add(next);
      othersRenamed.set(id, next);
      formerIds[next] = [id, ...before.filter((unitId) => unitId !== next)];
    }
    data = withOwnerIds(data, othersRenamed);
    // None of them got its id just above: those ids are new, their units made here.
    for (const [from, to] of othersRenamed) renamed.set(from, to);
    const fresh = [...othersRenamed.values()].filter((unitId) => !memberOf.has(unitId));
    for (const [unitId, entry] of (await claimUnits(client, fresh, durum.kimlik, memberOf)).claimed) claimed.set(unitId, entry);
  }
  // The ids of the profiles there are now.
  for (const owner of data.portfolio.owners ?? []) {
    if (!Object.hasOwn(formerIds, owner.id) && Object.hasOwn(earlier, owner.id)) formerIds[owner.id] = earlier[owner.id]!;
  }
  return { data, renamed, durum: { ...durum, acik: true, birimler: { ...durum.birimler, ...Object.fromEntries(claimed) } }, formerIds };
}
