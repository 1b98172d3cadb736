// Units on the backend: creating one for a profile, telling whether one
// exists, and the rows every unit's records travel in.

import type { BackendClient } from './backend/backend-client';
import { eq, minimal, readRows, selectFrom, signedInUser, where, type Row } from './backend/rows';
import { SunucuHatasi, unreadableAnswer } from './backend/sunucu-hatasi';
import type { AccountIdentity } from './crypto/identity';
import { unitCipher } from './crypto/record-cipher';
import { newUnitKey, wrapUnitKey } from './crypto/unit-key';
import { inChunks } from './in-chunks';
import type { UnitEntry } from './sync-state';

/** Rows read per page and written per call. */
export const PAGE_ROWS = 500;
export const BATCH_ROWS = 200;

/** One row of `kayitlar` as the page writes it. */
export interface RecordRow {
  birim: string;
  varlik: string;
  id: string;
  sifreli: string;
  anahtar_surumu: number;
  silindi: boolean;
  /**
   * The version of the record the row was made from, 0 for a record made
   * anew: the backend stores the row only while that is still the record's
   * version, else refuses the whole call (`isVersionConflict`).
   */
  temel_surum: number;
}

/** ... and as it reads it. */
export interface StoredRow extends Omit<RecordRow, 'birim' | 'temel_surum'> {
  surum: number;
}

/** The backend's answer to a row made from a version the record no longer has. */
export function isVersionConflict(failure: unknown): boolean {
  return failure instanceof SunucuHatasi && failure.durum === 409 && failure.kod === 'surum_cakismasi';
}

function storedRow(row: Row): StoredRow {
  const { varlik, id, sifreli, anahtar_surumu, silindi, surum } = row;
  if (
    typeof varlik !== 'string' ||
    typeof id !== 'string' ||
    typeof sifreli !== 'string' ||
    typeof anahtar_surumu !== 'number' ||
    typeof silindi !== 'boolean' ||
    typeof surum !== 'number'
  ) {
    throw unreadableAnswer();
  }
  return { varlik, id, sifreli, anahtar_surumu, silindi, surum };
}

/**
 * The unit's rows with a version above `after`, in ascending version, page by
 * page; `onPage` sees each page. Yields the highest version seen (`after`
 * when there was none).
 */
export async function readRecordPages(
  client: BackendClient,
  unitId: string,
  after: number,
  onPage: (rows: StoredRow[]) => Promise<void> | void,
): Promise<number> {
  let last = after;
  for (;;) {
    const page = (
      await readRows(
        client,
        selectFrom(
          'kayitlar',
          'varlik,id,sifreli,anahtar_surumu,silindi,surum',
          eq('birim', unitId),
          `surum=gt.${last}`,
          'order=surum.asc',
          `limit=${PAGE_ROWS}`,
        ),
      )
    ).map(storedRow);
    for (const row of page) last = Math.max(last, row.surum);
    await onPage(page);
    if (page.length < PAGE_ROWS) return last;
  }
}

/** A row as the backend answers a write: its key and the version it is stored under. */
export interface StoredVersion {
  varlik: string;
  id: string;
  surum: number;
}

function storedVersion(row: Row): StoredVersion {
  const { varlik, id, surum } = row;
  if (typeof varlik !== 'string' || typeof id !== 'string' || typeof surum !== 'number') throw unreadableAnswer();
  return { varlik, id, surum };
}

/**
 * Upserts on (unit, entity, id), at most 200 rows a call; `taken` hears,
 * after each call the backend answered, how many of the rows it has taken
 * and the versions they are stored under.
 */
export async function sendRows(
  client: BackendClient,
  rows: readonly RecordRow[],
  taken?: (count: number, stored: StoredVersion[]) => void,
): Promise<void> {
  for (let i = 0; i < rows.length; i += BATCH_ROWS) {
    const answer = await client.upsert('kayitlar', rows.slice(i, i + BATCH_ROWS), 'birim,varlik,id');
    if (!Array.isArray(answer)) throw unreadableAnswer();
    taken?.(Math.min(i + BATCH_ROWS, rows.length), (answer as Row[]).map(storedVersion));
  }
}

/**
 * The version of every row of the unit up to `upTo`, by key ("<entity>|<id>"),
 * paged in ascending version; the sealed texts are not read.
 */
export async function readRecordVersions(client: BackendClient, unitId: string, upTo: number): Promise<Map<string, number>> {
  const versions = new Map<string, number>();
  for (let last = 0; ; ) {
    const page = (
      await readRows(
        client,
        selectFrom('kayitlar', 'varlik,id,surum', eq('birim', unitId), `surum=gt.${last}`, 'order=surum.asc', `limit=${PAGE_ROWS}`),
      )
    ).map(storedVersion);
    for (const row of page) {
      last = Math.max(last, row.surum);
      if (row.surum <= upTo) versions.set(`${row.varlik}|${row.id}`, row.surum);
    }
    if (page.length < PAGE_ROWS || last >= upTo) return versions;
  }
}

type KeyAt = Pick<UnitEntry, 'anahtar' | 'anahtar_surumu'>;

// Reads and rewrites of a unit's rows tried before a rewrite gives up on
// members writing faster than it.
const REWRITE_TRIES = 3;

