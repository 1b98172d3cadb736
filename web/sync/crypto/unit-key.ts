// Unit keys: 32 random bytes per unit and key version, and their wrapping for
// one member: an ephemeral P-256 agreement with the member's public key, HKDF
// over the shared secret (salt: the ephemeral public key), AES-256-GCM over
// the key bytes. Text: "v1.<ephemeral SPKI>.<IV>.<ciphertext>".

import { fromBase64Url, toBase64Url } from './base64url';
import { cipherFormatError } from './cipher-text-error';
import { cipherTextParts, joinCipherText } from './cipher-text';
import { importPrivateKey, importPublicKey } from './identity';
import { AES_GCM_256, openBytes, P256, randomBytes, sealBytes, subtle, utf8, wipe } from './web-crypto';

export const UNIT_KEY_BYTES = 32;
const WRAP_INFO = utf8('tesmaron-anahtar-sarma');

export function newUnitKey(): string {
  const bytes = randomBytes(UNIT_KEY_BYTES);
  try {
    return toBase64Url(bytes);
  } finally {
    wipe(bytes);
  }
}

/** The 32 bytes of a unit key text; the format error for any other length. */
export function unitKeyBytes(anahtar: string): Uint8Array<ArrayBuffer> {
  const bytes = fromBase64Url(anahtar);
  if (bytes.length !== UNIT_KEY_BYTES) {
    wipe(bytes);
    throw cipherFormatError();
  }
  return bytes;
}

async function wrappingKey(own: CryptoKey, other: CryptoKey, salt: Uint8Array<ArrayBuffer>, usage: KeyUsage): Promise<CryptoKey> {
  const secret = new Uint8Array(await subtle().deriveBits({ name: 'ECDH', public: other }, own, 256));
  try {
    const material = await subtle().importKey('raw', secret, 'HKDF', false, ['deriveKey']);
    return await subtle().deriveKey({ name: 'HKDF', hash: 'SHA-256', salt, info: WRAP_INFO }, material, AES_GCM_256, false, [usage]);
  } finally {
    wipe(secret);
  }
}

export async function wrapUnitKey(anahtar: string, memberPublicKey: string): Promise<string> {
  const member = await importPublicKey(fromBase64Url(memberPublicKey));
  const ephemeral = await subtle().generateKey(P256, false, ['deriveBits']);
  const spki = new Uint8Array(await subtle().exportKey('spki', ephemeral.publicKey));
  const key = await wrappingKey(ephemeral.privateKey, member, spki, 'encrypt');
  const plain = unitKeyBytes(anahtar);
  try {
    const { iv, sealed } = await sealBytes(key, plain);
    return joinCipherText(spki, iv, sealed);
  } finally {
    wipe(plain);
  }
}

export async function unwrapUnitKey(wrapped: string, ownPrivateKey: string): Promise<string> {
  const [spki, iv, sealed] = cipherTextParts(wrapped, 3) as [Uint8Array<ArrayBuffer>, Uint8Array<ArrayBuffer>, Uint8Array<ArrayBuffer>];
  const ephemeral = await importPublicKey(spki);
  const key = await wrappingKey(await importPrivateKey(ownPrivateKey), ephemeral, spki, 'decrypt');
  const plain = await openBytes(key, iv, sealed);
  try {
    if (plain.length !== UNIT_KEY_BYTES) throw cipherFormatError();
    return toBase64Url(plain);
  } finally {
    wipe(plain);
  }
}
