// For tests against the real hosted backend: one pelko-server and database
// per test file (see ../harness/backend.mjs), people signed in through the
// mail drop with the page's own backend client, and their devices.

import { afterAll, beforeAll } from 'vitest';
import { createBackendClient, type BackendClient } from '../../sync/backend/backend-client';
import type { AuthTokens } from '../../sync/backend/auth-tokens';
import { signedInUser } from '../../sync/backend/rows';
import { prepareIdentity } from '../../sync/crypto/account-identity';
import { emptySyncState } from '../../sync/sync-state';
import { emptyState, type Device } from '../../test-support/sync-world';
import type { AppState } from '../../state/store';
import { backendMissing, startBackend, stopOwnCluster, type TestBackend } from '../harness/backend.mjs';

/** Why these tests cannot run here; they are skipped then, as the backend's own tests are. */
export const serviceMissing: string | null = backendMissing();

/** Starts the backend before the file's tests and stops it after them. */
export function useBackend(): () => TestBackend {
  let backend: TestBackend | null = null;
  beforeAll(async () => {
    backend = await startBackend();
  }, 60_000);
  afterAll(async () => {
    await backend?.stop();
    await stopOwnCluster();
  });
  return () => {
    if (!backend) throw new Error('the backend did not start');
    return backend;
  };
}

export interface SentCall {
  method: string;
  /** The path after the base address, with its query. */
  path: string;
}

export interface SignedIn {
  client: BackendClient;
  /** Every call the client sent, in order. */
  calls: SentCall[];
  tokens: () => AuthTokens | null;
}

/** Signs `eposta` in with the page's client, the code read from the mail drop. */
export async function signIn(backend: TestBackend, eposta: string): Promise<SignedIn> {
  const calls: SentCall[] = [];
  let tokens: AuthTokens | null = null;
  const counting: typeof fetch = (input, init) => {
    const url = new URL(String(input));
    calls.push({ method: init?.method ?? 'GET', path: url.pathname + url.search });
    return fetch(input, init);
  };
  const client = createBackendClient(
    null,
    (next) => {
      tokens = next;
    },
    { config: { url: backend.url, anahtar: backend.anahtar }, fetch: counting },
  );
  const code = await backend.signInCode(eposta, () => client.kodGonder(eposta));
  await client.kodDogrula(eposta, code);
  return { client, calls, tokens: () => tokens };
}

/** A device of a person whose account's first sign-in this is: its identity is new. */
export async function firstDevice(backend: TestBackend, eposta: string, state: AppState = emptyState()): Promise<Device & SignedIn> {
  const signedIn = await signIn(backend, eposta);
  const prepared = await prepareIdentity(signedIn.client, { kimlik: null });
  if (prepared.durum !== 'yeni') throw new Error(`${eposta}: expected a new identity, got ${prepared.durum}`);
  const user = signedInUser(signedIn.client);
  return {
    ...signedIn,
    person: { user, kimlik: prepared.kimlik },
    state,
    durum: { ...emptySyncState(), acik: true, kimlik: prepared.kimlik },
  };
}
