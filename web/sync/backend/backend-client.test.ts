import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../../test-support/test-deferred';
import type { AuthTokens } from './auth-tokens';
import { authTokensFrom } from './auth-tokens';
import { createBackendClient } from './backend-client';
import { SunucuHatasi, networkText } from './sunucu-hatasi';

const config = { url: 'https://sunucu.test', anahtar: 'yayin-anahtari' };
const NOW_S = 1_800_000_000;
const now = () => NOW_S * 1000;

interface Sent {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
}

type Reply = Response | Promise<Response>;

function json(status: number, body: unknown, headers: Record<string, string> = {}): Response {
  return new Response(body === undefined ? '' : JSON.stringify(body), { status, headers });
}

const busy = 'Sunucu şu an yanıt veremiyor; biraz sonra yeniden dene.';
const tooLarge = 'Gönderilen istek sunucunun kabul ettiğinden büyük.';
const nginxPage = (status: number) => () => new Response(`<html>${status}</html>`, { status, headers: { 'Content-Type': 'text/html' } });

/** A fetch that records every request and answers it with `answer`. */
function scriptedFetch(answer: (request: Sent) => Reply) {
  const sent: Sent[] = [];
  const fetchFn = (async (input: RequestInfo | URL, init?: RequestInit) => {
    const request: Sent = {
      url: String(input),
      method: init?.method ?? 'GET',
      headers: { ...(init?.headers as Record<string, string>) },
      body: typeof init?.body === 'string' ? JSON.parse(init.body) : init?.body,
    };
    sent.push(request);
    return answer(request);
  }) as typeof fetch;
  return { sent, fetchFn };
}

function tokens(access: string, expiresInS = 3600): AuthTokens {
  return {
    access_token: access,
    refresh_token: `yenile-${access}`,
    expires_at: NOW_S + expiresInS,
    kullanici: { id: 'u1', eposta: 'ayse@example.com' },
  };
}

const refreshAnswer = (access: string) =>
  json(200, { access_token: access, refresh_token: `yenile-${access}`, expires_in: 3600, user: { id: 'u1', email: 'Ayse@Example.com' } });

const isRefresh = (request: Sent) => request.url.endsWith('/auth/v1/token?grant_type=refresh_token');

function client(answer: (request: Sent) => Reply, stored: AuthTokens | null = tokens('t1')) {
  const { sent, fetchFn } = scriptedFetch(answer);
  const changes: (AuthTokens | null)[] = [];
  const c = createBackendClient(stored, (next) => void changes.push(next), { config, fetch: fetchFn, now });
  return { c, sent, changes };
}

