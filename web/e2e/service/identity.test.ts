// The account identity against the real backend: a first device creates it,
// another device of the account must recover it, and a device that holds it
// already only reads.

import { describe, expect, it } from 'vitest';
import { prepareIdentity, recoverIdentity, wrongRecoveryCodeText } from '../../sync/crypto/account-identity';
import { makeRecoveryCode } from '../../sync/crypto/recovery-code';
import { serviceMissing, signIn, useBackend } from './service-world';

describe.skipIf(serviceMissing !== null)('account identity on the real backend', () => {
  const backend = useBackend();

  it('is new on the first device, recovered on the second, and only read where it is held', async () => {
    const eposta = 'kimlik@example.test';
    const first = await signIn(backend(), eposta);
    const created = await prepareIdentity(first.client, { kimlik: null });
    if (created.durum !== 'yeni') throw new Error(`first device: ${created.durum}`);

    const second = await signIn(backend(), ` ${eposta.toUpperCase()} `);
    expect(second.tokens()?.kullanici.id).toBe(first.tokens()?.kullanici.id);
    expect(await prepareIdentity(second.client, { kimlik: null })).toEqual({ durum: 'kod_gerekli' });
    await expect(recoverIdentity(second.client, makeRecoveryCode())).rejects.toThrow(wrongRecoveryCodeText);
    expect(await recoverIdentity(second.client, created.kurtarmaKodu)).toEqual(created.kimlik);

    // The first device signs in again: it holds the account's key, and nothing is written.
    const again = await signIn(backend(), eposta);
    const sentBefore = again.calls.length;
    expect(await prepareIdentity(again.client, { kimlik: created.kimlik })).toEqual({ durum: 'hazir', kimlik: created.kimlik });
    const sent = again.calls.slice(sentBefore);
    expect(sent.map((call) => call.method)).toEqual(['GET']);
    expect(await backend().sql("SELECT count(*) FROM profiller")).toEqual([['1']]);
    expect(await backend().sql("SELECT count(*) FROM profil_kurtarma")).toEqual([['1']]);
  });
});
