// Device pairing against the real backend, the phone played by the test peer
// (node:crypto, sharing no code with the page) in both directions.

import { describe, expect, it } from 'vitest';
import { createIdentity } from '../../sync/crypto/identity';
import { pairingQrText } from '../../sync/pairing/pairing-code';
import { foreignIdentityText, pollPairing, startPairing } from '../../sync/pairing/pairing-rows';
import { signInByMailDrop } from '../phone-peer.mjs';
import { firstDevice, serviceMissing, signIn, useBackend } from './service-world';

describe.skipIf(serviceMissing !== null)('pairing with a phone on the real backend', () => {
  const backend = useBackend();
  const phoneOf = (eposta: string) => signInByMailDrop({ url: backend().url, anahtar: backend().anahtar, eposta, mailDrop: backend().mailDrop });
  const pairingRows = () => backend().sql('SELECT count(*) FROM eslestirmeler');

  it('gives this computer’s identity to the phone, and takes the phone’s on a new computer', async () => {
    const eposta = 'esle@example.test';
    const computer = await firstDevice(backend(), eposta);
    const phone = await phoneOf(eposta);

    const giving = await startPairing(computer.client, computer.person.kimlik);
    expect(await pollPairing(computer.client, giving, true)).toEqual({ durum: 'bekliyor' });
    expect(await phone.takeIdentity(pairingQrText(giving))).toEqual(computer.person.kimlik);
    expect(await pollPairing(computer.client, giving, true)).toEqual({ durum: 'verildi' });

    const newComputer = await signIn(backend(), eposta);
    const receiving = await startPairing(newComputer.client, null);
    expect(await pollPairing(newComputer.client, receiving, false)).toEqual({ durum: 'bekliyor' });
    await phone.giveIdentity(pairingQrText(receiving), computer.person.kimlik);
    expect(await pollPairing(newComputer.client, receiving, false)).toEqual({ durum: 'alindi', kimlik: computer.person.kimlik });
    expect(await pairingRows()).toEqual([['0']]);
  });

  it('refuses an identity that is not the account’s, and leaves no row behind', async () => {
    const eposta = 'yabanci-anahtar@example.test';
    await firstDevice(backend(), eposta);
    const phone = await phoneOf(eposta);
    const computer = await signIn(backend(), eposta);
    const code = await startPairing(computer.client, null);
    await phone.giveIdentity(pairingQrText(code), await createIdentity());
    await expect(pollPairing(computer.client, code, false)).rejects.toThrow(foreignIdentityText);
    expect(await pairingRows()).toEqual([['0']]);
  });
});
