// One sync pass: the local records and the backend's encrypted rows of every
// unit this device can read are brought together, and the next application
// state and sync state come out.
//
// The pass works on copies and raises on any failure, so that nothing of a
// broken pass reaches the state; the next pass starts from the old one. Only
// what the backend took before the failure is told (`onBrokenOff`): sent
// again by the next pass, it would replace what other devices wrote on top
// of it meanwhile.

import { recordEntities, type AppContext, type RecordData } from '../engine';
import { readStoredRecords } from '../state/state-records';
import type { AppState, HeldRecord, RecordsAsStored } from '../state/store';
import type { StoredRecord } from '../state/state-records';
import { recordKey } from '../storage/record-diff';
import { originOfRead, RecordOrigin } from '../storage/record-origin';
import { storableRecord } from '../storage/storable-record';
import type { BackendClient } from './backend/backend-client';
import { signedInUser } from './backend/rows';
import type { UnitCipher } from './crypto/record-cipher';
import { unitCipher } from './crypto/record-cipher';
import { unwrapUnitKey } from './crypto/unit-key';
import { completeKeyChange, handOutKey } from './members';
import { placeRecords, placeSetAside } from './records-by-unit';
import { recordText } from './record-text';
import { outcomeOf, sentChange, type SentChange } from './sent-changes';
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
  sent: number;
  /** Records received, or deleted because of the backend. */
  received: number;
  /** Changes of this device's that a version from another device replaced (the last writer wins). */
  overwritten: number;
  /**
   * The records this version does not read, with their data as they came:
   * those it held before, as changed or deleted by other devices, and those
   * that came in this pass. They are stored as they are, beside `data`.
   */
  setAside: HeldRecord[];
  /** How the records of `data` are stored: as they came, where unchanged. */
  asStored: RecordsAsStored;
  /**
   * The sync state before the pass with what it sent noted, to be stored
   * when `data` is dropped (a change of the user's came meanwhile, or the
   * vault did not take it): what it sent is on the backend, and the next
   * pass, which pulls again what this one received, must not take it for a
   * change still to send, nor send it again over what other devices wrote
   * on top of it since.
   */
  sentOnly: SyncState;
}

export interface PassOptions {
  /** The records the store holds but the state leaves out (set aside). */
  setAside?: readonly HeldRecord[];
  /**
   * How the store holds the state's records. A record is a change of this
   * computer's only when what it stores differs from what was last sent or
   * received: what this version merely reads otherwise (a member of a newer
   * version's, a value in another form) is none.
   */
  asStored?: RecordsAsStored;
  /**
   * Told, when the pass fails after the backend took some of what it sent,
   * the sync state before the pass with what the backend took noted as sent
   * (as in `sentOnly`): for the caller to store, so that the next pass does
   * not send it again over what other devices write on top of it meanwhile.
   */
  onBrokenOff?: (sentOnly: SyncState) => void;
  /** The clock of `son_esitleme`. */
  now?: () => Date;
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
 * What the pass knows of this device's changes: the ones it sent (kept
 * across passes until a version from elsewhere settles them) and, as the
 * pull meets them, the keys of those another device's version replaced.
 */
interface Changes {
  sent: Map<string, SentChange>;
  replaced: Set<string>;
}

/**
 * Notes in `changes` what the version `after` (null: a deletion) changed of
 * the version last sent or received, `before` (its text), once the backend
 * took it.
 */
function noteSent(changes: Map<string, SentChange>, key: string, before: string | undefined, after: RecordData | null): void {
  const change = sentChange(before === undefined ? undefined : (JSON.parse(before) as RecordData), after, changes.get(key));
  if (change) changes.set(key, change);
  else changes.delete(key);
}

/**
 * The pull of one unit: its rows newer than the last pulled, applied to the
 * local records. Each row settles what this device sent of its record (see
 * sent-changes.ts); a change made here that the role may not send is
 * replaced by any other version.
 */
