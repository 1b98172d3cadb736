// The page's store over the host's record vault. It keeps the records it last
// read or wrote (the cache), sends a save as one records_write holding only
// what changed, runs every job that can change the vault through one serial
// queue, and keeps this device's local values as "yerel" records.

import type { RecordData } from '../engine';
import { canonicalJson } from './canonical-json';
import { invoke } from './host-invoke';
import { createSerialQueue } from './serial-queue';
import { localEntity, readStoredRecords, recordsFromState, type StoredRecord } from '../state/state-records';
import type { AppState, HeldRecord, LocalValuesWritten, RecordsAsStored, Store } from '../state/store';
import { diffRecords, listedRecord, recordKey, sameData } from './record-diff';
import { originOfRead, RecordOrigin } from './record-origin';
import { toVaultError, type VaultError } from './vault-error';
import { callVaultWith, openVault, takeOpeningAhead, type HostCall, type ListedRow, type OpenedVault } from './vault-opening';

export type { HostCall } from './vault-opening';

/** The vault store's kind; screens that offer file operations test for it. */
export const vaultKind = 'kasa';

export interface VaultBridge extends Store {
  readonly kind: typeof vaultKind;
}

/** A backup of the vault's backup folder, as backup_list names it. */
export interface ListedBackup {
  path: string;
  name: string;
  /** When it was written: a UTC time stamp. */
  createdAt: string;
}

/** What a salvage or a backup holds: its records (local values left out) and when one was last written. */
export interface RecordTally {
  records: number;
  /** A UTC time stamp, or null when it holds no record. */
  newest: string | null;
}

/** One backup as the restore screen names it. */
export interface BackupSummary extends RecordTally {
  createdAt: string;
}

interface ListedBackupRow {
  path: string;
  name: string;
  created_at: string;
}

/** The vault store together with the one-shot vault calls that share its cache and queue. */
export interface Vault {
  store: VaultBridge;
  revealRecoveryKey(): Promise<string>;
  confirmRecoverySaved(): Promise<void>;
  openWithRecoveryKey(key: string): Promise<AppState>;
  saveTemplateFile(path: string, text: string): Promise<void>;
  exportBackup(path: string): Promise<void>;
  /** Why the last automatic backup failed, or null while they are written. */
  autoBackupFailure(): Promise<VaultError | null>;
  /** The backups of the vault's own backup folder, newest first. */
  listBackups(): Promise<ListedBackup[]>;
  /** The time and the records of one backup, checked as a restore checks it. */
  backupSummary(path: string): Promise<BackupSummary>;
  /** What the vault's database file still holds when it does not open; nothing changes. */
  salvageVault(): Promise<RecordTally>;
  /**
   * Restores a backup; with `salvage`, what the vault's damaged file still
   * holds is taken into the backup's records, the newer of each.
   */
  restoreBackup(path: string, key?: string | null, salvage?: boolean): Promise<AppState>;
  wipeVault(backups: boolean): Promise<void>;
  pickBackupFile(): Promise<string | null>;
  /**
   * Stores, as the local value `key`, what `value` makes of the version of
   * the records the vault holds (records_version), when those records are
   * `state`'s: not when a save of another state is still to come, nor after
   * one failed. A value the vault holds already is not written again.
   * Resolves to whether the vault holds it.
   */
  keepForRecords(key: string, state: AppState, value: (version: string) => unknown): Promise<boolean>;
}

const hostReasons: Record<string, string> = {
  key: 'kayıt anahtarı geçersiz',
  not_text: 'kayıt verisi metin değil',
  not_json: 'kayıt verisi JSON değil',
};

const unreadableRow = (row: ListedRow): HeldRecord => ({
  entity: row.entity,
  id: row.id,
  reason: hostReasons[row.unreadable ?? ''] ?? 'okunamayan kayıt',
});

// The record a local value is stored as.
function localRecord(key: string, value: unknown): StoredRecord {
  return { entity: localEntity, id: key, data: canonicalJson({ v: value === undefined ? null : value }) as RecordData };
}

// `records` with the local values of `written` in place of those they replace.
function withLocal(records: readonly StoredRecord[], written: readonly StoredRecord[]): StoredRecord[] {
  if (written.length === 0) return [...records];
  const keys = new Set(written.map((r) => r.id));
  return [...records.filter((r) => !(r.entity === localEntity && keys.has(r.id))), ...written];
}

/**
 * `drawn` resolves once the page has drawn the state it was just given: a
 * save works out what changed only then, so the new figures are on screen
 * without waiting for the comparison. Without it a save compares at once.
 */
