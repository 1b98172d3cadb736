// The pairing package: the account identity sealed for one pairing code and
// one account. AES-256-GCM under HKDF-SHA-256 of the code's secret (salt: the
// row id, info "pelko-cihaz-eslestirme"), associated data "<user id>|<row
// id>", plaintext the JSON {"acik", "ozel"}. Text: "v1.<IV>.<ciphertext>".
// A package moved to another row or account, or opened with another secret,
// does not authenticate.

import type { AccountIdentity } from '../crypto/identity';
import { cipherTextParts, joinCipherText } from '../crypto/cipher-text';
import { fromBase64Url } from '../crypto/base64url';
import { cipherFormatText } from '../crypto/cipher-text-error';
import { AES_GCM_256, openBytes, sealBytes, subtle, utf8, wipe } from '../crypto/web-crypto';
import { PAIRING_SECRET_BYTES, type PairingCode } from './pairing-code';

export const unknownPackageText = 'Eşleştirme paketi tanınmadı.';
export const incompletePackageText = 'Eşleştirme paketi eksik.';

const PAIRING_INFO = utf8('pelko-cihaz-eslestirme');

export async function pairingKey(code: PairingCode, usage: KeyUsage): Promise<CryptoKey> {
  const secret = fromBase64Url(code.sir);
  try {
    if (secret.length !== PAIRING_SECRET_BYTES) throw new Error(unknownPackageText);
    const material = await subtle().importKey('raw', secret, 'HKDF', false, ['deriveKey']);
    return await subtle().deriveKey(
      { name: 'HKDF', hash: 'SHA-256', salt: utf8(code.id), info: PAIRING_INFO },
      material,
      AES_GCM_256,
      false,
      [usage],
    );
  } finally {
    wipe(secret);
  }
}

const associated = (code: PairingCode, userId: string) => utf8(`${userId}|${code.id}`);

export async function sealIdentity(kimlik: AccountIdentity, code: PairingCode, userId: string): Promise<string> {
  const key = await pairingKey(code, 'encrypt');
  const plain = utf8(JSON.stringify({ acik: kimlik.acik, ozel: kimlik.ozel }));
  try {
    const { iv, sealed } = await sealBytes(key, plain, associated(code, userId));
    return joinCipherText(iv, sealed);
  } finally {
    wipe(plain);
  }
}

function packageParts(paket: unknown): Uint8Array<ArrayBuffer>[] {
  try {
    if (typeof paket !== 'string') throw new Error(cipherFormatText);
    return cipherTextParts(paket, 2);
  } catch {
    throw new Error(unknownPackageText);
  }
}

const decoder = new TextDecoder('utf-8', { fatal: true });

/** A package that does not authenticate fails with the platform's own error. */
export async function openIdentity(paket: unknown, code: PairingCode, userId: string): Promise<AccountIdentity> {
  const [iv, sealed] = packageParts(paket) as [Uint8Array<ArrayBuffer>, Uint8Array<ArrayBuffer>];
  const key = await pairingKey(code, 'decrypt');
  const plain = await openBytes(key, iv, sealed, associated(code, userId));
  let opened: unknown;
  try {
    opened = JSON.parse(decoder.decode(plain));
  } catch {
    throw new Error(incompletePackageText);
  } finally {
    wipe(plain);
  }
  const { acik, ozel } = (typeof opened === 'object' && opened !== null ? opened : {}) as Record<string, unknown>;
  if (typeof acik !== 'string' || typeof ozel !== 'string') throw new Error(incompletePackageText);
  return { acik, ozel };
}
