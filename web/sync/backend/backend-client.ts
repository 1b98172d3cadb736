// The page's only way to the hosted backend: sign-in by an e-mail code, fresh
// tokens, sign-out, account deletion and authorised REST calls.
//
// Two rules keep a user signed in while several calls run at once. The
// backend replaces the refresh token on every refresh and refuses the old one,
// so there is never more than one refresh in flight: every caller that finds
// the token stale awaits the same one. And a call refused with 401 after the
// token it carried was already replaced is sent again with the current token,
// not refreshed once more.
//
// Every call has a time limit. Sync passes never overlap, so a call that hangs
// for good would stop syncing for the rest of the page's life.

import type { AuthTokens } from './auth-tokens';
import { authTokensFrom } from './auth-tokens';
import type { BackendConfig } from './backend-config';
import { backendConfig } from './backend-config';
import { normalEmail, verifyBody } from './sign-in-input';
import { SunucuHatasi, answerFailure, noAnswer, notSignedIn, retryAfterSeconds, sessionEndedText } from './sunucu-hatasi';

export interface RestOptions {
  method?: string;
  /** Sent as JSON; a text is sent as it stands. */
  body?: unknown;
  /** The `Prefer` header. */
  tercih?: string;
  headers?: Record<string, string>;
}

export interface BackendClient {
  /** The current tokens; null when signed out. */
  readonly oturum: AuthTokens | null;
  kodGonder(eposta: string): Promise<void>;
  /** `input`: the code from the mail, or the sign-in link pasted whole. */
  kodDogrula(eposta: string, input: string): Promise<AuthTokens>;
  cikis(): Promise<void>;
  hesabiSil(): Promise<void>;
  /** `path`: the table name and query after "/rest/v1/". Yields the answer's body. */
  rest(path: string, options?: RestOptions): Promise<unknown>;
  /** Inserts or merges rows; yields the stored rows. */
  upsert(table: string, rows: readonly unknown[], conflictColumns?: string): Promise<unknown>;
}

/** Awaited on every change of the tokens; null when they are cleared. */
export type TokenCallback = (tokens: AuthTokens | null) => void | Promise<void>;

export interface ClientOptions {
  /** The build's settings unless given (tests, a relay on the page's own origin). */
  config?: BackendConfig;
  fetch?: typeof fetch;
  /** Milliseconds since the Unix epoch. */
  now?: () => number;
  /** The time limit of one call, in milliseconds. */
  timeoutMs?: number;
}

export const callTimeLimitMs = 30_000;
/** A token this close to its end is refreshed before it is used. */
const REFRESH_MARGIN_S = 60;

interface Request {
  path: string;
  method: string;
  body?: unknown;
  headers?: Record<string, string>;
  /** The access token to send; none for the sign-in calls. */
  bearer?: string;
}

interface Answer {
  status: number;
  body: unknown;
  /** How long the server said to wait (Retry-After), in seconds. */
  retryAfterS?: number;
}

function failureOf(answer: Answer): SunucuHatasi {
  return answerFailure(answer.status, answer.body, answer.retryAfterS);
}