export function createVault(
  call: HostCall,
  drawn: () => Promise<void> = () => Promise.resolve(),
  openedAhead: () => Promise<OpenedVault> | null = () => null,
): Vault {
  const enqueue = createSerialQueue();
  let cache: StoredRecord[] = [];
  // The records the state leaves out, kept in the vault exactly as stored: a
  // save of the state never writes or deletes them, one given a pass's list
  // writes what that list changed. `unreadable`: rows the host could not read
  // at all, of which only the key is known; nothing but a pass's record of
  // the same key is ever written over them.
  let held: HeldRecord[] = [];
  let unreadable: HeldRecord[] = [];
  // The records the vault holds for the state, and what this version wrote
  // for them: a save stores the state's records over them.
  let origin: RecordsAsStored = RecordOrigin.none;
  // The state whose records the vault holds as far as this page knows (the
  // last one loaded, or saved), and their version when it is known.
  let shown: AppState | null = null;
  let version: string | null = null;
  const callVault = <T>(cmd: string, args?: Record<string, unknown>) => callVaultWith<T>(call, cmd, args);

  // Runs inside a queued job, never queued itself.
  async function reloadRecords(): Promise<AppState> {
    return readListing(await callVault<ListedRow[]>('records_list'), null);
  }

  function readListing(listed: ListedRow[], listedVersion: string | null): AppState {
    const rows: HeldRecord[] = [];
    const records: StoredRecord[] = [];
    for (const row of listed) {
      if (row.unreadable !== undefined || row.data === undefined) rows.push(unreadableRow(row));
      else records.push(listedRecord(row as StoredRecord));
    }
    cache = records;
    unreadable = rows;
    const read = readStoredRecords(cache);
    origin = originOfRead(cache, read);
    // Looked up only for the records left out of the state, seldom any.
    let stored: Map<string, RecordData> | undefined;
    held = read.setAside.map((r) => ({ ...r, data: (stored ??= new Map(cache.map((c) => [recordKey(c), c.data]))).get(recordKey(r))! }));
    shown = read.state;
    version = listedVersion;
    return read.state;
  }

  async function save(state: AppState, setAside?: readonly HeldRecord[], asStored?: RecordsAsStored, values: LocalValuesWritten = {}): Promise<void> {
    await drawn();
    const keep = setAside === undefined ? held : setAside.filter((r) => r.data !== undefined);
    const keptKeys = new Set(keep.map(recordKey));
    // A row the host could not read stays, unless the pass brought its record.
    const untouched = new Set(unreadable.map(recordKey).filter((key) => !keptKeys.has(key)));
    const written = recordsFromState(state);
    const fromState = (asStored ?? origin).over(written);
    // Compared as they stand: only what changed is made canonical and sent.
    const next = [
      ...(keptKeys.size === 0 ? fromState : fromState.filter((r) => !keptKeys.has(recordKey(r)))),
      ...keep.map(({ entity, id, data }) => ({ entity, id, data: data! })),
    ];
    const { upserts, deletes } = diffRecords(cache, next, untouched);
    const local = Object.entries(values).map(([key, value]) => localRecord(key, value));
    if (upserts.length > 0 || deletes.length > 0 || local.length > 0) {
      shown = null;
      await callVault('records_write', { upserts: [...upserts, ...local], deletes });
      version = null;
      const written = untouched.size === 0 ? next : next.filter((r) => !untouched.has(recordKey(r)));
      cache = [...written, ...withLocal(cache.filter((r) => r.entity === localEntity), local)];
    }
    held = [...keep];
    unreadable = unreadable.filter((r) => untouched.has(recordKey(r)));
    origin = RecordOrigin.saved(fromState, written);
    shown = state;
  }

  async function readLocal(key: string): Promise<unknown> {
    const record = cache.find((r) => r.entity === localEntity && r.id === key);
    // A copy: the caller may change what it gets, the cache must not change.
    return structuredClone(record?.data['v'] ?? null);
  }

  async function writeLocal(key: string, value: unknown): Promise<void> {
    const record = localRecord(key, value);
    await callVault('records_write', { upserts: [record], deletes: [] });
    cache = withLocal(cache, [record]);
  }

  const store: VaultBridge = {
    kind: vaultKind,
    load: () =>
      enqueue(async () => {
        const opened = await (openedAhead() ?? openVault(call));
        return readListing(opened.rows, opened.version);
      }),
    save: (state, setAside, asStored, values) => enqueue(() => save(state, setAside, asStored, values)),
    setAside: () => [...unreadable, ...held],
    asStored: () => origin,
    yerel: {
      oku: (key) => enqueue(() => readLocal(key)),
      yaz: (key, value) => enqueue(() => writeLocal(key, value)),
    },
  };

  return {
    store,
    revealRecoveryKey: () => callVault<string>('recovery_reveal'),
    confirmRecoverySaved: () => callVault<void>('recovery_confirm_saved'),
    openWithRecoveryKey: (key) =>
      enqueue(async () => {
        await callVault('recovery_open', { recoveryKey: key });
        return reloadRecords();
      }),
    saveTemplateFile: (path, text) => callVault<void>('sablon_kaydet', { path, metin: text }),
    exportBackup: (path) => callVault<void>('backup_export', { path }),
    autoBackupFailure: async () => {
      const failure = await callVault<unknown>('backup_auto_status');
      return failure === null ? null : toVaultError(failure);
    },
    listBackups: async () =>
      (await callVault<ListedBackupRow[]>('backup_list')).map((b) => ({ path: b.path, name: b.name, createdAt: b.created_at })),
    backupSummary: async (path) => {
      const summary = await callVault<RecordTally & { created_at: string }>('backup_summary', { path });
      return { createdAt: summary.created_at, records: summary.records, newest: summary.newest };
    },
    salvageVault: () => callVault<RecordTally>('vault_salvage'),
    restoreBackup: (path, key, salvage) =>
      enqueue(async () => {
        await callVault('backup_restore', { path, recoveryKey: key ?? null, ...(salvage === true ? { salvage } : {}) });
        return reloadRecords();
      }),
    wipeVault: (backups) =>
      enqueue(async () => {
        await callVault('vault_wipe', { backups });
        cache = [];
        held = [];
        unreadable = [];
        origin = RecordOrigin.none;
        shown = null;
        version = null;
      }),
    // Not a vault command: a failure of the dialog itself comes through as it is.
    pickBackupFile: async () => {
      const chosen = await call('plugin:dialog|open', {
        options: {
          title: 'Pelko yedeğini seç',
          multiple: false,
          directory: false,
          filters: [{ name: 'Pelko yedeği', extensions: ['tmb'] }],
        },
      });
      return typeof chosen === 'string' ? chosen : null;
    },
    keepForRecords: (key, state, value) =>
      enqueue(async () => {
        if (state !== shown) return false;
        version ??= await callVault<string>('records_version');
        const next = value(version);
        const stored = cache.find((r) => r.entity === localEntity && r.id === key);
        if (stored === undefined || !sameData(stored.data, { v: next } as RecordData)) await writeLocal(key, next);
        return true;
      }),
  };
}

