import { describe, expect, it } from 'vitest';
import { FakeBackend } from '../../test-support/fake-backend';
import { nodeIdentity } from '../../test-support/node-crypto-side';
import { recoveryFixture } from '../../test-support/recovery-fixture';
import type { AccountIdentity } from '../crypto/identity';
import { pairingQrText, type PairingCode } from './pairing-code';
import { openIdentity, sealIdentity, unknownPackageText } from './pairing-package';
import { codeExpiredText, deletePairing, foreignIdentityText, pollPairing, startPairing } from './pairing-rows';

const ayse = { id: '11111111-1111-4111-8111-111111111111', eposta: 'ayse@example.com' };
const account = recoveryFixture.kimlik;

function backendWithProfile(acik: string | null = account.acik) {
  const backend = new FakeBackend();
  if (acik !== null) backend.tables.profiller!.push({ kullanici: ayse.id, eposta: ayse.eposta, acik_anahtar: acik });
  return { backend, client: backend.client(ayse) };
}

const rowOf = (backend: FakeBackend, code: PairingCode) => backend.tables.eslestirmeler!.find((row) => row.id === code.id);

/** The phone writes a package into the waiting row. */
async function phoneWrites(backend: FakeBackend, code: PairingCode, paket: string) {
  rowOf(backend, code)!.paket = paket;
}

describe('a code', () => {
  it('is a fresh v4 UUID and 32 secret bytes, four fields in the QR text', async () => {
    const { backend, client } = backendWithProfile();
    const [a, b] = [await startPairing(client, null), await startPairing(client, null)];
    expect(a.id).not.toBe(b.id);
    expect(a.sir).not.toBe(b.sir);
    const fields = pairingQrText(a).split(':');
    expect(fields).toEqual(['pelko-esle', '1', a.id, a.sir]);
    expect(a.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(a.sir).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(backend.tables.eslestirmeler).toHaveLength(2);
  });
});

describe('giving this computer’s identity', () => {
  it('the row holds the identity sealed for this account; waiting while it is there, given once it is gone', async () => {
    const { backend, client } = backendWithProfile();
    const code = await startPairing(client, account);
    expect(backend.calls.map((c) => [c.method, c.table, c.body])).toEqual([['POST', 'eslestirmeler', { id: code.id, paket: expect.any(String) }]]);
    expect(await openIdentity(rowOf(backend, code)!.paket, code, ayse.id)).toEqual(account);

    expect(await pollPairing(client, code, true)).toEqual({ durum: 'bekliyor' });
    backend.tables.eslestirmeler = [];
    expect(await pollPairing(client, code, true)).toEqual({ durum: 'verildi' });
  });
});

describe('receiving an identity', () => {
  it('waits on the empty row, then deletes the row before yielding the identity', async () => {
    const { backend, client } = backendWithProfile();
    const code = await startPairing(client, null);
    expect(rowOf(backend, code)).toEqual({ id: code.id, paket: null });
    expect(await pollPairing(client, code, false)).toEqual({ durum: 'bekliyor' });

    await phoneWrites(backend, code, await sealIdentity(account, code, ayse.id));
    backend.calls.length = 0;
    expect(await pollPairing(client, code, false)).toEqual({ durum: 'alindi', kimlik: account });
    expect(backend.callsOf()).toEqual(['GET eslestirmeler', 'DELETE eslestirmeler', 'GET profiller']);
    expect(backend.tables.eslestirmeler).toEqual([]);
  });

  const foreign = nodeIdentity();
  it.each<[string, string | null, () => AccountIdentity, string]>([
    ['an identity of another account', account.acik, () => foreign, foreignIdentityText],
    // The public key is the account's, the private key someone else's.
    ['the account’s public key with a foreign private key', account.acik, () => ({ acik: account.acik, ozel: foreign.ozel }), foreignIdentityText],
    ['an identity while the account published none', null, () => account, foreignIdentityText],
  ])('%s is refused, and the row is gone all the same', async (_, published, sent, text) => {
    const { backend, client } = backendWithProfile(published);
    const code = await startPairing(client, null);
    await phoneWrites(backend, code, await sealIdentity(sent(), code, ayse.id));
    await expect(pollPairing(client, code, false)).rejects.toThrow(text);
    expect(backend.tables.eslestirmeler).toEqual([]);
  });

  it.each([
    ['a text of another form', 'v1.AAAA'],
    ['a text that is not base64url', 'v1.AA$A.BBBB'],
    ['a number', 42],
  ])('%s in the row is not a package', async (_, paket) => {
    const { backend, client } = backendWithProfile();
    const code = await startPairing(client, null);
    rowOf(backend, code)!.paket = paket;
    await expect(pollPairing(client, code, false)).rejects.toThrow(unknownPackageText);
  });

  it('a row deleted by the other side before it wrote anything has expired', async () => {
    const { client } = backendWithProfile();
    const code = await startPairing(client, null);
    await deletePairing(client, code.id);
    await expect(pollPairing(client, code, false)).rejects.toThrow(codeExpiredText);
  });

  it('reaches rows by id alone, as the service requires', async () => {
    const { backend, client } = backendWithProfile();
    const code = await startPairing(client, null);
    await pollPairing(client, code, false);
    await deletePairing(client, code.id);
    expect(backend.calls.slice(1).map((c) => [c.method, c.query])).toEqual([
      ['GET', { select: 'id,paket', id: `eq.${code.id}` }],
      ['DELETE', { id: `eq.${code.id}` }],
    ]);
  });
});
