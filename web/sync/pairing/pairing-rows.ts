// The exchange through the backend's `eslestirmeler` rows. This computer
// either gives its identity (the row is created holding the sealed package
// and the phone deletes it once read) or receives one (the row is created
// empty, the phone writes its package into it, and this computer deletes the
// row before opening what it found). Rows are reached by id only.

import type { BackendClient } from '../backend/backend-client';
import { eq, minimal, readRows, selectFrom, signedInUser, where } from '../backend/rows';
import type { AccountIdentity } from '../crypto/identity';
import { keyPairMatches } from '../crypto/identity';
import { newPairingCode, type PairingCode } from './pairing-code';
import { openIdentity, sealIdentity } from './pairing-package';

export const codeExpiredText = 'Karekodun süresi doldu; yenisini oluştur.';
export const foreignIdentityText = 'Gelen anahtar bu hesabın anahtarı değil; diğer cihazda eşitlemeyi yeniden aç.';

export type PollAnswer = { durum: 'bekliyor' } | { durum: 'verildi' } | { durum: 'alindi'; kimlik: AccountIdentity };

const TABLE = 'eslestirmeler';

/** With an identity this computer gives it: the row holds it sealed. With null the row waits for the phone's. */
export async function startPairing(client: BackendClient, kimlik: AccountIdentity | null): Promise<PairingCode> {
  const user = signedInUser(client);
  const code = newPairingCode();
  const paket = kimlik === null ? null : await sealIdentity(kimlik, code, user.id);
  await client.rest(TABLE, { method: 'POST', body: { id: code.id, paket }, tercih: minimal });
  return code;
}

export async function deletePairing(client: BackendClient, id: string): Promise<void> {
  await client.rest(where(TABLE, eq('id', id)), { method: 'DELETE', tercih: minimal });
}

/**
 * The identity when it is the account's own. Its public key must be the one
 * the account published, and its private key must belong to that public key:
 * a package with a foreign private key would otherwise be stored, and every
 * later unwrapping would fail while sign-in still said all was well.
 */
export async function checkIdentityKey(client: BackendClient, kimlik: AccountIdentity): Promise<AccountIdentity> {
  const user = signedInUser(client);
  const [row] = await readRows(client, selectFrom('profiller', 'acik_anahtar', eq('kullanici', user.id)));
  const published = row?.acik_anahtar;
  if (typeof published !== 'string' || published !== kimlik.acik || !(await keyPairMatches(published, kimlik.ozel))) {
    throw new Error(foreignIdentityText);
  }
  return kimlik;
}

export async function pollPairing(client: BackendClient, code: PairingCode, giving: boolean): Promise<PollAnswer> {
  const user = signedInUser(client);
  const [row] = await readRows(client, selectFrom(TABLE, 'id,paket', eq('id', code.id)));
  if (giving) return row ? { durum: 'bekliyor' } : { durum: 'verildi' };
  if (!row) throw new Error(codeExpiredText);
  if (row.paket === null || row.paket === undefined || row.paket === '') return { durum: 'bekliyor' };
  // The package is read once: the row goes before it is opened.
  await deletePairing(client, code.id);
  const kimlik = await checkIdentityKey(client, await openIdentity(row.paket, code, user.id));
  return { durum: 'alindi', kimlik };
}
