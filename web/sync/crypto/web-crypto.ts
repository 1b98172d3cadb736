// The platform's cryptography, and the habits every use of it here follows:
// fresh random bytes for every IV, salt and key, and buffers that held key
// material overwritten with zeros once used.

export const subtle = (): SubtleCrypto => globalThis.crypto.subtle;

export function randomBytes(count: number): Uint8Array<ArrayBuffer> {
  return globalThis.crypto.getRandomValues(new Uint8Array(count));
}

export function wipe(...buffers: (Uint8Array | ArrayBuffer | null | undefined)[]): void {
  for (const buffer of buffers) {
    if (buffer) (buffer instanceof ArrayBuffer ? new Uint8Array(buffer) : buffer).fill(0);
  }
}

const encoder = new TextEncoder();
export const utf8 = (text: string): Uint8Array<ArrayBuffer> => encoder.encode(text) as Uint8Array<ArrayBuffer>;

export const P256 = { name: 'ECDH', namedCurve: 'P-256' } as const;
export const AES_GCM_256 = { name: 'AES-GCM', length: 256 } as const;
export const IV_BYTES = 12;

/** AES-256-GCM with a fresh IV; yields the IV and the encrypted bytes followed by the tag. */
export async function sealBytes(
  key: CryptoKey,
  plain: Uint8Array<ArrayBuffer>,
  associated?: Uint8Array<ArrayBuffer>,
): Promise<{ iv: Uint8Array<ArrayBuffer>; sealed: Uint8Array<ArrayBuffer> }> {
  const iv = randomBytes(IV_BYTES);
  const params: AesGcmParams = associated ? { name: 'AES-GCM', iv, additionalData: associated } : { name: 'AES-GCM', iv };
  return { iv, sealed: new Uint8Array(await subtle().encrypt(params, key, plain)) };
}

/** Fails with the platform's own error when the bytes do not authenticate. */
export async function openBytes(
  key: CryptoKey,
  iv: Uint8Array<ArrayBuffer>,
  sealed: Uint8Array<ArrayBuffer>,
  associated?: Uint8Array<ArrayBuffer>,
): Promise<Uint8Array<ArrayBuffer>> {
  const params: AesGcmParams = associated ? { name: 'AES-GCM', iv, additionalData: associated } : { name: 'AES-GCM', iv };
  return new Uint8Array(await subtle().decrypt(params, key, sealed));
}
