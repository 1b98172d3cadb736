// Where the hosted backend is and the publishable key that names this
// application to it. Both come from the build settings (config/backend.json,
// overridable by PELKO_BACKEND_URL and PELKO_BACKEND_KEY at build time); the
// host's content-security policy allows the same origin.
//
// The loopback test host serves the page over http from 127.0.0.1 and relays
// /auth/v1/ and /rest/v1/ to the backend it was started with: there the page
// calls its own origin, which its policy allows as 'self'. The window serves
// the page on its own scheme, so this never applies to it.

export interface BackendConfig {
  /** The base address, without a trailing "/". */
  url: string;
  /** The publishable client key, sent as `apikey` with every call. */
  anahtar: string;
}

declare const __PELKO_BACKEND__: BackendConfig | undefined;

function underTestHost(): string | null {
  if (typeof location === 'undefined') return null;
  return location.protocol === 'http:' && location.hostname === '127.0.0.1' ? location.origin : null;
}

function built(): BackendConfig {
  if (typeof __PELKO_BACKEND__ === 'undefined') throw new Error('Sunucu ayarları bu derlemede yok.');
  return Object.freeze({ url: underTestHost() ?? __PELKO_BACKEND__.url, anahtar: __PELKO_BACKEND__.anahtar });
}

export const backendConfig: BackendConfig = built();
