// Record encryption: AES-256-GCM under the unit key, the associated data
// "<unit>|<entity>|<id>" so that a record moved to another unit, entity or id
// no longer opens, the plaintext the compact JSON of the record's data.
// Text: "v1.<IV>.<ciphertext>".

import { cipherTextParts, joinCipherText } from './cipher-text';
import { unitKeyBytes } from './unit-key';
import { AES_GCM_256, openBytes, sealBytes, subtle, utf8, wipe } from './web-crypto';

export interface UnitCipher {
  encrypt(unitId: string, entity: string, recordId: string, data: unknown): Promise<string>;
  decrypt(unitId: string, entity: string, recordId: string, text: string): Promise<unknown>;
}

const associated = (unitId: string, entity: string, recordId: string) => utf8(`${unitId}|${entity}|${recordId}`);
const decoder = new TextDecoder('utf-8', { fatal: true });

/** One unit key made ready for many records. */
export async function unitCipher(anahtar: string): Promise<UnitCipher> {
  const raw = unitKeyBytes(anahtar);
  let key: CryptoKey;
  try {
    key = await subtle().importKey('raw', raw, AES_GCM_256, false, ['encrypt', 'decrypt']);
  } finally {
    wipe(raw);
  }
  return {
    async encrypt(unitId, entity, recordId, data) {
      const { iv, sealed } = await sealBytes(key, utf8(JSON.stringify(data)), associated(unitId, entity, recordId));
      return joinCipherText(iv, sealed);
    },
    async decrypt(unitId, entity, recordId, text) {
      const [iv, sealed] = cipherTextParts(text, 2) as [Uint8Array<ArrayBuffer>, Uint8Array<ArrayBuffer>];
      const plain = await openBytes(key, iv, sealed, associated(unitId, entity, recordId));
      return JSON.parse(decoder.decode(plain));
    },
  };
}

export async function encryptRecord(anahtar: string, unitId: string, entity: string, recordId: string, data: unknown): Promise<string> {
  return (await unitCipher(anahtar)).encrypt(unitId, entity, recordId, data);
}

export async function decryptRecord(anahtar: string, unitId: string, entity: string, recordId: string, text: string): Promise<unknown> {
  return (await unitCipher(anahtar)).decrypt(unitId, entity, recordId, text);
}
