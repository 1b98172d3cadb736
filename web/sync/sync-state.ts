// What this device knows of sync and sharing, kept in the vault as the local
// value "esitleme.durum" and never synced.

import type { AccountIdentity } from './crypto/identity';
import type { Role } from './roles';
import type { SentChange } from './sent-changes';

export interface UnitEntry {
  /** The unit key (base64url). */
  anahtar: string;
  /** Its version, from 1. */
  anahtar_surumu: number;
  /** The user's role in the unit. */
  rol: Role;
  /** The highest record version pulled so far; 0 for none. */
  son_surum: number;
}

export interface SyncState {
  acik: boolean;
  kimlik: AccountIdentity | null;
  /** Unit id → entry: the units this device can read. */
  birimler: Record<string, UnitEntry>;
  /** Sync key → the canonical JSON text of the record's data when it was last sent or received. */
  gonderilen: Record<string, string>;
  /**
   * Sync key → the backend's version (`surum`) of that record as last sent or
   * received, deleted ones too: the version a change of the record is made
   * from. Absent in a sync state kept before versions were: the next pass
   * learns them.
   */
  surumler?: Record<string, number>;
  /** When the last pass finished (UTC, milliseconds, "Z"). */
  son_esitleme: string | null;
  /**
   * Sync key → what this device changed in the version it sent of the
   * record, until a version from elsewhere settles whether another device's
   * change replaced it.
   */
  degisikliklerim?: Record<string, SentChange>;
}

export function emptySyncState(): SyncState {
  return { acik: false, kimlik: null, birimler: {}, gonderilen: {}, surumler: {}, son_esitleme: null };
}

/** "<unit>|<entity>|<record id>"; the record id may itself hold "|". */
export function syncKey(unitId: string, entity: string, recordId: string): string {
  return `${unitId}|${entity}|${recordId}`;
}

/** The unit is the text before the first "|", the entity the text up to the second, the id the rest. */
export function splitSyncKey(key: string): { unit: string; entity: string; id: string } | null {
  const first = key.indexOf('|');
  const second = first < 0 ? -1 : key.indexOf('|', first + 1);
  if (second < 0) return null;
  return { unit: key.slice(0, first), entity: key.slice(first + 1, second), id: key.slice(second + 1) };
}

/** A 8-4-4-4-12 hexadecimal UUID, any case. */
export function isUuid(text: unknown): text is string {
  return typeof text === 'string' && /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i.test(text);
}

export const identityNeededText = 'Önce kimlik hazırlanmalı.';