// The page has one vault: one cache and one queue, whoever calls. Its saves
// wait for what the page that made its store hands in as `drawn`; only that
// store saves.
let pageVault: Vault | null = null;
let pageDrawn: () => Promise<void> = () => Promise.resolve();

function page(): Vault {
  pageVault ??= createVault(invoke, () => pageDrawn(), takeOpeningAhead);
  return pageVault;
}

/** The page's vault store; `drawn` resolves once the page has drawn the state it was just given. */
export function createVaultBridge(drawn: () => Promise<void>): VaultBridge {
  pageDrawn = drawn;
  return page().store;
}
/** A host command by name; any failure comes back as a VaultError. */
export const callVault = <T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> =>
  callVaultWith<T>(invoke, cmd, args);
export const revealRecoveryKey = (): Promise<string> => page().revealRecoveryKey();
export const confirmRecoverySaved = (): Promise<void> => page().confirmRecoverySaved();
export const openWithRecoveryKey = (key: string): Promise<AppState> => page().openWithRecoveryKey(key);
export const saveTemplateFile = (path: string, text: string): Promise<void> => page().saveTemplateFile(path, text);
export const exportBackup = (path: string): Promise<void> => page().exportBackup(path);
export const autoBackupFailure = (): Promise<VaultError | null> => page().autoBackupFailure();
export const listBackups = (): Promise<ListedBackup[]> => page().listBackups();
export const backupSummary = (path: string): Promise<BackupSummary> => page().backupSummary(path);
export const salvageVault = (): Promise<RecordTally> => page().salvageVault();
export const restoreBackup = (path: string, key?: string | null, salvage?: boolean): Promise<AppState> =>
  page().restoreBackup(path, key, salvage);
export const wipeVault = (backups: boolean): Promise<void> => page().wipeVault(backups);
export const pickBackupFile = (): Promise<string | null> => page().pickBackupFile();
export const keepForRecords = (key: string, state: AppState, value: (version: string) => unknown): Promise<boolean> =>
  page().keepForRecords(key, state, value);
