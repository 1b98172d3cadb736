// One sync pass: the local records and the backend's encrypted rows of every
// unit this device can read are brought together, and the next application
// state and sync state come out.
//
// The pass works on copies and raises on any failure, so that nothing of a
// broken pass reaches the state or the stored sync state; the next pass starts
// from the old ones. Rows already sent stay sent: sending them again replaces
// them with the same content.

import type { AppContext } from '../engine';
import { stateFromRecords } from '../state/state-records';
import type { AppState } from '../state/store';
import type { StoredRecord } from '../state/state-records';
import type { BackendClient } from './backend/backend-client';
import { signedInUser } from './backend/rows';
import type { UnitCipher } from './crypto/record-cipher';
import { unitCipher } from './crypto/record-cipher';
import { unwrapUnitKey } from './crypto/unit-key';
import { completeKeyChange, handOutKey } from './members';
import { placeRecords } from './records-by-unit';
import { recordText } from './record-text';
import { isRole, roleMayWrite, type Role } from './roles';
import type { SyncState, UnitEntry } from './sync-state';
import { identityNeededText, splitSyncKey, syncKey } from './sync-state';
import { inChunks } from './in-chunks';
import { claimUnits, ownMemberships, readRecordPages, sendRows, type RecordRow, type StoredRow } from './units';
import { hasRecordsBesidesOwners, uuidOwners, type NewId } from './uuid-owners';

export interface PassResult {
  data: AppState;
  durum: SyncState;
  /** Rows sent, tombstones included. */
  gonderilen: number;
  /** Records received, or deleted because of the backend. */
  alinan: number;
  /** Changes of this device's that a version from another device replaced (the last writer wins). */
  degisen: number;
}

export const defaultProfileName = 'Kişisel';

interface Local {
  record: StoredRecord;
  unit: string;
}

const roleOf = (value: unknown): Role => (isRole(value) ? value : 'goruntuleyici');

/**
 * The entries from the user's memberships. A membership of
 * another key version brings that key, and the unit is pulled from the start;
 * an owner's membership one version ahead of its entry is a key change broken
 * off, finished here before the new key is taken. Yields the units the user
 * holds any membership in and the units lost.
 */
async function readMemberships(
  client: BackendClient,
  units: Map<string, UnitEntry>,
  ozel: string,
): Promise<{ memberOf: Set<string>; lost: Set<string> }> {
  const memberOf = new Set<string>();
  const keyed = new Set<string>();
  for (const row of await ownMemberships(client)) {
    const unitId = row.birim as string;
    memberOf.add(unitId);
    if (typeof row.sarili_anahtar !== 'string' || typeof row.anahtar_surumu !== 'number') continue;
    keyed.add(unitId);
    const rol = roleOf(row.rol);
    const held = units.get(unitId);
    if (held && held.anahtar_surumu === row.anahtar_surumu) {
      held.rol = rol;
      continue;
    }
    const next: UnitEntry = { anahtar: await unwrapUnitKey(row.sarili_anahtar, ozel), anahtar_surumu: row.anahtar_surumu, rol, son_surum: 0 };
    if (held && held.rol === 'sahip' && rol === 'sahip' && next.anahtar_surumu === held.anahtar_surumu + 1) {
      await completeKeyChange(client, unitId, held, next);
    }
    units.set(unitId, next);
  }
  const lost = new Set([...units.keys()].filter((unitId) => !keyed.has(unitId)));
  for (const unitId of lost) units.delete(unitId);
  return { memberOf, lost };
}

/**
 * The pull of one unit: its rows newer than the last pulled, applied to the
 * local records. A row that replaces a version this device wrote (`mine`)
 * with another is counted in `replaced` and leaves `mine`; the device's own
 * rows coming back change nothing.
 */
