// The sign-in tokens and the sync state as this device keeps them: two local
// values of the vault, never synced. What is read back is checked, since a
// damaged sync state taken as it stands would make the next pass delete or
// overwrite records; one that cannot be read counts as none.

import type { AuthTokens } from './backend/auth-tokens';
import type { AccountIdentity } from './crypto/identity';
import type { ProfileIds } from './enable-sharing';
import { isRole } from './roles';
import type { SentChange } from './sent-changes';
import { emptySyncState, type SyncState, type UnitEntry } from './sync-state';

export const tokensKey = 'esitleme.oturum';
export const syncStateKey = 'esitleme.durum';
/** The ids this computer's profiles had under accounts signed in before (see enable-sharing.ts). */
export const profileIdsKey = 'esitleme.profil_gecmisi';

type Loose = Record<string, unknown>;

const isObject = (value: unknown): value is Loose => typeof value === 'object' && value !== null && !Array.isArray(value);
const isText = (value: unknown): value is string => typeof value === 'string';
const isCount = (value: unknown): value is number => typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;

export function readTokens(value: unknown): AuthTokens | null {
  if (!isObject(value) || !isObject(value.kullanici)) return null;
  const { access_token, refresh_token, expires_at } = value;
  const { id, eposta } = value.kullanici;
  if (!isText(access_token) || !isText(refresh_token) || typeof expires_at !== 'number' || !isText(id) || !isText(eposta)) {
    return null;
  }
  return { access_token, refresh_token, expires_at, kullanici: { id, eposta } };
}

function readIdentity(value: unknown): AccountIdentity | null | undefined {
  if (value === null) return null;
  if (!isObject(value) || !isText(value.acik) || !isText(value.ozel)) return undefined;
  return { acik: value.acik, ozel: value.ozel };
}

function readEntry(value: unknown): UnitEntry | undefined {
  if (!isObject(value)) return undefined;
  const { anahtar, anahtar_surumu, rol, son_surum } = value;
  if (!isText(anahtar) || !isCount(anahtar_surumu) || !isCount(son_surum) || !isText(rol)) return undefined;
  // A role this version does not know may write nothing, as in a pass.
  return { anahtar, anahtar_surumu, rol: isRole(rol) ? rol : 'goruntuleyici', son_surum };
}

/** The stored sync state; the empty one when there is none or it is damaged anywhere. */
export function readSyncState(value: unknown): SyncState {
  if (!isObject(value) || typeof value.acik !== 'boolean' || !isObject(value.birimler) || !isObject(value.gonderilen)) {
    return emptySyncState();
  }
  const kimlik = readIdentity(value.kimlik);
  const son_esitleme = value.son_esitleme ?? null;
  if (kimlik === undefined || (son_esitleme !== null && !isText(son_esitleme))) return emptySyncState();
  const entries = Object.entries(value.birimler).map(([unitId, raw]) => [unitId, readEntry(raw)] as const);
  const texts = Object.entries(value.gonderilen);
  if (entries.some(([, entry]) => !entry) || texts.some(([, text]) => !isText(text))) return emptySyncState();
  const changes = value.degisikliklerim;
  // fromEntries, not assignment: a key such as "__proto__" stays a key.
  const held: SyncState = {
    acik: value.acik,
    kimlik,
    birimler: Object.fromEntries(entries) as Record<string, UnitEntry>,
    gonderilen: Object.fromEntries(texts) as Record<string, string>,
    son_esitleme,
  };
  // Written by later versions only: when damaged it is dropped, the rest
  // kept (versions are then learnt again from the backend).
  if (isObject(changes) && Object.values(changes).every(isSentChange)) {
    held.degisikliklerim = Object.fromEntries(Object.entries(changes)) as Record<string, SentChange>;
  }
  const versions = value.surumler;
  if (isObject(versions) && Object.values(versions).every(isCount)) {
    held.surumler = Object.fromEntries(Object.entries(versions)) as Record<string, number>;
  }
  return held;
}

function isSentChange(value: unknown): boolean {
  if (!isObject(value) || (value.geri_geldi !== undefined && value.geri_geldi !== true)) return false;
  if (value.surum !== undefined && !isCount(value.surum)) return false;
  return value.alanlar === null || (isObject(value.alanlar) && Object.values(value.alanlar).every(isObject));
}

/** The ids profiles had before; none when nothing sound is stored. */
export function readProfileIds(value: unknown): ProfileIds {
  if (!isObject(value)) return {};
  return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, string[]] => Array.isArray(entry[1]) && entry[1].every(isText)));
}

/**
 * The sync state with an identity put in. The units, keys and sent texts
 * held belong to the identity they were made under: with another identity
 * (another account) the state starts empty, as after a sign-out, or the first
 * pass would find every unit lost and delete its records from this device.
 */
export function withIdentity(durum: SyncState, kimlik: AccountIdentity): SyncState {
  if (durum.kimlik !== null && durum.kimlik.acik === kimlik.acik) return { ...durum, kimlik };
  return { ...emptySyncState(), kimlik };
}
