// One sync pass: the local records and the backend's encrypted rows of every
// unit this device can read are brought together, and the next application
// state and sync state come out.
//
// Every record the device keeps was made from a version of the backend's (the
// one last sent or received: its text in `gonderilen`, its number in
// `surumler`). The pull takes each newer version into the records not
// changed here, and merges it member by member into those changed here
// (record-merge.ts); the push sends each change with the version it was made
// from, which the backend stores only while that is still the record's
// version: a refusal means another device wrote it meanwhile, and is followed
// by a pull and another push. So no device's write replaces another's
// unseen, and a version that already holds this device's change (its own,
// whose answer was lost) settles that change as sent.
//
// The pass works on copies and raises on any failure, so that nothing of a
// broken pass reaches the state; the next pass starts from the old one. Only
// what the backend took before the failure is told (`onBrokenOff`), so that
// the next pass does not send it again.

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
import { describedItem, placeRecords, placeSetAside } from './records-by-unit';
import { mergeVersions } from './record-merge';
import { recordText } from '../storage/canonical-record-text';
import { sentChange, settledBy, type SentChange } from './sent-changes';
import { deletedOverEditNotice, settledNotices, trashedOverEditNotice } from './sync-notices';
import { isRole, roleMayWrite, type Role } from './roles';
import type { SyncState, UnitEntry } from './sync-state';
import { identityNeededText, splitSyncKey, syncKey } from './sync-state';
import { inChunks } from './in-chunks';
import {
  claimUnits,
  isVersionConflict,
  ownMemberships,
  readRecordPages,
  readRecordVersions,
  sendRows,
  type RecordRow,
  type StoredRow,
} from './units';
import { hasRecordsBesidesOwners, uuidOwners, type NewId } from './uuid-owners';

export interface PassResult {
  data: AppState;
  durum: SyncState;
  /** Rows sent, tombstones included. */
  sent: number;
  /** Records received, or deleted because of the backend. */
  received: number;
  /**
   * What versions from other devices did to this device's changes, for the
   * user: a member given another value, a deletion over an edit, an edit
   * taken to the trash, a deletion undone. Each once.
   */
  notices: string[];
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
   * vault did not take it): what it sent of the state before the pass is on
   * the backend, and the next pass must not take it for a change still to
   * send. What it merged with versions of other devices' is not noted: the
   * state kept does not hold those versions, and the next pass, which pulls
   * them again, merges them into it.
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
 * What a pass works on: copies of what the stored sync state holds, changed
 * as rows come in and go out, and what it has to tell.
 */
interface Work {
  units: Map<string, UnitEntry>;
  /** Every record the device keeps, by sync key. */
  local: Map<string, Local>;
  /** Sync key → the text of the version last sent or received: what the local record was made from. */
  sent: Map<string, string>;
  /** Sync key → that version's number on the backend; tombstones' too. */
  versions: Map<string, number>;
  /** This device's changes sent and not yet settled by a version from elsewhere. */
  changes: Map<string, SentChange>;
  /** Keys of records set aside that the host could not read: never changed here. */
  unreadSent: (key: string) => boolean;
  /** The items this device has a change of, sent or not, when the pass began. */
  editedItems: Set<string>;
  notices: Set<string>;
}

const parsed = (text: string | undefined): RecordData | undefined => (text === undefined ? undefined : (JSON.parse(text) as RecordData));

/** The name the user knows an item by: its label's, or its profile's. */
function itemName(w: Work, entity: string, id: string, data: RecordData | null): string {
  const named = (record: RecordData | null | undefined) => (typeof record?.name === 'string' && record.name !== '' ? record.name : null);
  if (entity === 'owners') return named(data) ?? 'Bir profil';
  const item = describedItem({ entity, id, ...(data ? { data } : {}) });
  if (item !== null) {
    for (const { record } of w.local.values()) if (record.entity === 'labels' && record.id === item) return named(record.data) ?? item;
    return item;
  }
  return entity === 'fx_rates' ? 'Döviz kuru' : entity === 'holidays' ? 'Tatil günü' : 'Bir kayıt';
}

/** Whether a record is changed here: it differs from the version it was made from, or was deleted here. */
function isChanged(w: Work, key: string): boolean {
  const held = w.local.get(key);
  return held ? recordText(held.record) !== w.sent.get(key) : w.sent.has(key) && !w.unreadSent(key);
}

