// The sign-in tokens as the page keeps them, built from a sign-in or refresh
// answer of the backend.

import { unreadableAnswer } from './sunucu-hatasi';

export interface AuthTokens {
  access_token: string;
  refresh_token: string;
  /** Whole seconds since the Unix epoch. */
  expires_at: number;
  kullanici: { id: string; eposta: string };
}

const DEFAULT_LIFETIME_S = 3600;

function text(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

function finite(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/**
 * `nowMs`: the time of the answer. An answer without the tokens or the user
 * (a proxy's page, a changed service) is refused rather than stored, since
 * every later call would go out with nothing in place of a token.
 */
export function authTokensFrom(reply: unknown, nowMs: number): AuthTokens {
  const body = (typeof reply === 'object' && reply !== null ? reply : {}) as Record<string, unknown>;
  const user = (typeof body.user === 'object' && body.user !== null ? body.user : {}) as Record<string, unknown>;
  if (!text(body.access_token) || !text(body.refresh_token) || !text(user.id)) {
    throw unreadableAnswer();
  }
  const now = Math.floor(nowMs / 1000);
  const expires_at = finite(body.expires_at)
    ? body.expires_at
    : now + (finite(body.expires_in) ? body.expires_in : DEFAULT_LIFETIME_S);
  return {
    access_token: body.access_token,
    refresh_token: body.refresh_token,
    expires_at,
    kullanici: { id: user.id, eposta: typeof user.email === 'string' ? user.email.toLowerCase() : '' },
  };
}
