// The recovery code and the package it seals: the account's private key under
// AES-256-GCM with a key derived from the code by PBKDF2-HMAC-SHA-256 (310,000
// iterations, a fresh 16-byte salt). Text: "v1.<salt>.<IV>.<ciphertext>".

import { fromBase64Url, toBase64Url } from './base64url';
import { cipherTextParts, joinCipherText } from './cipher-text';
import { AES_GCM_256, openBytes, randomBytes, sealBytes, subtle, utf8, wipe } from './web-crypto';

export const recoveryAlphabet = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
export const recoveryIterations = 310_000;
const SALT_BYTES = 16;
const CODE_LENGTH = 24;

/** The code that 24 random bytes give: each byte picks a character by its value mod 32. */
export function recoveryCodeFrom(bytes: Uint8Array): string {
  const chars = Array.from(bytes.subarray(0, CODE_LENGTH), (byte) => recoveryAlphabet[byte % 32]!).join('');
  return chars.match(/.{4}/g)!.join('-');
}

export function makeRecoveryCode(): string {
  const bytes = randomBytes(CODE_LENGTH);
  try {
    return recoveryCodeFrom(bytes);
  } finally {
    wipe(bytes);
  }
}

/**
 * A typed code as the key derivation reads it: upper case, only A-Z and 0-9
 * kept. Dashes and blanks go; letters outside the alphabet stay and simply
 * fail to open the package.
 */
export function normalRecoveryCode(typed: string): string {
  return typed.toUpperCase().replace(/[^A-Z0-9]/g, '');
}

async function codeKey(code: string, salt: Uint8Array<ArrayBuffer>, usage: KeyUsage): Promise<CryptoKey> {
  const secret = utf8(normalRecoveryCode(code));
  try {
    const material = await subtle().importKey('raw', secret, 'PBKDF2', false, ['deriveKey']);
    return await subtle().deriveKey(
      { name: 'PBKDF2', hash: 'SHA-256', salt, iterations: recoveryIterations },
      material,
      AES_GCM_256,
      false,
      [usage],
    );
  } finally {
    wipe(secret);
  }
}

export async function sealWithRecoveryCode(ozel: string, code: string): Promise<string> {
  const salt = randomBytes(SALT_BYTES);
  const key = await codeKey(code, salt, 'encrypt');
  const pkcs8 = fromBase64Url(ozel);
  try {
    const { iv, sealed } = await sealBytes(key, pkcs8);
    return joinCipherText(salt, iv, sealed);
  } finally {
    wipe(pkcs8);
  }
}

/** The private key; fails when the code is not the one the package was sealed with. */
export async function openWithRecoveryCode(paket: string, code: string): Promise<string> {
  const [salt, iv, sealed] = cipherTextParts(paket, 3) as [Uint8Array<ArrayBuffer>, Uint8Array<ArrayBuffer>, Uint8Array<ArrayBuffer>];
  const plain = await openBytes(await codeKey(code, salt, 'decrypt'), iv, sealed);
  try {
    return toBase64Url(plain);
  } finally {
    wipe(plain);
  }
}