async function pullUnit(
  client: BackendClient,
  unitId: string,
  entry: UnitEntry,
  local: Map<string, Local>,
  sent: Map<string, string>,
  changed: ReadonlySet<string>,
  mine: Set<string>,
  replaced: Set<string>,
): Promise<number> {
  let received = 0;
  const replacing = (key: string, changedHere: boolean) => {
    if (changedHere || mine.delete(key)) replaced.add(key);
  };
  let cipher: Promise<UnitCipher> | undefined;
  const apply = async (rows: StoredRow[]) => {
    const taken = rows.filter((row) => {
      if (!row.silindi && row.anahtar_surumu !== entry.anahtar_surumu) return false;
      // The local change wins and is sent below.
      return !(changed.has(syncKey(unitId, row.varlik, row.id)) && roleMayWrite(entry.rol, row.varlik));
    });
    const open = taken.filter((row) => !row.silindi);
    if (open.length > 0) cipher ??= unitCipher(entry.anahtar);
    const data = await inChunks(open, async (row) => (await cipher!).decrypt(unitId, row.varlik, row.id, row.sifreli));
    const opened = new Map(open.map((row, k) => [row, data[k]]));
    for (const row of taken) {
      const key = syncKey(unitId, row.varlik, row.id);
      // Taken although changed here: the role may not write it.
      const changedHere = changed.has(key);
      if (row.silindi) {
        if (local.delete(key)) {
          received++;
          replacing(key, changedHere);
        }
        sent.delete(key);
        continue;
      }
      const record: StoredRecord = { entity: row.varlik, id: row.id, data: opened.get(row) as StoredRecord['data'] };
      const text = recordText(record);
      sent.set(key, text);
      const held = local.get(key);
      if (held && recordText(held.record) === text) continue;
      local.set(key, { record, unit: unitId });
      received++;
      replacing(key, changedHere);
    }
  };
  entry.son_surum = await readRecordPages(client, unitId, entry.son_surum, apply);
  return received;
}

/**
 * The changed records and the deletions the role may write, sealed and sent
 * unit by unit; their keys join `mine`.
 */
async function push(
  client: BackendClient,
  units: ReadonlyMap<string, UnitEntry>,
  local: ReadonlyMap<string, Local>,
  sent: ReadonlyMap<string, string>,
  changed: ReadonlySet<string>,
  mine: Set<string>,
): Promise<number> {
  const byUnit = new Map<string, { records: StoredRecord[]; tombstones: { entity: string; id: string }[] }>();
  const forUnit = (unitId: string) => {
    let list = byUnit.get(unitId);
    if (!list) byUnit.set(unitId, (list = { records: [], tombstones: [] }));
    return list;
  };
  for (const [key, { record, unit }] of local) {
    const entry = units.get(unit);
    if (!entry || !roleMayWrite(entry.rol, record.entity) || !changed.has(key)) continue;
    // A payment is sent once and never again.
    if (record.entity === 'payments' && sent.has(key)) continue;
    forUnit(unit).records.push(record);
  }
  for (const key of sent.keys()) {
    if (local.has(key)) continue;
    const parts = splitSyncKey(key);
    const entry = parts && units.get(parts.unit);
    if (!parts || !entry || parts.entity === 'payments' || !roleMayWrite(entry.rol, parts.entity)) continue;
    forUnit(parts.unit).tombstones.push(parts);
  }
  let count = 0;
  for (const [unitId, { records, tombstones }] of byUnit) {
    const entry = units.get(unitId)!;
    const cipher = await unitCipher(entry.anahtar);
    const rows: RecordRow[] = tombstones.map(({ entity, id }) => ({
      birim: unitId,
      varlik: entity,
      id,
      sifreli: '-',
      anahtar_surumu: entry.anahtar_surumu,
      silindi: true,
    }));
    const texts = await inChunks(records, (r) => cipher.encrypt(unitId, r.entity, r.id, r.data));
    records.forEach((r, k) =>
      rows.push({ birim: unitId, varlik: r.entity, id: r.id, sifreli: texts[k]!, anahtar_surumu: entry.anahtar_surumu, silindi: false }),
    );
    await sendRows(client, rows);
    for (const row of rows) mine.add(syncKey(unitId, row.varlik, row.id));
    count += rows.length;
  }
  return count;
}

/**
 * `now`: the clock of `son_esitleme`. Fails with "Önce kimlik hazırlanmalı."
 * without an identity, and with the first failure of any step.
 */
