// For tests: the other side of every encrypted text, built on Node's classic
// crypto API (createECDH, hkdfSync, pbkdf2Sync, createCipheriv) and sharing no
// code with the page's own implementation. Whatever the page writes, this side
// must read, and the other way round: the phone app is such a second side.

import { createCipheriv, createDecipheriv, createECDH, createPrivateKey, hkdfSync, pbkdf2Sync, randomBytes } from 'node:crypto';

// SubjectPublicKeyInfo of a P-256 key up to its 65-byte uncompressed point.
const SPKI_PREFIX = Buffer.from('3059301306072a8648ce3d020106082a8648ce3d030107034200', 'hex');

const b64u = (bytes: Uint8Array) => Buffer.from(bytes).toString('base64url');
const unb64u = (text: string) => Buffer.from(text, 'base64url');

function parts(text: string, count: number): Buffer[] {
  const split = text.split('.');
  if (split[0] !== 'v1' || split.length !== count + 1) throw new Error(`not a v1 text of ${count} parts`);
  return split.slice(1).map(unb64u);
}

function pointOf(spki: Buffer): Buffer {
  if (spki.length !== SPKI_PREFIX.length + 65 || !spki.subarray(0, SPKI_PREFIX.length).equals(SPKI_PREFIX)) {
    throw new Error('not a P-256 SubjectPublicKeyInfo');
  }
  return spki.subarray(SPKI_PREFIX.length);
}

function scalarOf(pkcs8: Buffer): Buffer {
  const jwk = createPrivateKey({ key: pkcs8, format: 'der', type: 'pkcs8' }).export({ format: 'jwk' });
  return unb64u(jwk.d!);
}

function gcmSeal(key: Buffer, plain: Buffer, aad?: Buffer): Buffer[] {
  const iv = randomBytes(12);
  const cipher = createCipheriv('aes-256-gcm', key, iv);
  if (aad) cipher.setAAD(aad);
  return [iv, Buffer.concat([cipher.update(plain), cipher.final(), cipher.getAuthTag()])];
}

function gcmOpen(key: Buffer, iv: Buffer, sealed: Buffer, aad?: Buffer): Buffer {
  const decipher = createDecipheriv('aes-256-gcm', key, iv);
  if (aad) decipher.setAAD(aad);
  decipher.setAuthTag(sealed.subarray(sealed.length - 16));
  return Buffer.concat([decipher.update(sealed.subarray(0, sealed.length - 16)), decipher.final()]);
}

const v1 = (...items: Buffer[]) => ['v1', ...items.map(b64u)].join('.');

export function nodeIdentity(): { acik: string; ozel: string } {
  const ecdh = createECDH('prime256v1');
  const point = ecdh.generateKeys();
  const jwk = { kty: 'EC', crv: 'P-256', d: b64u(ecdh.getPrivateKey()), x: b64u(point.subarray(1, 33)), y: b64u(point.subarray(33)) };
  const pkcs8 = createPrivateKey({ key: jwk, format: 'jwk' }).export({ type: 'pkcs8', format: 'der' });
  return { acik: b64u(Buffer.concat([SPKI_PREFIX, point])), ozel: b64u(pkcs8) };
}

const wrapKey = (secret: Buffer, spki: Buffer) => Buffer.from(hkdfSync('sha256', secret, spki, 'tesmaron-anahtar-sarma', 32));

export function nodeWrap(unitKey: string, memberAcik: string): string {
  const ephemeral = createECDH('prime256v1');
  const spki = Buffer.concat([SPKI_PREFIX, ephemeral.generateKeys()]);
  const secret = ephemeral.computeSecret(pointOf(unb64u(memberAcik)));
  return v1(spki, ...gcmSeal(wrapKey(secret, spki), unb64u(unitKey)));
}

export function nodeUnwrap(wrapped: string, ozel: string): string {
  const [spki, iv, sealed] = parts(wrapped, 3) as [Buffer, Buffer, Buffer];
  const own = createECDH('prime256v1');
  own.setPrivateKey(scalarOf(unb64u(ozel)));
  return b64u(gcmOpen(wrapKey(own.computeSecret(pointOf(spki)), spki), iv, sealed));
}

const recordAad = (unit: string, entity: string, id: string) => Buffer.from(`${unit}|${entity}|${id}`, 'utf8');

export function nodeEncryptRecord(unitKey: string, unit: string, entity: string, id: string, data: unknown): string {
  return v1(...gcmSeal(unb64u(unitKey), Buffer.from(JSON.stringify(data), 'utf8'), recordAad(unit, entity, id)));
}

export function nodeDecryptRecord(unitKey: string, unit: string, entity: string, id: string, text: string): unknown {
  const [iv, sealed] = parts(text, 2) as [Buffer, Buffer];
  return JSON.parse(gcmOpen(unb64u(unitKey), iv, sealed, recordAad(unit, entity, id)).toString('utf8'));
}

const codeKey = (code: string, salt: Buffer) =>
  pbkdf2Sync(Buffer.from(code.toUpperCase().replace(/[^A-Z0-9]/g, ''), 'utf8'), salt, 310_000, 32, 'sha256');

export function nodeSeal(ozel: string, code: string): string {
  const salt = randomBytes(16);
  return v1(salt, ...gcmSeal(codeKey(code, salt), unb64u(ozel)));
}

export function nodeOpen(paket: string, code: string): string {
  const [salt, iv, sealed] = parts(paket, 3) as [Buffer, Buffer, Buffer];
  return b64u(gcmOpen(codeKey(code, salt), iv, sealed));
}
