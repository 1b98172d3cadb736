// The phone in browser and service tests: the other device of a pairing,
// signed in to the same account. It speaks to the hosted backend over HTTP
// and does its cryptography with node:crypto's classic API (hkdfSync,
// createCipheriv), sharing no code with the page, so that a package only
// passes when both sides follow the same format to the byte.
//
//   const phone = await signInByMailDrop({ url, anahtar, eposta, mailDrop });
//   await phone.takeIdentity(qrText);          // the computer gives its key
//   await phone.giveIdentity(qrText, kimlik);  // the computer receives one

import { createCipheriv, createDecipheriv, hkdfSync, randomBytes } from 'node:crypto';
import { mailNames, waitForCode } from './harness/mail-drop.mjs';

const b64u = (bytes) => Buffer.from(bytes).toString('base64url');
const unb64u = (text) => Buffer.from(text, 'base64url');

/** The id and secret of a pairing QR text "pelko-esle:1:<id>:<sir>". */
export function readPairingQr(text) {
  const fields = String(text).split(':');
  if (fields.length !== 4 || fields[0] !== 'pelko-esle' || fields[1] !== '1') throw new Error(`not a pairing QR text: ${text}`);
  const [, , id, sir] = fields;
  if (!/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/.test(id)) throw new Error(`not a v4 UUID: ${id}`);
  if (unb64u(sir).length !== 32 || b64u(unb64u(sir)) !== sir) throw new Error('the secret is not 32 bytes of base64url');
  return { id, sir };
}

function pairingKey({ id, sir }) {
  return Buffer.from(hkdfSync('sha256', unb64u(sir), Buffer.from(id, 'utf8'), Buffer.from('pelko-cihaz-eslestirme', 'utf8'), 32));
}

const aad = (code, userId) => Buffer.from(`${userId}|${code.id}`, 'utf8');

/** The identity sealed for one code and account: "v1.<IV>.<ciphertext and tag>". */
export function sealForPairing(kimlik, code, userId) {
  const iv = randomBytes(12);
  const cipher = createCipheriv('aes-256-gcm', pairingKey(code), iv);
  cipher.setAAD(aad(code, userId));
  const plain = Buffer.from(JSON.stringify({ acik: kimlik.acik, ozel: kimlik.ozel }), 'utf8');
  const sealed = Buffer.concat([cipher.update(plain), cipher.final(), cipher.getAuthTag()]);
  return ['v1', b64u(iv), b64u(sealed)].join('.');
}

export function openPairing(paket, code, userId) {
  const parts = String(paket).split('.');
  if (parts.length !== 3 || parts[0] !== 'v1') throw new Error('not a pairing package');
  const [iv, sealed] = parts.slice(1).map(unb64u);
  const decipher = createDecipheriv('aes-256-gcm', pairingKey(code), iv);
  decipher.setAAD(aad(code, userId));
  decipher.setAuthTag(sealed.subarray(sealed.length - 16));
  const plain = Buffer.concat([decipher.update(sealed.subarray(0, sealed.length - 16)), decipher.final()]);
  const { acik, ozel } = JSON.parse(plain.toString('utf8'));
  if (typeof acik !== 'string' || typeof ozel !== 'string') throw new Error('the package lacks acik or ozel');
  return { acik, ozel };
}

/**
 * A record's data sealed with its unit's key, as every device of the
 * account seals it: "v1.<IV>.<ciphertext and tag>", bound to
 * "<unit>|<entity>|<id>".
 */
export function sealRecord(unitKey, unit, entity, id, data) {
  const iv = randomBytes(12);
  const cipher = createCipheriv('aes-256-gcm', unb64u(unitKey), iv);
  cipher.setAAD(Buffer.from(`${unit}|${entity}|${id}`, 'utf8'));
  const sealed = Buffer.concat([cipher.update(Buffer.from(JSON.stringify(data), 'utf8')), cipher.final(), cipher.getAuthTag()]);
  return ['v1', b64u(iv), b64u(sealed)].join('.');
}

async function answerOf(response, what) {
  const text = await response.text();
  if (!response.ok) throw new Error(`${what}: ${response.status} ${text}`);
  return text === '' ? null : JSON.parse(text);
}

/**
 * A phone signed in as `userId` with `accessToken`. `url` is the backend's
 * base address, `anahtar` its publishable key.
 */
export function phoneSession({ url, anahtar, accessToken, userId, fetch = globalThis.fetch }) {
  async function rest(method, pathAndQuery, body, prefer = 'return=minimal') {
    const headers = { apikey: anahtar, Authorization: `Bearer ${accessToken}`, 'Content-Type': 'application/json' };
    if (method !== 'GET') headers.Prefer = prefer;
    const init = { method, headers };
    if (body !== undefined) init.body = JSON.stringify(body);
    return answerOf(await fetch(`${url}/rest/v1/${pathAndQuery}`, init), `${method} ${pathAndQuery}`);
  }
  const byId = (id) => `eslestirmeler?id=eq.${encodeURIComponent(id)}`;

  /** The pairing row, or null when there is none. */
  async function readRow(id) {
    const rows = await rest('GET', `eslestirmeler?select=id,paket&id=eq.${encodeURIComponent(id)}`);
    return rows[0] ?? null;
  }

  return {
    userId,
    readRow,
    /** The rows a GET of `/rest/v1/<pathAndQuery>` answers. */
    read: (pathAndQuery) => rest('GET', pathAndQuery),
    /** Records sealed with the unit's key and sent, as the phone app sends them. */
    sendRecords: (unit, unitKey, keyVersion, records) =>
      rest(
        'POST',
        'kayitlar?on_conflict=birim,varlik,id',
        records.map(({ entity, id, data }) => ({
          birim: unit,
          varlik: entity,
          id,
          sifreli: sealRecord(unitKey, unit, entity, id, data),
          anahtar_surumu: keyVersion,
          silindi: false,
        })),
        'resolution=merge-duplicates,return=minimal',
      ),

    /** Reads the computer's package, opens it and deletes the row. */
    async takeIdentity(qrText) {
      const code = readPairingQr(qrText);
      const row = await readRow(code.id);
      if (!row || typeof row.paket !== 'string') throw new Error('no package in the pairing row');
      const kimlik = openPairing(row.paket, code, userId);
      await rest('DELETE', byId(code.id));
      return kimlik;
    },

    /** Writes this phone's identity, sealed, into the computer's waiting row. */
    async giveIdentity(qrText, kimlik) {
      const code = readPairingQr(qrText);
      await rest('PATCH', byId(code.id), { paket: sealForPairing(kimlik, code, userId) });
    },
  };
}

// ---- sign-in through the mail drop ----

/**
 * Signs in as the phone: asks for a code, takes it from the mail the service
 * dropped into `mailDrop` for the address, and verifies it.
 */
export async function signInByMailDrop({ url, anahtar, eposta, mailDrop, fetch = globalThis.fetch, waitMs = 10_000 }) {
  const address = eposta.trim().toLowerCase();
  const post = async (where, body) =>
    answerOf(
      await fetch(`${url}/auth/v1/${where}`, {
        method: 'POST',
        headers: { apikey: anahtar, 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
      }),
      `POST /auth/v1/${where}`,
    );
  const before = await mailNames(mailDrop);
  await post('otp', { email: address, create_user: true });
  const token = await waitForCode(mailDrop, address, before, waitMs);
  const signedIn = await post('verify', { type: 'email', email: address, token });
  return phoneSession({ url, anahtar, accessToken: signedIn.access_token, userId: signedIn.user.id, fetch });
}
