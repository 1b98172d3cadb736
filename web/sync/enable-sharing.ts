// Turning sync and sharing on: every profile gets a UUID (a first profile is
// made when there is none) and a unit on the backend, unless it has one there
// already, as after signing in again or on a computer restored from a backup.

import type { AppState } from '../state/store';
import type { BackendClient } from './backend/backend-client';
import type { SyncState } from './sync-state';
import { identityNeededText } from './sync-state';
import { defaultProfileName } from './sync-pass';
import { claimUnits, ownMemberships } from './units';
import { uuidOwners, type NewId } from './uuid-owners';

export async function enableSharing(
  client: BackendClient,
  state: AppState,
  durum: SyncState,
  newId: NewId,
): Promise<{ data: AppState; durum: SyncState }> {
  if (!durum.kimlik) throw new Error(identityNeededText);
  const data = uuidOwners(state, newId, defaultProfileName, true);
  const missing = (data.portfolio.owners ?? []).map((owner) => owner.id).filter((id) => !Object.hasOwn(durum.birimler, id));
  const memberOf = new Set(missing.length > 0 ? (await ownMemberships(client)).map((row) => row.birim as string) : []);
  const claimed = await claimUnits(client, missing, durum.kimlik, memberOf);
  return { data, durum: { ...durum, acik: true, birimler: { ...durum.birimler, ...Object.fromEntries(claimed) } } };
}
