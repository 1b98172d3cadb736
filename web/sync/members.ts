// The members of a unit: listing, inviting, changing roles, handing the unit
// key to those who joined, and removing one, which moves the unit to a new
// key.
//
// A new key is written down before anything depends on it: first wrapped for
// the owner in the owner's own membership, then the member goes, then the
// unit moves to the new version (older versions are refused from then on),
// then the rows are sealed again, and last the other members get the key.
// Broken off anywhere after the first step, the owner's next pass finds its
// membership one version ahead and finishes the move (see runSyncPass); no row
// is ever left under a key nobody holds.

import type { BackendClient } from './backend/backend-client';
import { normalEmail } from './backend/sign-in-input';
import { eq, isIn, minimal, readRows, selectFrom, signedInUser, where } from './backend/rows';
import { newUnitKey, wrapUnitKey } from './crypto/unit-key';
import type { Role } from './roles';
import type { SyncState, UnitEntry } from './sync-state';
import { identityNeededText } from './sync-state';
import { raiseUnitVersion, rewriteUnitRows } from './units';

export type MemberState = 'etkin' | 'anahtar_bekliyor' | 'davetli';

export interface Member {
  eposta: string;
  rol: string;
  durum: MemberState;
  /** The user's own row. */
  ben: boolean;
}

export const invalidEmailText = 'E-posta adresi geçersiz.';
export const ownerOnlyText = 'Üyeyi yalnız yönetici çıkarabilir.';

const membership = (unitId: string, eposta: string) => where('uyelikler', eq('birim', unitId), eq('eposta', eposta));

export async function listMembers(client: BackendClient, unitId: string): Promise<Member[]> {
  const user = signedInUser(client);
  const rows = await readRows(
    client,
    selectFrom('uyelikler', 'eposta,kullanici,rol,sarili_anahtar,olusturma', eq('birim', unitId), 'order=olusturma.asc'),
  );
  return rows.map((row) => ({
    eposta: String(row.eposta ?? ''),
    rol: String(row.rol ?? ''),
    durum: row.kullanici == null ? 'davetli' : row.sarili_anahtar == null ? 'anahtar_bekliyor' : 'etkin',
    ben: row.kullanici != null && row.kullanici === user.id,
  }));
}

/** A part without blanks or "@", one "@", and a part without them that holds a "." with characters on both sides. */
export function isEmailAddress(address: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(address);
}

export async function inviteMember(client: BackendClient, unitId: string, eposta: string, rol: Role): Promise<void> {
  const address = normalEmail(eposta);
  if (!isEmailAddress(address)) throw new Error(invalidEmailText);
  const user = signedInUser(client);
  await client.rest('uyelikler', {
    method: 'POST',
    body: { birim: unitId, eposta: address, rol, davet_eden: user.id },
    tercih: minimal,
  });
}

export async function changeMemberRole(client: BackendClient, unitId: string, eposta: string, rol: Role): Promise<void> {
  await client.rest(membership(unitId, normalEmail(eposta)), { method: 'PATCH', body: { rol }, tercih: minimal });
}

/**
 * The unit key, wrapped for every other joined member that has a profile and
 * holds no key or an older one.
 */
export async function handOutKey(client: BackendClient, unitId: string, key: Pick<UnitEntry, 'anahtar' | 'anahtar_surumu'>): Promise<void> {
  const user = signedInUser(client);
  const rows = await readRows(
    client,
    selectFrom('uyelikler', 'eposta,kullanici,sarili_anahtar,anahtar_surumu', eq('birim', unitId), 'kullanici=not.is.null'),
  );
  const waiting = rows.filter(
    (row) =>
      typeof row.kullanici === 'string' &&
      row.kullanici !== user.id &&
      typeof row.eposta === 'string' &&
      (row.sarili_anahtar == null || typeof row.anahtar_surumu !== 'number' || row.anahtar_surumu < key.anahtar_surumu),
  );
  if (waiting.length === 0) return;
  const profiles = await readRows(
    client,
    selectFrom('profiller', 'kullanici,acik_anahtar', isIn('kullanici', [...new Set(waiting.map((row) => row.kullanici as string))])),
  );
  const publicKeys = new Map<unknown, unknown>(profiles.map((row) => [row.kullanici, row.acik_anahtar]));
  for (const row of waiting) {
    const acik = publicKeys.get(row.kullanici);
    if (typeof acik !== 'string') continue;
    await client.rest(membership(unitId, row.eposta as string), {
      method: 'PATCH',
      body: { sarili_anahtar: await wrapUnitKey(key.anahtar, acik), anahtar_surumu: key.anahtar_surumu },
      tercih: minimal,
    });
  }
}

/**
 * Steps two to four of a key change, from the unit's version onwards: used by
 * `removeMember`, and by the owner's pass that finds a change broken off.
 */
export async function completeKeyChange(
  client: BackendClient,
  unitId: string,
  from: Pick<UnitEntry, 'anahtar' | 'anahtar_surumu'>,
  to: Pick<UnitEntry, 'anahtar' | 'anahtar_surumu'>,
): Promise<void> {
  await raiseUnitVersion(client, unitId, to.anahtar_surumu);
  await rewriteUnitRows(client, unitId, from, to);
  await handOutKey(client, unitId, to);
}

/** Removes a member and moves the unit to a new key; yields the sync state with the new key. */
export async function removeMember(client: BackendClient, durum: SyncState, unitId: string, eposta: string): Promise<SyncState> {
  const entry = Object.hasOwn(durum.birimler, unitId) ? durum.birimler[unitId] : undefined;
  if (!entry || entry.rol !== 'sahip') throw new Error(ownerOnlyText);
  if (!durum.kimlik) throw new Error(identityNeededText);
  const user = signedInUser(client);
  const next = { anahtar: newUnitKey(), anahtar_surumu: entry.anahtar_surumu + 1 };
  await client.rest(where('uyelikler', eq('birim', unitId), eq('kullanici', user.id)), {
    method: 'PATCH',
    body: { sarili_anahtar: await wrapUnitKey(next.anahtar, durum.kimlik.acik), anahtar_surumu: next.anahtar_surumu },
    tercih: minimal,
  });
  // After the owner's new key, so that a removal that breaks off leaves the
  // member listed and the removal can be asked for again; before the others'
  // keys, so that the member never gets the new one.
  await client.rest(membership(unitId, normalEmail(eposta)), { method: 'DELETE', tercih: minimal });
  await completeKeyChange(client, unitId, entry, next);
  return { ...durum, birimler: { ...durum.birimler, [unitId]: { ...next, rol: 'sahip', son_surum: 0 } } };
}