/**
 * Every row of the unit under the key `to`: tombstones take the new version,
 * rows of `from`'s version are opened with it and sealed with `to`, rows of
 * any other version, and tombstones already at the new one, are left as they
 * are. All rows are read before any is written, since a rewritten row comes
 * back with a higher version; each is written only over the version read, so
 * a member's write in between is never lost: the rows are then read again.
 */
export async function rewriteUnitRows(client: BackendClient, unitId: string, from: KeyAt, to: KeyAt): Promise<void> {
  const [opener, sealer] = await Promise.all([unitCipher(from.anahtar), unitCipher(to.anahtar)]);
  for (let tried = 1; ; tried++) {
    const rows: StoredRow[] = [];
    await readRecordPages(client, unitId, 0, (page) => void rows.push(...page));
    const kept = rows.filter((row) => (row.silindi ? row.anahtar_surumu < to.anahtar_surumu : row.anahtar_surumu === from.anahtar_surumu));
    const texts = await inChunks(kept, async (row) =>
      row.silindi ? '-' : sealer.encrypt(unitId, row.varlik, row.id, await opener.decrypt(unitId, row.varlik, row.id, row.sifreli)),
    );
    const rewritten = kept.map(
      (row, k): RecordRow => ({
        birim: unitId,
        varlik: row.varlik,
        id: row.id,
        sifreli: texts[k]!,
        anahtar_surumu: to.anahtar_surumu,
        silindi: row.silindi,
        temel_surum: row.surum,
      }),
    );
    try {
      await sendRows(client, rewritten);
      return;
    } catch (failure) {
      if (!isVersionConflict(failure) || tried >= REWRITE_TRIES) throw failure;
    }
  }
}

export async function unitExists(client: BackendClient, unitId: string): Promise<boolean> {
  return (await readRows(client, selectFrom('birimler', 'id', eq('id', unitId)))).length > 0;
}

async function insertOwnMembership(client: BackendClient, unitId: string, acik: string, version: number): Promise<UnitEntry> {
  const user = signedInUser(client);
  const anahtar = newUnitKey();
  await client.rest('uyelikler', {
    method: 'POST',
    body: {
      birim: unitId,
      eposta: user.eposta,
      kullanici: user.id,
      rol: 'sahip',
      sarili_anahtar: await wrapUnitKey(anahtar, acik),
      anahtar_surumu: version,
      davet_eden: user.id,
    },
    tercih: minimal,
  });
  return { anahtar, anahtar_surumu: version, rol: 'sahip', son_surum: 0 };
}

/** A new unit for a profile: the unit, then the creator's membership with a fresh key. */
export async function createUnit(client: BackendClient, ownerId: string, ownPublicKey: string): Promise<UnitEntry> {
  const user = signedInUser(client);
  await client.rest('birimler', { method: 'POST', body: { id: ownerId, olusturan: user.id }, tercih: minimal });
  return insertOwnMembership(client, ownerId, ownPublicKey, 1);
}

/**
 * Entries for the profiles that have none, without touching units that are
 * someone's already: a unit missing from the backend is created; a unit this
 * user created but holds no membership in (a pass broke off between the two
 * inserts) gets its creator membership with a new key; any other existing
 * unit is left to the memberships, and named in `othersUnits` when the user
 * holds no membership in it at all. `memberOf`: the units the user holds a
 * membership row in, with a key or not.
 */
export async function claimUnits(
  client: BackendClient,
  ownerIds: Iterable<string>,
  kimlik: AccountIdentity,
  memberOf: ReadonlySet<string>,
): Promise<{ claimed: Map<string, UnitEntry>; othersUnits: string[] }> {
  const user = signedInUser(client);
  const claimed = new Map<string, UnitEntry>();
  const othersUnits: string[] = [];
  for (const ownerId of ownerIds) {
    if (!(await unitExists(client, ownerId))) {
      claimed.set(ownerId, await createUnit(client, ownerId, kimlik.acik));
      continue;
    }
    if (memberOf.has(ownerId)) continue;
    const [own] = await readRows(
      client,
      selectFrom('birimler', 'id,anahtar_surumu', eq('id', ownerId), eq('olusturan', user.id)),
    );
    if (!own) {
      othersUnits.push(ownerId);
      continue;
    }
    const version = typeof own.anahtar_surumu === 'number' ? own.anahtar_surumu : 1;
    claimed.set(ownerId, await insertOwnMembership(client, ownerId, kimlik.acik, version));
  }
  return { claimed, othersUnits };
}

/** The user's own membership rows: unit, role, wrapped key and its version. */
export async function ownMemberships(client: BackendClient): Promise<Row[]> {
  const user = signedInUser(client);
  const rows = await readRows(client, selectFrom('uyelikler', 'birim,rol,sarili_anahtar,anahtar_surumu', eq('kullanici', user.id)));
  if (!rows.every((row) => typeof row.birim === 'string')) throw unreadableAnswer();
  return rows;
}

/** Moves the unit to a key version, when it is not there yet. */
export async function raiseUnitVersion(client: BackendClient, unitId: string, version: number): Promise<void> {
  const [row] = await readRows(client, selectFrom('birimler', 'anahtar_surumu', eq('id', unitId)));
  if (typeof row?.anahtar_surumu === 'number' && row.anahtar_surumu >= version) return;
  await client.rest(where('birimler', eq('id', unitId)), { method: 'PATCH', body: { anahtar_surumu: version }, tercih: minimal });
}