/** The records changed here, each as its text (null: deleted here). */
function changedRecords(w: Work): Map<string, string | null> {
  const changed = new Map<string, string | null>();
  for (const [key, { record }] of w.local) if (isChanged(w, key)) changed.set(key, recordText(record));
  for (const key of w.sent.keys()) if (!w.local.has(key) && isChanged(w, key)) changed.set(key, null);
  return changed;
}

/**
 * A version from another device settles what this device sent of the record
 * (see sent-changes.ts); the user hears of what it undid. Its own version
 * coming back settles nothing.
 */
function settleSent(w: Work, key: string, row: StoredRow, theirs: RecordData | null, theirsText: string | undefined): void {
  const change = w.changes.get(key);
  if (!change) return;
  const own = change.surum !== undefined ? row.surum <= change.surum : theirsText === w.sent.get(key);
  if (own) return;
  w.changes.delete(key);
  const shown = w.local.get(key)?.record.data ?? null;
  const settled = row.varlik === 'payments' ? null : settledBy(change, theirs, shown);
  if (!settled) return;
  for (const text of settledNotices(itemName(w, row.varlik, row.id, shown ?? theirs), settled, theirs)) w.notices.add(text);
}

/**
 * One version that came in. A record not changed here, or one the role may
 * not write, takes it; one changed here is merged with it from the version
 * both were made from (record-merge.ts) and stays a change to send. Yields
 * whether the local record changed.
 */
function takeVersion(w: Work, unitId: string, entry: UnitEntry, row: StoredRow, theirs: RecordData | null): boolean {
  const key = syncKey(unitId, row.varlik, row.id);
  const record = (data: RecordData): StoredRecord => ({ entity: row.varlik, id: row.id, data });
  const theirsText = theirs === null ? undefined : recordText(record(theirs));
  settleSent(w, key, row, theirs, theirsText);

  const held = w.local.get(key);
  const ours = held?.record.data ?? null;
  const base = parsed(w.sent.get(key));
  let next = theirs;
  if (isChanged(w, key) && roleMayWrite(entry.rol, row.varlik)) {
    next = mergeVersions(base, ours, theirs);
    if (theirs === null && ours !== null) w.notices.add(deletedOverEditNotice(itemName(w, row.varlik, row.id, ours)));
  }
  // The item went to the trash on the other device with an edit of this one's in it.
  const trashed = row.varlik === 'labels' && ours !== null && ours.silindi === undefined && theirs?.silindi !== undefined;
  if (trashed && w.editedItems.has(row.id)) w.notices.add(trashedOverEditNotice(itemName(w, row.varlik, row.id, ours)));

  if (theirsText === undefined) w.sent.delete(key);
  else w.sent.set(key, theirsText);
  w.versions.set(key, row.surum);
  const nextText = next === null ? undefined : recordText(record(next));
  if (nextText === (held ? recordText(held.record) : undefined)) return false;
  if (next === null) w.local.delete(key);
  else w.local.set(key, { record: record(next), unit: unitId });
  return true;
}

/**
 * The pull of one unit: its rows newer than the last pulled, taken into the
 * local records. A row this version cannot open or keep is skipped; its
 * version is noted, so that a change made here is still sent over it.
 */
async function pullUnit(client: BackendClient, w: Work, unitId: string, entry: UnitEntry): Promise<number> {
  let received = 0;
  let cipher: Promise<UnitCipher> | undefined;
  const apply = async (rows: StoredRow[]) => {
    const open = rows.filter((row) => !row.silindi && row.anahtar_surumu === entry.anahtar_surumu);
    if (open.length > 0) cipher ??= unitCipher(entry.anahtar);
    const data = await inChunks(open, async (row) => (await cipher!).decrypt(unitId, row.varlik, row.id, row.sifreli));
    const opened = new Map(open.map((row, k) => [row, data[k]]));
    for (const row of rows) {
      const theirs = row.silindi ? null : opened.get(row);
      // A record the vault would refuse stays on the backend only: taken in,
      // it would fail the save of everything else this pass brings.
      if (theirs === undefined || (theirs !== null && !storableRecord(row.varlik, row.id, theirs))) {
        w.versions.set(syncKey(unitId, row.varlik, row.id), row.surum);
        continue;
      }
      if (takeVersion(w, unitId, entry, row, theirs)) received++;
    }
  };
  entry.son_surum = await readRecordPages(client, unitId, entry.son_surum, apply);
  return received;
}

