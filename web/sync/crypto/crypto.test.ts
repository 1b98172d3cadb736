import { describe, expect, it } from 'vitest';
import {
  nodeDecryptRecord,
  nodeEncryptRecord,
  nodeIdentity,
  nodeOpen,
  nodeUnwrap,
  nodeWrap,
} from '../../test-support/node-crypto-side';
import { recoveryFixture } from '../../test-support/recovery-fixture';
import { fromBase64Url, toBase64Url } from './base64url';
import { cipherFormatText } from './cipher-text-error';
import { splitCipherText } from './cipher-text';
import { createIdentity, keyPairMatches } from './identity';
import { decryptRecord, encryptRecord } from './record-cipher';
import { normalRecoveryCode, openWithRecoveryCode, recoveryCodeFrom, sealWithRecoveryCode } from './recovery-code';
import { newUnitKey, unwrapUnitKey, wrapUnitKey } from './unit-key';

const UNIT = '7d1c5a0e-2b3f-4c6d-8e9f-0a1b2c3d4e5f';
const data = { source_id: 'kart|1', statement_amount: 123_456, note: 'Ödeme ğüşiöç', list: [1, null, { a: true }] };

describe('base64url', () => {
  it.each([
    [[0xfb, 0xff], '-_8'],
    [[], ''],
    [[0], 'AA'],
    [[1, 2, 3], 'AQID'],
    [[0xff, 0xee, 0xdd, 0xcc], '_-7dzA'],
  ])('%j ↔ %s', (bytes, text) => {
    expect(toBase64Url(new Uint8Array(bytes))).toBe(text);
    expect([...fromBase64Url(text)]).toEqual(bytes);
  });

  it('reads padded text too', () => {
    expect([...fromBase64Url('-_8=')]).toEqual([0xfb, 0xff]);
    expect([...fromBase64Url('AA==')]).toEqual([0]);
  });

  it.each(['A', 'AB+C', 'AB/C', 'ABC$', '-_8==', 'AA=', 'ÄÄ'])('refuses %s', (text) => {
    expect(() => fromBase64Url(text)).toThrow(cipherFormatText);
  });
});

describe('encrypted texts', () => {
  it.each([
    ['v1.a.b.c.d', 3],
    ['v1.a', 2],
    ['v2.a.b', 2],
    ['a.b', 1],
    ['', 2],
  ])('%s as %i parts is refused', (text, count) => {
    expect(() => splitCipherText(text, count)).toThrow(cipherFormatText);
  });

  it('a wrapped key with four parts where three are expected is refused', async () => {
    const { acik, ozel } = nodeIdentity();
    const wrapped = await wrapUnitKey(newUnitKey(), acik);
    await expect(unwrapUnitKey(`${wrapped}.AAAA`, ozel)).rejects.toThrow(cipherFormatText);
  });
});