export async function runSyncPass(
  client: BackendClient,
  state: AppState,
  durum: SyncState,
  app: AppContext,
  newId: NewId,
  now: () => Date = () => new Date(),
): Promise<PassResult> {
  const kimlik = durum.kimlik;
  if (!kimlik) throw new Error(identityNeededText);
  signedInUser(client);

  // Work on copies of the unit entries and of what was last sent: the stored
  // sync state changes only when the pass returns.
  const units = new Map(Object.entries(durum.birimler).map(([unitId, entry]) => [unitId, { ...entry }]));
  const sent = new Map(Object.entries(durum.gonderilen));

  // The units the user is a member of, and those they have lost (removed, or
  // the unit deleted).
  const { memberOf, lost } = await readMemberships(client, units, kimlik.ozel);

  // Hand the unit key to members who joined the units the user owns.
  for (const [unitId, entry] of units) {
    if (entry.rol === 'sahip') await handOutKey(client, unitId, entry);
  }

  // Give every profile a UUID, the id its unit takes.
  const owners = state.portfolio.owners ?? [];
  const next = uuidOwners(state, newId, defaultProfileName, owners.length === 0 && hasRecordsBesidesOwners(state));

  // Make a unit for every profile that has none.
  const unclaimed = (next.portfolio.owners ?? []).map((owner) => owner.id).filter((id) => !units.has(id) && !lost.has(id));
  for (const [unitId, entry] of (await claimUnits(client, unclaimed, kimlik, memberOf)).claimed) units.set(unitId, entry);

  // The local records by sync key (unit, entity, id); a record placed by default stays in
  // the unit it was sent under while that unit is still readable.
  const defaultUnit = (next.portfolio.owners ?? []).find((owner) => units.get(owner.id)?.rol === 'sahip')?.id;
  const sentUnit = new Map<string, string>();
  for (const key of sent.keys()) {
    const parts = splitSyncKey(key);
    if (!parts || !units.has(parts.unit)) continue;
    const entityAndId = `${parts.entity}|${parts.id}`;
    if (!sentUnit.has(entityAndId)) sentUnit.set(entityAndId, parts.unit);
  }
  const local = new Map<string, Local>();
  for (const { record, unit, guessed } of placeRecords(next, app, defaultUnit)) {
    const placed = (guessed && sentUnit.get(`${record.entity}|${record.id}`)) || unit;
    local.set(syncKey(placed, record.entity, record.id), { record, unit: placed });
  }

  // The records changed locally since they were last sent or received.
  const changed = new Set<string>();
  for (const [key, { record }] of local) if (recordText(record) !== sent.get(key)) changed.add(key);
  for (const key of sent.keys()) if (!local.has(key)) changed.add(key);

  // Pull what other devices wrote, unit by unit.
  let alinan = 0;
  const mine = new Set(durum.yazdigim ?? []);
  const replaced = new Set<string>();
  for (const [unitId, entry] of units) alinan += await pullUnit(client, unitId, entry, local, sent, changed, mine, replaced);

  // The records of lost units leave the device.
  for (const [key, { unit }] of local) {
    if (lost.has(unit)) {
      local.delete(key);
      alinan++;
    }
  }
  for (const key of sent.keys()) if (lost.has(splitSyncKey(key)?.unit ?? '')) sent.delete(key);

  // Push the local changes, sealed with each unit's key.
  const gonderilen = await push(client, units, local, sent, changed, mine);

  // What was last sent or received is now what the device holds.
  const nextSent = Object.fromEntries(
    [...local].filter(([, { unit }]) => units.has(unit)).map(([key, { record }]) => [key, recordText(record)]),
  );

  // The state itself when nothing came in and no profile changed.
  const data = alinan > 0 || next !== state ? stateFromRecords([...local.values()].map((held) => held.record)) : state;
  return {
    data,
    durum: {
      ...durum,
      birimler: Object.fromEntries(units),
      gonderilen: nextSent,
      son_esitleme: now().toISOString(),
      yazdigim: [...mine].filter((key) => units.has(splitSyncKey(key)?.unit ?? '')),
    },
    gonderilen,
    alinan,
    degisen: replaced.size,
  };
}