// The entities the backend keeps. It refuses a call that holds a record of
// any other (one a newer version made), and with it every later pass: such a
// record stays on this device only.
const syncedEntities = new Set<string>([...recordEntities, 'payments', 'labels']);

// Pushes tried in one pass while other devices write the same records: each
// refused push is followed by a pull that merges what they wrote.
const PUSH_TRIES = 3;

/** What the backend took in this pass: by sync key, the text sent (null: a deletion) and its version. */
type Pushed = Map<string, { text: string | null; surum: number }>;

/**
 * The changed records and the deletions the role may write, sealed and sent
 * unit by unit, each made from the version last sent or received; what the
 * backend took becomes the version last sent, and what each changed of the
 * version before is kept in `changes`.
 */
async function push(client: BackendClient, w: Work, pushed: Pushed): Promise<void> {
  // Every deletion sent is of a record that left `local`, which holds every
  // record the device keeps, those set aside included: only a deletion made
  // here, or one of a unit lost, is ever sent.
  const byUnit = new Map<string, { records: StoredRecord[]; tombstones: { entity: string; id: string }[] }>();
  const forUnit = (unitId: string) => {
    let list = byUnit.get(unitId);
    if (!list) byUnit.set(unitId, (list = { records: [], tombstones: [] }));
    return list;
  };
  for (const [key, text] of changedRecords(w)) {
    const parts = splitSyncKey(key);
    const entry = parts && w.units.get(parts.unit);
    if (!parts || !entry || !roleMayWrite(entry.rol, parts.entity) || !syncedEntities.has(parts.entity)) continue;
    if (text !== null) {
      // A payment is sent once and never again.
      if (parts.entity === 'payments' && w.sent.has(key)) continue;
      forUnit(parts.unit).records.push(w.local.get(key)!.record);
    } else if (parts.entity !== 'payments') {
      forUnit(parts.unit).tombstones.push(parts);
    }
  }
  for (const [unitId, { records, tombstones }] of byUnit) {
    const entry = w.units.get(unitId)!;
    const cipher = await unitCipher(entry.anahtar);
    const made = (entity: string, id: string) => w.versions.get(syncKey(unitId, entity, id)) ?? 0;
    const rows: RecordRow[] = tombstones.map(({ entity, id }) => ({
      birim: unitId,
      varlik: entity,
      id,
      sifreli: '-',
      anahtar_surumu: entry.anahtar_surumu,
      silindi: true,
      temel_surum: made(entity, id),
    }));
    const texts = await inChunks(records, (r) => cipher.encrypt(unitId, r.entity, r.id, r.data));
    records.forEach((r, k) =>
      rows.push({
        birim: unitId,
        varlik: r.entity,
        id: r.id,
        sifreli: texts[k]!,
        anahtar_surumu: entry.anahtar_surumu,
        silindi: false,
        temel_surum: made(r.entity, r.id),
      }),
    );
    // What each row sends, in the rows' order; noted once the backend took it.
    const sending = [...tombstones.map(({ entity, id }) => ({ entity, id, data: null })), ...records];
    let noted = 0;
    await sendRows(client, rows, (taken, stored) => {
      const versions = new Map(stored.map((row) => [`${row.varlik}|${row.id}`, row.surum]));
      for (; noted < taken; noted++) {
        const { entity, id, data } = sending[noted]!;
        const key = syncKey(unitId, entity, id);
        const surum = versions.get(`${entity}|${id}`) ?? w.versions.get(key) ?? 0;
        const text = data === null ? null : recordText({ entity, id, data });
        const before = w.sent.get(key);
        const change = sentChange(parsed(before), data, w.changes.get(key));
        if (change) w.changes.set(key, { ...change, surum });
        else w.changes.delete(key);
        if (text === null) w.sent.delete(key);
        else w.sent.set(key, text);
        w.versions.set(key, surum);
        pushed.set(key, { text, surum });
      }
    });
  }
}

/**
 * The sync state before the pass with what the backend took noted as sent,
 * where the device's state before the pass held just what was sent (a record
 * merged in this pass is left to the next pass, which pulls it again and
 * merges it into the state it then holds), and with the versions the pass
 * learnt of the records as that state holds them.
 */
