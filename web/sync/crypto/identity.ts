// The account identity: one P-256 key pair per user, the same on every device
// of the user. `acik` is the base64url of the public key's SubjectPublicKeyInfo
// (DER, uncompressed point), `ozel` of the private key's PKCS #8 (DER).

import { fromBase64Url, toBase64Url } from './base64url';
import { P256, subtle, wipe } from './web-crypto';

export interface AccountIdentity {
  acik: string;
  ozel: string;
}

export async function createIdentity(): Promise<AccountIdentity> {
  const pair = await subtle().generateKey(P256, true, ['deriveBits']);
  const spki = new Uint8Array(await subtle().exportKey('spki', pair.publicKey));
  const pkcs8 = new Uint8Array(await subtle().exportKey('pkcs8', pair.privateKey));
  try {
    return { acik: toBase64Url(spki), ozel: toBase64Url(pkcs8) };
  } finally {
    wipe(pkcs8);
  }
}

export function importPublicKey(spki: Uint8Array<ArrayBuffer>): Promise<CryptoKey> {
  return subtle().importKey('spki', spki, P256, true, []);
}

export async function importPrivateKey(ozel: string, extractable = false): Promise<CryptoKey> {
  const pkcs8 = fromBase64Url(ozel);
  try {
    return await subtle().importKey('pkcs8', pkcs8, P256, extractable, ['deriveBits']);
  } finally {
    wipe(pkcs8);
  }
}

/** The uncompressed point (0x04, x, y) of a public key. */
async function publicPoint(acik: string): Promise<Uint8Array> {
  return new Uint8Array(await subtle().exportKey('raw', await importPublicKey(fromBase64Url(acik))));
}

/** The uncompressed point of the private key's own public key, from its JWK. */
async function pointOfPrivate(ozel: string): Promise<Uint8Array> {
  const jwk = await subtle().exportKey('jwk', await importPrivateKey(ozel, true));
  const x = fromBase64Url(jwk.x ?? '');
  const y = fromBase64Url(jwk.y ?? '');
  if (jwk.d) jwk.d = '';
  const point = new Uint8Array(1 + x.length + y.length);
  point[0] = 4;
  point.set(x, 1);
  point.set(y, 1 + x.length);
  return point;
}

/**
 * Whether the private key belongs to the public one. A pair that does not
 * match would be stored and then fail every unwrapping. An unreadable key is
 * no match.
 */
export async function keyPairMatches(acik: string, ozel: string): Promise<boolean> {
  try {
    const [a, b] = await Promise.all([publicPoint(acik), pointOfPrivate(ozel)]);
    return a.length === b.length && a.every((byte, i) => byte === b[i]);
  } catch {
    return false;
  }
}
