// A pairing code: the id of the backend row the two devices meet at, and a
// secret that travels only inside the QR code. The row's package is sealed
// with a key derived from the secret, so the backend, which sees the row but
// never the QR code, cannot open it.

import { toBase64Url } from '../crypto/base64url';
import { randomBytes, wipe } from '../crypto/web-crypto';

export interface PairingCode {
  /** A random version-4 UUID, lower case. */
  id: string;
  /** 32 random bytes, base64url. */
  sir: string;
}

/** How long a code is shown and polled for, in seconds. */
export const pairingSeconds = 180;

export const PAIRING_SECRET_BYTES = 32;

export function newPairingCode(): PairingCode {
  const secret = randomBytes(PAIRING_SECRET_BYTES);
  try {
    return { id: globalThis.crypto.randomUUID(), sir: toBase64Url(secret) };
  } finally {
    wipe(secret);
  }
}

/** "pelko-esle:1:<id>:<sir>": the word, the format version, the row id and the secret. */
export function pairingQrText(code: PairingCode): string {
  return ['pelko-esle', '1', code.id, code.sir].join(':');
}