function sentOnly(durum: SyncState, w: Work, pushed: Pushed, before: ReadonlyMap<string, string | null>, learnt: ReadonlyMap<string, number>): SyncState {
  const plain = [...pushed].filter(([key, { text }]) => before.get(key) === text);
  if (plain.length === 0 && learnt.size === 0) return durum;
  const gonderilen = { ...durum.gonderilen };
  const surumler = { ...durum.surumler, ...Object.fromEntries(learnt) };
  const degisikliklerim = { ...durum.degisikliklerim };
  for (const [key, { text, surum }] of plain) {
    if (text === null) delete gonderilen[key];
    else gonderilen[key] = text;
    surumler[key] = surum;
    const change = w.changes.get(key);
    if (change) degisikliklerim[key] = change;
    else delete degisikliklerim[key];
  }
  return { ...durum, gonderilen, surumler, degisikliklerim };
}

/**
 * The version of every record on the backend as the device last pulled it,
 * for a sync state kept before versions were (each unit's rows up to its
 * last pulled version: those its sent texts describe).
 */
async function learntVersions(client: BackendClient, durum: SyncState, units: ReadonlyMap<string, UnitEntry>): Promise<Map<string, number>> {
  const learnt = new Map<string, number>();
  if (durum.surumler !== undefined) return learnt;
  for (const [unitId, entry] of units) {
    if (entry.son_surum === 0) continue;
    for (const [key, surum] of await readRecordVersions(client, unitId, entry.son_surum)) learnt.set(`${unitId}|${key}`, surum);
  }
  return learnt;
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

  const learnt = await learntVersions(client, durum, units);
  const changes = new Map(Object.entries(durum.degisikliklerim ?? {}));
  const w: Work = {
    units,
    local,
    sent,
    versions: new Map([...Object.entries(durum.surumler ?? {}), ...learnt]),
    changes,
    unreadSent,
    editedItems: new Set(),
    notices: new Set(),
  };
  // The records changed here since they were last sent or received, as the
  // state before the pass holds them, and the items of those and of the
  // changes sent and not yet settled.
  const before = changedRecords(w);
  for (const key of [...before.keys(), ...changes.keys()]) {
    const parts = splitSyncKey(key);
    const item = parts && describedItem({ entity: parts.entity, id: parts.id, ...(local.has(key) ? { data: local.get(key)!.record.data } : {}) });
    if (item) w.editedItems.add(item);
  }

  // Pull what other devices wrote, unit by unit.
  let received = 0;
  const pullAll = async () => {
    for (const [unitId, entry] of units) received += await pullUnit(client, w, unitId, entry);
  };
  await pullAll();

  // The records of lost units leave the device.
  for (const [key, { unit }] of local) {
    if (lost.has(unit)) {
      local.delete(key);
      received++;
    }
  }
  for (const key of [...sent.keys(), ...w.versions.keys()]) {
    if (!lost.has(splitSyncKey(key)?.unit ?? '')) continue;
    sent.delete(key);
    w.versions.delete(key);
  }

  // Push the local changes, sealed with each unit's key. A push refused
  // because another device wrote one of its records since the pull is
  // followed by a pull that merges what it wrote, and tried again. What the
  // backend took is on it, whatever fails after.
  const pushed: Pushed = new Map();
  try {
    for (let tried = 1; ; tried++) {
      try {
        await push(client, w, pushed);
        break;
      } catch (failure) {
        if (!isVersionConflict(failure) || tried >= PUSH_TRIES) throw failure;
      }
      await pullAll();
    }
  } catch (failure) {
    const taken = sentOnly(durum, w, pushed, before, learnt);
    if (taken !== durum) onBrokenOff?.(taken);
    throw failure;
  }

  // What was last sent or received is now what the device holds; of a row
  // the host could not read, what was last sent or received of it.
  const nextSent = Object.fromEntries([
    ...[...sent].filter(([key]) => !local.has(key) && unreadSent(key)),
    ...[...local].filter(([, { unit }]) => units.has(unit)).map(([key, { record }]) => [key, recordText(record)]),
  ]);
  const inUnits = (key: string) => units.has(splitSyncKey(key)?.unit ?? '');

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
      surumler: Object.fromEntries([...w.versions].filter(([key]) => inUnits(key))),
      son_esitleme: now().toISOString(),
      degisikliklerim: Object.fromEntries([...changes].filter(([key]) => inUnits(key))),
    },
    sent: pushed.size,
    sentOnly: sentOnly(durum, w, pushed, before, learnt),
    received,
    notices: [...w.notices],
    setAside: setAsideNow,
    asStored: asStoredNow,
  };
}