describe('both sides read each other', () => {
  it('unit keys wrapped by either side open on the other', async () => {
    const page = await createIdentity();
    const other = nodeIdentity();
    const key = newUnitKey();
    const wrapped = await wrapUnitKey(key, other.acik);
    expect(wrapped).toMatch(/^v1\.[A-Za-z0-9_-]{122}\.[A-Za-z0-9_-]{16}\.[A-Za-z0-9_-]{64}$/);
    expect(nodeUnwrap(wrapped, other.ozel)).toBe(key);
    expect(await unwrapUnitKey(nodeWrap(key, page.acik), page.ozel)).toBe(key);
  });

  it('a unit key wrapped for one member does not open with another key', async () => {
    const [a, b] = [nodeIdentity(), nodeIdentity()];
    await expect(unwrapUnitKey(await wrapUnitKey(newUnitKey(), a.acik), b.ozel)).rejects.toThrow();
  });

  it('records encrypted by either side decrypt on the other', async () => {
    const key = newUnitKey();
    const text = await encryptRecord(key, UNIT, 'statements', 's|1', data);
    expect(nodeDecryptRecord(key, UNIT, 'statements', 's|1', text)).toEqual(data);
    expect(await decryptRecord(key, UNIT, 'statements', 's|1', nodeEncryptRecord(key, UNIT, 'statements', 's|1', data))).toEqual(data);
  });

  it.each([
    ['another unit', '00000000-0000-4000-8000-000000000000', 'statements', 's|1'],
    ['another entity', UNIT, 'sources', 's|1'],
    ['another id', UNIT, 'statements', 's|2'],
  ])('a record read under %s does not decrypt', async (_, unit, entity, id) => {
    const key = newUnitKey();
    const text = nodeEncryptRecord(key, UNIT, 'statements', 's|1', data);
    await expect(decryptRecord(key, unit, entity, id, text)).rejects.toThrow();
  });

  it('a record under another unit key does not decrypt', async () => {
    const text = await encryptRecord(newUnitKey(), UNIT, 'owners', UNIT, data);
    await expect(decryptRecord(newUnitKey(), UNIT, 'owners', UNIT, text)).rejects.toThrow();
  });
});

describe('recovery code', () => {
  it('bytes 0, 31, 32 and 255 give A, 9, A and 9', () => {
    const bytes = new Uint8Array(24).fill(2);
    bytes.set([0, 31, 32, 255]);
    expect(recoveryCodeFrom(bytes)).toBe('A9A9-CCCC-CCCC-CCCC-CCCC-CCCC');
  });

  it.each([
    ['k7qm-4txz-pn2r-hw9c-ej3v-8daf', 'K7QM4TXZPN2RHW9CEJ3V8DAF'],
    [' K7QM 4TXZ PN2R HW9C EJ3V 8DAF ', 'K7QM4TXZPN2RHW9CEJ3V8DAF'],
    ['ıi-Ö_o', 'IIO'],
  ])('%j is read as %s', (typed, normal) => {
    expect(normalRecoveryCode(typed)).toBe(normal);
  });

  // Every open and seal costs 310,000 rounds: one fixture, sealed by the other side.
  it.each([
    ['as shown', recoveryFixture.kod],
    ['in lower case without dashes', recoveryFixture.kod.toLowerCase().replace(/-/g, '')],
  ])('the other side’s package opens with the code typed %s', async (_, typed) => {
    expect(await openWithRecoveryCode(recoveryFixture.paket, typed)).toBe(recoveryFixture.kimlik.ozel);
  });

  it('a package sealed here opens on the other side; a wrong code opens nothing', async () => {
    const paket = await sealWithRecoveryCode(recoveryFixture.kimlik.ozel, recoveryFixture.kod);
    expect(nodeOpen(paket, recoveryFixture.kod.toLowerCase())).toBe(recoveryFixture.kimlik.ozel);
    await expect(openWithRecoveryCode(paket, 'AAAA-AAAA-AAAA-AAAA-AAAA-AAAA')).rejects.toThrow();
  });
});

describe('identity', () => {
  it('a new identity is a key pair the other side can use', async () => {
    const kimlik = await createIdentity();
    expect(fromBase64Url(kimlik.acik)).toHaveLength(91);
    expect(await keyPairMatches(kimlik.acik, kimlik.ozel)).toBe(true);
    expect(nodeUnwrap(nodeWrap(newUnitKey(), kimlik.acik), kimlik.ozel)).toMatch(/^[A-Za-z0-9_-]{43}$/);
  });

  it.each([
    ['its own public key', () => recoveryFixture.kimlik.acik, true],
    ['another public key', () => nodeIdentity().acik, false],
    ['a damaged public key', () => recoveryFixture.kimlik.acik.slice(0, 40), false],
  ])('the private key checked against %s', async (_, acik, matches) => {
    expect(await keyPairMatches(acik(), recoveryFixture.kimlik.ozel)).toBe(matches);
  });
});
