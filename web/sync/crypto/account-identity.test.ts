import { describe, expect, it } from 'vitest';
import { FakeBackend } from '../../test-support/fake-backend';
import { nodeIdentity, nodeOpen } from '../../test-support/node-crypto-side';
import { recoveryFixture } from '../../test-support/recovery-fixture';
import { noRecoveryText, prepareIdentity, recoverIdentity, wrongRecoveryCodeText } from './account-identity';

const ayse = { id: '11111111-1111-4111-8111-111111111111', eposta: 'ayse@example.com' };

describe('prepareIdentity', () => {
  it('the first sign-in creates the identity, then the recovery package, then the profile', async () => {
    const backend = new FakeBackend();
    const prepared = await prepareIdentity(backend.client(ayse), { kimlik: null });
    if (prepared.durum !== 'yeni') throw new Error(prepared.durum);
    expect(backend.callsOf()).toEqual(['GET profiller', 'POST profil_kurtarma', 'POST profiller']);
    expect(backend.tables.profiller).toEqual([{ kullanici: ayse.id, eposta: ayse.eposta, acik_anahtar: prepared.kimlik.acik }]);
    const [{ paket }] = backend.tables.profil_kurtarma as [{ paket: string }];
    expect(nodeOpen(paket, prepared.kurtarmaKodu)).toBe(prepared.kimlik.ozel);
    expect(prepared.kurtarmaKodu).toMatch(/^([A-HJ-NP-Z2-9]{4}-){5}[A-HJ-NP-Z2-9]{4}$/);
  });

  it.each([
    ['another device of the account', null, 'kod_gerekli'],
    ['the same device again', recoveryFixture.kimlik, 'hazir'],
    ['a device holding another key', nodeIdentity(), 'kod_gerekli'],
  ])('%s: one read, no write', async (_, kimlik, durum) => {
    const backend = new FakeBackend();
    backend.tables.profiller!.push({ kullanici: ayse.id, eposta: ayse.eposta, acik_anahtar: recoveryFixture.kimlik.acik });
    const prepared = await prepareIdentity(backend.client(ayse), { kimlik });
    expect(prepared.durum).toBe(durum);
    expect(backend.callsOf()).toEqual(['GET profiller']);
  });

  it('a first sign-in that loses the race to another device asks for the code', async () => {
    const backend = new FakeBackend();
    const client = backend.client(ayse, (call) => {
      if (call.method === 'POST' && call.table === 'profiller') {
        backend.tables.profiller!.push({ kullanici: ayse.id, eposta: ayse.eposta, acik_anahtar: nodeIdentity().acik });
      }
    });
    expect(await prepareIdentity(client, { kimlik: null })).toEqual({ durum: 'kod_gerekli' });
  });
});

describe('recoverIdentity', () => {
  const withRows = (profile: boolean, paket: string | null, acik: string = recoveryFixture.kimlik.acik) => {
    const backend = new FakeBackend();
    if (profile) backend.tables.profiller!.push({ kullanici: ayse.id, eposta: ayse.eposta, acik_anahtar: acik });
    if (paket !== null) backend.tables.profil_kurtarma!.push({ kullanici: ayse.id, paket });
    return backend.client(ayse);
  };

  it('opens the package with the code typed loosely', async () => {
    const client = withRows(true, recoveryFixture.paket);
    expect(await recoverIdentity(client, ` ${recoveryFixture.kod.toLowerCase()} `)).toEqual(recoveryFixture.kimlik);
  });

  it.each([
    ['no profile', () => withRows(false, recoveryFixture.paket), recoveryFixture.kod, noRecoveryText],
    ['no package', () => withRows(true, null), recoveryFixture.kod, noRecoveryText],
    ['a wrong code', () => withRows(true, recoveryFixture.paket), 'AAAA-AAAA-AAAA-AAAA-AAAA-AAAA', wrongRecoveryCodeText],
    ['a damaged package', () => withRows(true, 'v1.abc'), recoveryFixture.kod, wrongRecoveryCodeText],
    ['a package of another key than the profile’s', () => withRows(true, recoveryFixture.paket, nodeIdentity().acik), recoveryFixture.kod, wrongRecoveryCodeText],
  ])('%s is refused', async (_, client, kod, text) => {
    await expect(recoverIdentity(client(), kod)).rejects.toThrow(text);
  });
});
