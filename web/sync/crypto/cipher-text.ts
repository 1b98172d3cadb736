// Encrypted texts: "v1." followed by base64url parts joined by ".".

import { fromBase64Url, toBase64Url } from './base64url';
import { cipherFormatError } from './cipher-text-error';

/** The parts after "v1"; fails when the text is of another version or has another number of parts. */
export function splitCipherText(text: string, partCount: number): string[] {
  const parts = typeof text === 'string' ? text.split('.') : [];
  if (parts[0] !== 'v1' || parts.length !== partCount + 1) throw cipherFormatError();
  return parts.slice(1);
}

/** The parts after "v1", decoded. */
export function cipherTextParts(text: string, partCount: number): Uint8Array<ArrayBuffer>[] {
  return splitCipherText(text, partCount).map(fromBase64Url);
}

export function joinCipherText(...parts: Uint8Array[]): string {
  return ['v1', ...parts.map(toBase64Url)].join('.');
}
