// The phone test peer against the page's own pairing code: each reads the
// other's packages, and the peer plays both flows over HTTP against the
// in-memory backend, signed in by the code the service drops into a mail
// folder.

import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { SunucuHatasi } from '../sync/backend/sunucu-hatasi';
import { newPairingCode, pairingQrText, type PairingCode } from '../sync/pairing/pairing-code';
import { openIdentity, sealIdentity } from '../sync/pairing/pairing-package';
import { pollPairing, startPairing } from '../sync/pairing/pairing-rows';
import { FakeBackend, type FakeUser } from '../test-support/fake-backend';
import { recoveryFixture } from '../test-support/recovery-fixture';
import { decryptRecord } from '../sync/crypto/record-cipher';
import { newUnitKey } from '../sync/crypto/unit-key';
import { openPairing, readPairingQr, sealForPairing, sealRecord, signInByMailDrop, type PhoneSession } from './phone-peer.mjs';

const ayse: FakeUser = { id: '11111111-1111-4111-8111-111111111111', eposta: 'ayse@example.com' };
const account = recoveryFixture.kimlik;
const URL_BASE = 'http://backend.test';
const ANAHTAR = 'yayinlanabilir-anahtar';

describe('pairing packages', () => {
  it('the QR text has four fields the phone reads back', () => {
    const code = newPairingCode();
    expect(pairingQrText(code).split(':')).toHaveLength(4);
    expect(readPairingQr(pairingQrText(code))).toEqual(code);
  });

  it('open on the other side in both directions', async () => {
    const code = newPairingCode();
    expect(openPairing(await sealIdentity(account, code, ayse.id), code, ayse.id)).toEqual(account);
    expect(await openIdentity(sealForPairing(account, code, ayse.id), code, ayse.id)).toEqual(account);
  });

  const other = newPairingCode();
  it.each<[string, (code: PairingCode) => PairingCode, string]>([
    ['another user id', (code) => code, '22222222-2222-4222-8222-222222222222'],
    ['another row id', (code) => ({ ...code, id: other.id }), ayse.id],
    ['another secret', (code) => ({ ...code, sir: other.sir }), ayse.id],
  ])('a package opened with %s fails', async (_, change, userId) => {
    const code = newPairingCode();
    await expect(openIdentity(sealForPairing(account, code, ayse.id), change(code), userId)).rejects.toThrow();
    expect(() => openPairing(sealForPairing(account, code, ayse.id), change(code), userId)).toThrow();
  });
});

describe('records', () => {
  it('sealed by the peer open with the page’s cipher, and only under their own unit, entity and id', async () => {
    const key = newUnitKey();
    const data = { limit: 5_000_000, gelecek_alan: { v: 42, metin: 'ğüş' } };
    const sealed = sealRecord(key, 'birim', 'sources', 'kart', data);
    expect(await decryptRecord(key, 'birim', 'sources', 'kart', sealed)).toEqual(data);
    await expect(decryptRecord(key, 'birim', 'sources', 'kart-2', sealed)).rejects.toThrow();
  });
});

// ---- the service in memory, over HTTP ----

/** The service's mail as it writes it into the drop folder: headers, then the body in base64. */
function mailText(to: string, body: string): string {
  const encoded = Buffer.from(body, 'utf8').toString('base64').match(/.{1,76}/g)!.join('\r\n');
  return `From: Pelko <giris@example.com>\r\nTo: <${to}>\r\nSubject: =?UTF-8?B?${Buffer.from('Pelko giriş kodun').toString('base64')}?=\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n${encoded}\r\n`;
}

