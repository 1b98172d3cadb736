// Where the hosted backend is and the publishable key that names this
// application to it. Both come from the build settings (config/backend.json,
// overridable by PELKO_BACKEND_URL and PELKO_BACKEND_KEY at build time); the
// host's content-security policy allows the same origin.

export interface BackendConfig {
  /** The base address, without a trailing "/". */
  url: string;
  /** The publishable client key, sent as `apikey` with every call. */
  anahtar: string;
}

declare const __PELKO_BACKEND__: BackendConfig | undefined;

function built(): BackendConfig {
  if (typeof __PELKO_BACKEND__ === 'undefined') throw new Error('Sunucu ayarları bu derlemede yok.');
  return Object.freeze({ url: __PELKO_BACKEND__.url, anahtar: __PELKO_BACKEND__.anahtar });
}

export const backendConfig: BackendConfig = built();
