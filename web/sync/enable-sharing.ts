// Turning sync and sharing on: every profile gets a UUID (a first profile is
// made when there is none) and a unit on the backend, unless it has one there
// already, as after signing in again or on a computer restored from a backup.
//
// A computer that joins an account whose units exist brings none of its own
// empty default profiles: the account's profiles come in with the first pass.
// A profile whose unit belongs to another account (this computer was synced
// under that account before) becomes a new profile of this one, with a unit
// and key of its own; left as it was, nothing of it would ever be sent.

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

export async function enableSharing(
  client: BackendClient,
  state: AppState,
  durum: SyncState,
  newId: NewId,
): Promise<{ data: AppState; durum: SyncState }> {
  if (!durum.kimlik) throw new Error(identityNeededText);
  const memberships = await ownMemberships(client);
  const memberOf = new Set(memberships.map((row) => row.birim as string));
  const joining = memberships.some((row) => typeof row.sarili_anahtar === 'string');
  let data = uuidOwners(joining ? withoutEmptyDefaults(state) : state, newId, defaultProfileName, !joining);
  const missing = (data.portfolio.owners ?? []).map((owner) => owner.id).filter((id) => !Object.hasOwn(durum.birimler, id));
  const { claimed, othersUnits } = await claimUnits(client, missing, durum.kimlik, memberOf);
  if (othersUnits.length > 0) {
    const renamed = new Map(othersUnits.map((id) => [id, newId()]));
    data = withOwnerIds(data, renamed);
    for (const [unitId, entry] of (await claimUnits(client, renamed.values(), durum.kimlik, memberOf)).claimed) {
      claimed.set(unitId, entry);
    }
  }
  return { data, durum: { ...durum, acik: true, birimler: { ...durum.birimler, ...Object.fromEntries(claimed) } } };
}