/** `fetch` answered by the in-memory backend: sign-in by a mailed code, and its REST tables. */
function serviceFetch(backend: FakeBackend, mailDrop: string, users: FakeUser[]): typeof fetch {
  const codes = new Map<string, string>();
  let mails = 0;
  const json = (status: number, value: unknown) => new Response(value === null ? '' : JSON.stringify(value), { status });
  return async (input, init) => {
    const url = new URL(String(input));
    const headers = new Headers(init?.headers);
    const body = init?.body ? JSON.parse(String(init.body)) : undefined;
    if (headers.get('apikey') !== ANAHTAR) return json(401, { message: 'apikey' });
    if (url.pathname === '/auth/v1/otp') {
      const code = String(100000 + Math.floor(Math.random() * 900000));
      codes.set(body.email, code);
      const name = `2026-03-15T10:00:00.${String(++mails).padStart(3, '0')}Z-abc.eml`;
      await writeFile(path.join(mailDrop, name), mailText(body.email, `Merhaba,\n\nPelko'ya giriş kodun: ${code}\n\nKod 10 dakika geçerlidir.\n`));
      return json(200, {});
    }
    if (url.pathname === '/auth/v1/verify') {
      const user = users.find((u) => u.eposta === body.email);
      if (!user || codes.get(body.email) !== body.token) return json(403, { msg: 'Token has expired or is invalid' });
      return json(200, { access_token: `erisim-${user.id}`, refresh_token: 'r', expires_in: 3600, user: { id: user.id, email: user.eposta } });
    }
    const user = users.find((u) => headers.get('Authorization') === `Bearer erisim-${u.id}`);
    if (!user || !url.pathname.startsWith('/rest/v1/')) return json(401, { message: 'JWT' });
    try {
      const reply = await backend.client(user).rest(url.pathname.slice('/rest/v1/'.length) + url.search, {
        method: init?.method ?? 'GET',
        body,
        tercih: headers.get('Prefer') ?? '',
      });
      return json(200, reply ?? null);
    } catch (failure) {
      if (failure instanceof SunucuHatasi) return json(failure.durum, { message: failure.message });
      throw failure;
    }
  };
}

describe('the phone against the service', () => {
  let mailDrop: string;
  let backend: FakeBackend;
  let phone: PhoneSession;

  beforeEach(async () => {
    mailDrop = await mkdtemp(path.join(tmpdir(), 'pelko-posta-'));
    backend = new FakeBackend();
    backend.tables.profiller!.push({ kullanici: ayse.id, eposta: ayse.eposta, acik_anahtar: account.acik });
    const fetch = serviceFetch(backend, mailDrop, [ayse, { id: '33333333-3333-4333-8333-333333333333', eposta: 'baska@example.com' }]);
    // A mail left over from earlier and one to someone else must not be taken for this sign-in.
    await writeFile(path.join(mailDrop, '2026-03-15T09:00:00.000Z-old.eml'), mailText(ayse.eposta, "Pelko'ya giriş kodun: 000000\n"));
    await signInByMailDrop({ url: URL_BASE, anahtar: ANAHTAR, eposta: 'baska@example.com', mailDrop, fetch });
    phone = await signInByMailDrop({ url: URL_BASE, anahtar: ANAHTAR, eposta: ' Ayse@Example.com ', mailDrop, fetch });
  });

  afterEach(() => rm(mailDrop, { recursive: true, force: true }));

  it('signs in as the account', () => {
    expect(phone.userId).toBe(ayse.id);
  });

  it('takes the identity this computer gives, and the computer then sees it given', async () => {
    const computer = backend.client(ayse);
    const code = await startPairing(computer, account);
    expect(await pollPairing(computer, code, true)).toEqual({ durum: 'bekliyor' });
    expect(await phone.takeIdentity(pairingQrText(code))).toEqual(account);
    expect(await phone.readRow(code.id)).toBeNull();
    expect(await pollPairing(computer, code, true)).toEqual({ durum: 'verildi' });
  });

  it('gives its identity to the computer waiting for it', async () => {
    const computer = backend.client(ayse);
    const code = await startPairing(computer, null);
    expect(await phone.readRow(code.id)).toEqual({ id: code.id, paket: null });
    expect(await pollPairing(computer, code, false)).toEqual({ durum: 'bekliyor' });
    await phone.giveIdentity(pairingQrText(code), account);
    expect(await pollPairing(computer, code, false)).toEqual({ durum: 'alindi', kimlik: account });
    expect(await phone.readRow(code.id)).toBeNull();
  });
});