async function pullUnit(
  client: BackendClient,
  unitId: string,
  entry: UnitEntry,
  local: Map<string, Local>,
  sent: Map<string, string>,
  changed: ReadonlySet<string>,
  changes: Changes,
): Promise<number> {
  let received = 0;
  const settle = (key: string, incoming: RecordData | null, own: boolean) => {
    // Taken although changed here: the role may not write it.
    if (changed.has(key)) {
      if (!own) changes.replaced.add(key);
      return;
    }
    const change = changes.sent.get(key);
    if (!change) return;
    const outcome = outcomeOf(change, incoming, own);
    if (outcome === 'own') changes.sent.set(key, { ...change, geri_geldi: true });
    else changes.sent.delete(key);
    if (outcome === 'replaced') changes.replaced.add(key);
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
      if (row.silindi) {
        const held = local.delete(key);
        if (held) received++;
        sent.delete(key);
        settle(key, null, !held);
        continue;
      }
      const data = opened.get(row);
      // A record the vault would refuse stays on the backend only: taken in,
      // it would fail the save of everything else this pass brings.
      if (!storableRecord(row.varlik, row.id, data)) continue;
      const record: StoredRecord = { entity: row.varlik, id: row.id, data };
      const text = recordText(record);
      sent.set(key, text);
      const held = local.get(key);
      const own = held !== undefined && recordText(held.record) === text;
      settle(key, data, own);
      if (own) continue;
      local.set(key, { record, unit: unitId });
      received++;
    }
  };
  entry.son_surum = await readRecordPages(client, unitId, entry.son_surum, apply);
  return received;
}

// The entities the backend keeps. It refuses a call that holds a record of
// any other (one a newer version made), and with it every later pass: such a
// record stays on this device only.
const syncedEntities = new Set<string>([...recordEntities, 'payments', 'labels']);

/**
 * The changed records and the deletions the role may write, sealed and sent
 * unit by unit; what each changed of the version last sent or received is
 * kept in `changes`. Yields the text of each record sent by its sync key,
 * null for a deletion.
 */
async function push(
  client: BackendClient,
  units: ReadonlyMap<string, UnitEntry>,
  local: ReadonlyMap<string, Local>,
  sent: ReadonlyMap<string, string>,
  changed: ReadonlySet<string>,
  changes: Map<string, SentChange>,
  pushed: Map<string, string | null>,
): Promise<void> {
  // Every deletion sent is of a record that left `local`, which holds every
  // record the device keeps, those set aside included: only a deletion made
  // here, or one of a unit lost, is ever sent.
  const byUnit = new Map<string, { records: StoredRecord[]; tombstones: { entity: string; id: string }[] }>();
  const forUnit = (unitId: string) => {
    let list = byUnit.get(unitId);
    if (!list) byUnit.set(unitId, (list = { records: [], tombstones: [] }));
    return list;
  };
  for (const [key, { record, unit }] of local) {
    const entry = units.get(unit);
    if (!entry || !roleMayWrite(entry.rol, record.entity) || !changed.has(key) || !syncedEntities.has(record.entity)) continue;
    // A payment is sent once and never again.
    if (record.entity === 'payments' && sent.has(key)) continue;
    forUnit(unit).records.push(record);
  }
  for (const key of sent.keys()) {
    if (local.has(key) || !changed.has(key)) continue;
    const parts = splitSyncKey(key);
    const entry = parts && units.get(parts.unit);
    if (!parts || !entry || parts.entity === 'payments' || !roleMayWrite(entry.rol, parts.entity) || !syncedEntities.has(parts.entity)) continue;
    forUnit(parts.unit).tombstones.push(parts);
  }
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
    // What each row sends, in the rows' order; noted once the backend took it.
    const sending = [...tombstones.map(({ entity, id }) => ({ entity, id, data: null })), ...records];
    let noted = 0;
    await sendRows(client, rows, (taken) => {
      for (; noted < taken; noted++) {
        const { entity, id, data } = sending[noted]!;
        const key = syncKey(unitId, entity, id);
        pushed.set(key, data === null ? null : recordText({ entity, id, data }));
        noteSent(changes, key, sent.get(key), data);
      }
    });
  }
}

function sentOnly(durum: SyncState, pushed: ReadonlyMap<string, string | null>, changes: ReadonlyMap<string, SentChange>): SyncState {
  if (pushed.size === 0) return durum;
  const gonderilen = { ...durum.gonderilen };
  const degisikliklerim = { ...durum.degisikliklerim };
  for (const [key, text] of pushed) {
    if (text === null) delete gonderilen[key];
    else gonderilen[key] = text;
    const change = changes.get(key);
    if (change) degisikliklerim[key] = change;
    else delete degisikliklerim[key];
  }
  return { ...durum, gonderilen, degisikliklerim };
}

/**
 * Fails with "Önce kimlik hazırlanmalı." without an identity, and with the
 * first failure of any step.
 */
