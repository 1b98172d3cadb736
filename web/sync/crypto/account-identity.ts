// The account identity on this device, right after a sign-in: held already,
// to be recovered (the account has one elsewhere), or new (the account's very
// first sign-in creates it with its recovery code and profile, in that order).

import type { BackendClient } from '../backend/backend-client';
import { eq, minimal, readRows, selectFrom, signedInUser } from '../backend/rows';
import { SunucuHatasi } from '../backend/sunucu-hatasi';
import type { SyncState } from '../sync-state';
import type { AccountIdentity } from './identity';
import { createIdentity, keyPairMatches } from './identity';
import { makeRecoveryCode, openWithRecoveryCode, sealWithRecoveryCode } from './recovery-code';

export type PreparedIdentity =
  | { durum: 'hazir'; kimlik: AccountIdentity }
  | { durum: 'kod_gerekli' }
  | { durum: 'yeni'; kimlik: AccountIdentity; kurtarmaKodu: string };

export const noRecoveryText = 'Bu hesapta kurtarma bilgisi yok.';
export const wrongRecoveryCodeText = 'Kurtarma kodu bu hesabı açmıyor.';

async function profileKey(client: BackendClient, userId: string): Promise<string | null> {
  const [row] = await readRows(client, selectFrom('profiller', 'acik_anahtar', eq('kullanici', userId)));
  return typeof row?.acik_anahtar === 'string' ? row.acik_anahtar : null;
}

async function recoveryPackage(client: BackendClient, userId: string): Promise<string | null> {
  const [row] = await readRows(client, selectFrom('profil_kurtarma', 'paket', eq('kullanici', userId)));
  return typeof row?.paket === 'string' ? row.paket : null;
}

export async function prepareIdentity(client: BackendClient, durum: Pick<SyncState, 'kimlik'>): Promise<PreparedIdentity> {
  const user = signedInUser(client);
  const published = await profileKey(client, user.id);
  if (published !== null) {
    return durum.kimlik !== null && durum.kimlik.acik === published ? { durum: 'hazir', kimlik: durum.kimlik } : { durum: 'kod_gerekli' };
  }
  const kimlik = await createIdentity();
  const kurtarmaKodu = makeRecoveryCode();
  const paket = await sealWithRecoveryCode(kimlik.ozel, kurtarmaKodu);
  await client.upsert('profil_kurtarma', [{ kullanici: user.id, paket }], 'kullanici');
  try {
    await client.rest('profiller', {
      method: 'POST',
      body: { kullanici: user.id, eposta: user.eposta, acik_anahtar: kimlik.acik },
      tercih: minimal,
    });
  } catch (failure) {
    // Another device's first sign-in got there first: its identity is the
    // account's, and this one must come from the recovery code or pairing.
    if (failure instanceof SunucuHatasi && failure.durum === 409 && (await profileKey(client, user.id)) !== null) {
      return { durum: 'kod_gerekli' };
    }
    throw failure;
  }
  return { durum: 'yeni', kimlik, kurtarmaKodu };
}

/**
 * The identity from the recovery code. The opened private key must belong to
 * the profile's public key: a package left by a lost race of two first
 * sign-ins would otherwise be stored and fail every pass afterwards.
 */
export async function recoverIdentity(client: BackendClient, code: string): Promise<AccountIdentity> {
  const user = signedInUser(client);
  const [acik, paket] = await Promise.all([profileKey(client, user.id), recoveryPackage(client, user.id)]);
  if (acik === null || paket === null) throw new Error(noRecoveryText);
  let ozel: string;
  try {
    ozel = await openWithRecoveryCode(paket, code);
  } catch {
    throw new Error(wrongRecoveryCodeText);
  }
  if (!(await keyPairMatches(acik, ozel))) throw new Error(wrongRecoveryCodeText);
  return { acik, ozel };
}