async function failureOf(promise: Promise<unknown>): Promise<{ durum: number; kod: string; message: string }> {
  const error = await promise.then(
    () => {
      throw new Error('expected a failure');
    },
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(SunucuHatasi);
  const { durum, kod, message } = error as SunucuHatasi;
  return { durum, kod, message };
}

afterEach(() => {
  vi.useRealTimers();
});

describe('answers of a REST call', () => {
  it.each([
    ['a JSON body', () => json(200, [{ id: 1 }]), [{ id: 1 }]],
    ['an empty body', () => new Response('', { status: 201 }), null],
    ['a body that is not JSON', () => new Response('tamam', { status: 200 }), 'tamam'],
  ])('%s is the result', async (_, answer, expected) => {
    const { c } = client(answer);
    await expect(c.rest('birimler')).resolves.toEqual(expected);
  });

  it.each([
    ['the backend code and message', () => json(409, { code: '23505', message: 'Bu adres zaten davetli.' }), 409, '23505', 'Bu adres zaten davetli.'],
    ['no code: the status', () => json(400, { msg: 'Eksik alan' }), 400, '400', 'Eksik alan'],
    ['too many calls, whatever the message', () => json(429, { message: 'Yavaş' }), 429, '429', 'Çok sık denendi; biraz bekleyip yeniden dene.'],
    ['too many calls, and how long to wait', () => json(429, { code: 'cok_sik', message: 'Yavaş' }, { 'Retry-After': '45' }), 429, 'cok_sik', 'Çok sık denendi; 45 saniye sonra yeniden dene.'],
    ['a wait of minutes, rounded up', () => json(429, {}, { 'Retry-After': '61' }), 429, '429', 'Çok sık denendi; 2 dakika sonra yeniden dene.'],
    ['a wait of hours', () => json(429, {}, { 'Retry-After': '19800' }), 429, '429', 'Çok sık denendi; 5 saat 30 dakika sonra yeniden dene.'],
    ['a wait given as a date is not read', () => json(429, {}, { 'Retry-After': 'Wed, 21 Oct 2026 07:28:00 GMT' }), 429, '429', 'Çok sık denendi; biraz bekleyip yeniden dene.'],
    ['the backend busy, with its wait', () => json(503, { code: 'sunucu_mesgul', message: 'Meşgul' }, { 'Retry-After': '2' }), 503, 'sunucu_mesgul', 'Sunucu şu an yanıt veremiyor; 2 saniye sonra yeniden dene.'],
    ['nginx without its backend', nginxPage(502), 502, '502', busy],
    ['nginx tired of waiting', nginxPage(504), 504, '504', busy],
    ['a body too large for nginx', nginxPage(413), 413, '413', tooLarge],
    ['a body too large for the backend', () => json(413, { code: 'govde_buyuk', message: 'İstek gövdesi çok büyük.' }), 413, 'govde_buyuk', tooLarge],
    ['a target too long', () => json(414, { code: 'adres_uzun', message: 'x' }), 414, 'adres_uzun', tooLarge],
    ['a head too large', nginxPage(431), 431, '431', tooLarge],
    ['"rate limit" in the message', () => json(400, { error: 'Email Rate Limit exceeded' }), 400, '400', 'Çok sık denendi; biraz bekleyip yeniden dene.'],
    ['a wrong code', () => json(403, { code: 'otp_expired', error_description: 'OTP has expired' }), 403, 'otp_expired', 'Kod yanlış ya da süresi dolmuş.'],
    ['a token that is invalid', () => json(400, { error: 'Token is invalid' }), 400, '400', 'Kod yanlış ya da süresi dolmuş.'],
    ['refused', () => json(403, { message: 'permission denied' }), 403, '403', 'Bu işlem için yetkin yok.'],
    ['a proxy page', () => new Response('<html>Teapot</html>', { status: 418 }), 418, '418', 'Sunucu hatası (418)'],
    ['an empty error', () => new Response('', { status: 500 }), 500, '500', 'Sunucu hatası (500)'],
    ['no answer at all', () => Promise.reject(new TypeError('fetch failed')), 0, 'ag', networkText],
  ])('%s', async (_, answer, durum, kod, message) => {
    const { c } = client(answer);
    expect(await failureOf(c.rest('uyelikler'))).toEqual({ durum, kod, message });
  });

  it('a call that never answers ends at the time limit as no connection', async () => {
    vi.useFakeTimers();
    const { c } = client(() => new Promise<Response>(() => {}));
    const failure = failureOf(c.rest('kayitlar'));
    await vi.advanceTimersByTimeAsync(30_000);
    expect(await failure).toEqual({ durum: 0, kod: 'ag', message: networkText });
  });

  it('sends the key, the bearer, the preference and the body', async () => {
    const { c, sent } = client(() => json(201, []));
    await c.upsert('kayitlar', [{ id: 'a' }], 'birim,varlik,id');
    expect(sent).toEqual([
      {
        url: 'https://sunucu.test/rest/v1/kayitlar?on_conflict=birim,varlik,id',
        method: 'POST',
        headers: {
          apikey: 'yayin-anahtari',
          'Content-Type': 'application/json',
          Prefer: 'resolution=merge-duplicates,return=representation',
          Authorization: 'Bearer t1',
        },
        body: [{ id: 'a' }],
      },
    ]);
  });

  it('refuses a call while signed out without sending it', async () => {
    const { c, sent } = client(() => json(200, []), null);
    expect(await failureOf(c.rest('birimler'))).toEqual({ durum: 401, kod: 'oturum_yok', message: 'Önce giriş yap.' });
    expect(sent).toEqual([]);
  });
});

describe('sign-in', () => {
  it.each([
    ['a pasted link', 'ayse@example.com', ' https://pelko.app/giris#?token=abc%3D&type=signup ', { type: 'signup', token_hash: 'abc=' }],
    ['a link of another type', 'ayse@example.com', 'https://pelko.app/giris?type=magiclink&token=xyz', { type: 'email', token_hash: 'xyz' }],
    ['a typed code with blanks', ' Ayse@Example.com ', ' 123 456 ', { type: 'email', email: 'ayse@example.com', token: '123456' }],
  ])('%s', async (_, eposta, input, body) => {
    const { c, sent, changes } = client(() => refreshAnswer('yeni'), null);
    const signedIn = await c.kodDogrula(eposta, input);
    expect(sent.map((r) => [r.url, r.headers.Authorization, r.body])).toEqual([['https://sunucu.test/auth/v1/verify', undefined, body]]);
    expect(signedIn).toEqual({ access_token: 'yeni', refresh_token: 'yenile-yeni', expires_at: NOW_S + 3600, kullanici: { id: 'u1', eposta: 'ayse@example.com' } });
    expect(changes).toEqual([signedIn]);
    expect(c.oturum).toBe(signedIn);
  });

  it('asks for a code with the address trimmed and in lower case', async () => {
    const { c, sent } = client(() => json(200, {}), null);
    await c.kodGonder('  Ayse@Example.COM ');
    expect(sent[0]!.body).toEqual({ email: 'ayse@example.com', create_user: true });
  });

  it('an answer without tokens is refused, not stored', async () => {
    const { c, changes } = client(() => json(200, { user: { id: 'u1' } }), null);
    await expect(c.kodDogrula('a@b.co', '123456')).rejects.toBeInstanceOf(SunucuHatasi);
    expect(changes).toEqual([]);
    expect(c.oturum).toBeNull();
  });

  it.each([
    ['expires_at', { expires_at: 123, expires_in: 60 }, 123],
    ['expires_in', { expires_in: 60 }, NOW_S + 60],
    ['neither', {}, NOW_S + 3600],
  ])('the end of the tokens from %s', (_, fields, expiresAt) => {
    const reply = { access_token: 'a', refresh_token: 'r', user: { id: 'u', email: 'x@y.z' }, ...fields };
    expect(authTokensFrom(reply, NOW_S * 1000 + 999).expires_at).toBe(expiresAt);
  });
});

describe('fresh tokens', () => {
  it('a token 30 s from its end is refreshed before the call', async () => {
    const { c, sent, changes } = client((r) => (isRefresh(r) ? refreshAnswer('t2') : json(200, [])), tokens('t1', 30));
    await c.rest('birimler');
    expect(sent.map((r) => [r.url.replace(config.url, ''), r.headers.Authorization ?? null, r.body ?? null])).toEqual([
      ['/auth/v1/token?grant_type=refresh_token', null, { refresh_token: 'yenile-t1' }],
      ['/rest/v1/birimler', 'Bearer t2', null],
    ]);
    expect(changes.map((t) => t?.access_token)).toEqual(['t2']);
  });

  it('five calls on an expired token share one refresh', async () => {
    const { c, sent } = client((r) => (isRefresh(r) ? refreshAnswer('t2') : json(200, [])), tokens('t1', -5));
    await Promise.all([1, 2, 3, 4, 5].map((n) => c.rest(`birimler?n=${n}`)));
    expect(sent.filter(isRefresh)).toHaveLength(1);
    expect(sent.filter((r) => !isRefresh(r)).map((r) => r.headers.Authorization)).toEqual(Array(5).fill('Bearer t2'));
  });

  it('a refused refresh signs out and says the session ended', async () => {
    const { c, changes } = client((r) => (isRefresh(r) ? json(400, { error: 'invalid_grant' }) : json(200, [])), tokens('t1', 0));
    expect(await failureOf(c.rest('birimler'))).toEqual({ durum: 401, kod: 'oturum_bitti', message: 'Oturumun süresi doldu; yeniden giriş yap.' });
    expect(changes).toEqual([null]);
    expect(c.oturum).toBeNull();
  });

  it('a refresh that fails otherwise keeps the tokens', async () => {
    const { c, changes } = client((r) => (isRefresh(r) ? json(503, {}) : json(200, [])), tokens('t1', 0));
    expect((await failureOf(c.rest('birimler'))).durum).toBe(503);
    expect(changes).toEqual([]);
    expect(c.oturum?.access_token).toBe('t1');
  });

  it('a 401 refreshes and sends the call once more; a second 401 is raised', async () => {
    let calls = 0;
    const { c, sent } = client((r) => (isRefresh(r) ? refreshAnswer(`t${++calls + 1}`) : json(401, { message: 'JWT geçersiz' })));
    expect((await failureOf(c.rest('birimler'))).message).toBe('Bu işlem için yetkin yok.');
    expect(sent.map((r) => (isRefresh(r) ? 'yenile' : r.headers.Authorization))).toEqual(['Bearer t1', 'yenile', 'Bearer t2']);
  });

  it('a 401 for a token replaced meanwhile is retried with the current one, without a refresh', async () => {
    const slow = deferred<Response>();
    const { c, sent } = client((r) => {
      if (isRefresh(r)) return refreshAnswer('t2');
      if (r.url.endsWith('yavas')) return r.headers.Authorization === 'Bearer t1' ? slow.promise : json(200, 'yavas');
      return r.headers.Authorization === 'Bearer t1' ? json(401, {}) : json(200, 'hizli');
    });
    const slowCall = c.rest('yavas');
    await expect(c.rest('hizli')).resolves.toBe('hizli');
    slow.resolve(json(401, {}));
    await expect(slowCall).resolves.toBe('yavas');
    expect(sent.filter(isRefresh)).toHaveLength(1);
  });

  it('a sign-out during a refresh is not undone by its answer', async () => {
    const answer = deferred<Response>();
    const { c, changes } = client((r) => (isRefresh(r) ? answer.promise : json(200, [])), tokens('t1', 0));
    const pending = failureOf(c.rest('birimler'));
    await c.cikis();
    answer.resolve(refreshAnswer('t2'));
    expect((await pending).kod).toBe('oturum_yok');
    expect(changes).toEqual([null]);
    expect(c.oturum).toBeNull();
  });
});

describe('signing out and deleting the account', () => {
  it('signing out without a connection still clears the tokens', async () => {
    const { c, sent, changes } = client(() => Promise.reject(new TypeError('offline')));
    await c.cikis();
    expect(sent.map((r) => [r.url, r.headers.Authorization])).toEqual([['https://sunucu.test/auth/v1/logout', 'Bearer t1']]);
    expect(changes).toEqual([null]);
    expect(c.oturum).toBeNull();
  });

  it('deleting the account calls the function, then clears the tokens', async () => {
    const { c, sent, changes } = client(() => new Response(null, { status: 204 }));
    await c.hesabiSil();
    expect(sent.map((r) => [r.url, r.method, r.body])).toEqual([['https://sunucu.test/rest/v1/rpc/hesabimi_sil', 'POST', {}]]);
    expect(changes).toEqual([null]);
  });

  it('a failed deletion keeps the tokens', async () => {
    const { c, changes } = client(() => json(500, { message: 'Silinemedi' }));
    expect((await failureOf(c.hesabiSil())).message).toBe('Silinemedi');
    expect(changes).toEqual([]);
    expect(c.oturum?.access_token).toBe('t1');
  });

  it('the token callback is awaited before the call ends', async () => {
    const stored = deferred();
    const { fetchFn } = scriptedFetch(() => json(200, {}));
    const c = createBackendClient(tokens('t1'), () => stored.promise, { config, fetch: fetchFn, now });
    let done = false;
    const out = c.cikis().then(() => (done = true));
    await new Promise((r) => setTimeout(r, 0));
    expect(done).toBe(false);
    stored.resolve();
    await out;
    expect(done).toBe(true);
  });
});