export async function runSyncPass(
  client: BackendClient,
  state: AppState,
  durum: SyncState,
  app: AppContext,
  newId: NewId,
  { setAside = [], asStored = RecordOrigin.none, onBrokenOff, now = () => new Date() }: PassOptions = {},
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

  // Give every profile a UUID, the id its unit takes; its record moves to
  // the new id as it is stored.
  const owners = state.portfolio.owners ?? [];
  const uuids = uuidOwners(state, newId, defaultProfileName, owners.length === 0 && hasRecordsBesidesOwners(state));
  const next = uuids.data;
  const storedAs = asStored.moved('owners', uuids.renamed);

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
  // The records set aside stand for themselves, as they came, in the unit
  // they were last sent or received under; of a row the host could not read
  // only the key is known, and what was sent of it stays as it was.
  const held = setAside.filter((record): record is HeldRecord & StoredRecord => record.data !== undefined);
  const heldKeys = new Set(held.map((record) => `${record.entity}|${record.id}`));
  const unread = new Set(setAside.filter((record) => record.data === undefined).map((record) => `${record.entity}|${record.id}`));
  const local = new Map<string, Local>();
  const placedRecords = placeRecords(next, app, defaultUnit);
  const stored = storedAs.over(placedRecords.map((placed) => placed.record));
  placedRecords.forEach(({ record: { entity, id }, unit, guessed }, k) => {
    if (heldKeys.has(`${entity}|${id}`)) return;
    const placed = (guessed && sentUnit.get(`${entity}|${id}`)) || unit;
    local.set(syncKey(placed, entity, id), { record: stored[k]!, unit: placed });
  });
  for (const { record: { entity, id, data }, unit } of placeSetAside(next, app, held, defaultUnit)) {
    const placed = sentUnit.get(`${entity}|${id}`) ?? unit;
    local.set(syncKey(placed, entity, id), { record: { entity, id, data }, unit: placed });
  }
  const unreadSent = (key: string) => {
    const parts = splitSyncKey(key);
    return parts !== null && unread.has(`${parts.entity}|${parts.id}`);
  };

  // The records changed locally since they were last sent or received.
  const changed = new Set<string>();
  for (const [key, { record }] of local) if (recordText(record) !== sent.get(key)) changed.add(key);
  for (const key of sent.keys()) if (!local.has(key) && !unreadSent(key)) changed.add(key);

  // Pull what other devices wrote, unit by unit.
  let received = 0;
  const changes: Changes = { sent: new Map(Object.entries(durum.degisikliklerim ?? {})), replaced: new Set() };
  for (const [unitId, entry] of units) received += await pullUnit(client, unitId, entry, local, sent, changed, changes);

  // The records of lost units leave the device.
  for (const [key, { unit }] of local) {
    if (lost.has(unit)) {
      local.delete(key);
      received++;
    }
  }
  for (const key of sent.keys()) if (lost.has(splitSyncKey(key)?.unit ?? '')) sent.delete(key);

  // Push the local changes, sealed with each unit's key. What the backend
  // took is on it, whatever fails after.
  const pushed = new Map<string, string | null>();
  try {
    await push(client, units, local, sent, changed, changes.sent, pushed);
  } catch (failure) {
    if (pushed.size > 0) onBrokenOff?.(sentOnly(durum, pushed, changes.sent));
    throw failure;
  }

  // What was last sent or received is now what the device holds; of a row
  // the host could not read, what was last sent or received of it.
  const nextSent = Object.fromEntries([
    ...[...sent].filter(([key]) => !local.has(key) && unreadSent(key)),
    ...[...local].filter(([, { unit }]) => units.has(unit)).map(([key, { record }]) => [key, recordText(record)]),
  ]);

  // The state itself when nothing came in and no profile changed. Read as a
  // load reads the vault: what this version does not read is set aside, kept
  // as it came, and the rest is read.
  let data = state;
  let setAsideNow: HeldRecord[] = held;
  let asStoredNow = asStored;
  if (received > 0 || next !== state) {
    const records = [...local.values()].map((entry) => entry.record);
    const read = readStoredRecords(records);
    const byKey = new Map(records.map((record) => [recordKey(record), record.data]));
    data = read.state;
    setAsideNow = read.setAside.map((record) => ({ ...record, data: byKey.get(recordKey(record))! }));
    asStoredNow = originOfRead(records, read);
  }
  return {
    data,
    durum: {
      ...durum,
      birimler: Object.fromEntries(units),
      gonderilen: nextSent,
      son_esitleme: now().toISOString(),
      degisikliklerim: Object.fromEntries([...changes.sent].filter(([key]) => units.has(splitSyncKey(key)?.unit ?? ''))),
    },
    sent: pushed.size,
    sentOnly: sentOnly(durum, pushed, changes.sent),
    received,
    overwritten: changes.replaced.size,
    setAside: setAsideNow,
    asStored: asStoredNow,
  };
}