function bodyOf(text: string): unknown {
  if (text === '') return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

export function createBackendClient(
  stored: AuthTokens | null,
  onTokens: TokenCallback,
  options: ClientOptions = {},
): BackendClient {
  const config = options.config ?? backendConfig;
  const fetchFn = options.fetch ?? ((input, init) => globalThis.fetch(input, init));
  const now = options.now ?? Date.now;
  const timeoutMs = options.timeoutMs ?? callTimeLimitMs;
  let tokens = stored;
  let refreshing: Promise<AuthTokens> | null = null;

  async function setTokens(next: AuthTokens | null): Promise<void> {
    tokens = next;
    await onTokens(next);
  }

  async function send({ path, method, body, headers, bearer }: Request): Promise<Answer> {
    const all: Record<string, string> = { apikey: config.anahtar, 'Content-Type': 'application/json', ...headers };
    if (bearer !== undefined) all.Authorization = `Bearer ${bearer}`;
    const init: RequestInit = { method, headers: all };
    if (body !== undefined) init.body = typeof body === 'string' ? body : JSON.stringify(body);
    const abort = new AbortController();
    init.signal = abort.signal;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const expired = new Promise<never>((_, reject) => {
      timer = setTimeout(() => {
        abort.abort();
        reject(noAnswer());
      }, timeoutMs);
    });
    try {
      const exchange = (async () => {
        const response = await fetchFn(config.url + path, init);
        const answer: Answer = { status: response.status, body: bodyOf(await response.text()) };
        const retryAfterS = retryAfterSeconds(response.headers.get('Retry-After'));
        if (retryAfterS !== undefined) answer.retryAfterS = retryAfterS;
        return answer;
      })();
      exchange.catch(() => {}); // settled after the time limit: nobody waits for it any more
      return await Promise.race([exchange, expired]);
    } catch (failure) {
      throw failure instanceof SunucuHatasi ? failure : noAnswer();
    } finally {
      clearTimeout(timer);
    }
  }

  async function call(request: Request): Promise<unknown> {
    const answer = await send(request);
    if (answer.status < 200 || answer.status > 299) throw failureOf(answer);
    return answer.body;
  }

  async function refreshFrom(from: AuthTokens): Promise<AuthTokens> {
    const answer = await send({
      path: '/auth/v1/token?grant_type=refresh_token',
      method: 'POST',
      body: { refresh_token: from.refresh_token },
    });
    // A sign-out or a new sign-in while the refresh was under way wins.
    if (tokens !== from) {
      if (tokens === null) throw notSignedIn();
      return tokens;
    }
    if (answer.status === 400 || answer.status === 401) {
      await setTokens(null);
      throw new SunucuHatasi(401, 'oturum_bitti', sessionEndedText);
    }
    if (answer.status < 200 || answer.status > 299) throw failureOf(answer);
    const next = authTokensFrom(answer.body, now());
    await setTokens(next);
    return next;
  }

  /** One refresh at a time: a caller that comes while one runs gets its outcome. */
  function refresh(): Promise<AuthTokens> {
    if (refreshing) return refreshing;
    if (tokens === null) return Promise.reject(notSignedIn());
    const running = refreshFrom(tokens).finally(() => {
      if (refreshing === running) refreshing = null;
    });
    refreshing = running;
    return running;
  }

  async function currentTokens(): Promise<AuthTokens> {
    if (refreshing) return refreshing;
    if (tokens === null) throw notSignedIn();
    if (tokens.expires_at - REFRESH_MARGIN_S < now() / 1000) return refresh();
    return tokens;
  }

  /** The tokens to retry a call with after a 401 for the access token it carried. */
  async function tokensAfterRefusal(sentWith: string): Promise<AuthTokens> {
    if (refreshing) return refreshing;
    if (tokens === null) throw notSignedIn();
    return tokens.access_token === sentWith ? refresh() : tokens;
  }

  async function rest(path: string, options: RestOptions = {}): Promise<unknown> {
    const headers = { ...options.headers };
    if (options.tercih !== undefined) headers.Prefer = options.tercih;
    const request = (bearer: string): Request => ({
      path: `/rest/v1/${path}`,
      method: options.method ?? 'GET',
      body: options.body,
      headers,
      bearer,
    });
    const first = await currentTokens();
    const answer = await send(request(first.access_token));
    if (answer.status === 401) {
      const again = await tokensAfterRefusal(first.access_token);
      return call(request(again.access_token));
    }
    if (answer.status < 200 || answer.status > 299) throw failureOf(answer);
    return answer.body;
  }

  return {
    get oturum() {
      return tokens;
    },

    async kodGonder(eposta) {
      await call({ path: '/auth/v1/otp', method: 'POST', body: { email: normalEmail(eposta), create_user: true } });
    },

    async kodDogrula(eposta, input) {
      const reply = await call({ path: '/auth/v1/verify', method: 'POST', body: verifyBody(eposta, input) });
      const next = authTokensFrom(reply, now());
      await setTokens(next);
      return next;
    },

    async cikis() {
      if (tokens !== null) {
        try {
          await send({ path: '/auth/v1/logout', method: 'POST', bearer: tokens.access_token });
        } catch {
          // Offline or refused: the tokens are dropped on this device all the same.
        }
      }
      await setTokens(null);
    },

    async hesabiSil() {
      if (tokens === null) return;
      await rest('rpc/hesabimi_sil', { method: 'POST', body: '{}' });
      await setTokens(null);
    },

    rest,

    upsert(table, rows, conflictColumns) {
      const query = conflictColumns === undefined ? '' : `?on_conflict=${conflictColumns}`;
      return rest(`${table}${query}`, {
        method: 'POST',
        body: rows,
        tercih: 'resolution=merge-duplicates,return=representation',
      });
    },
  };
}
