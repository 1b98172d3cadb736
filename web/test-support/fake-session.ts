// For tests: backend clients over a FakeBackend that sign in, out and delete
// the account as the real client does (the tokens change through the token
// callback), with switches that hold calls back once they are sent, fail
// calls, lose the answers of calls carried out, or fail the account deletion.

import type { AuthTokens } from '../sync/backend/auth-tokens';
import type { BackendClient, RestOptions, TokenCallback } from '../sync/backend/backend-client';
import { SunucuHatasi, notSignedIn } from '../sync/backend/sunucu-hatasi';
import type { ClientFactory } from '../sync/sync-controller';
import type { CallHook, FakeBackend, FakeUser } from './fake-backend';
import { restOnlyClient } from './rest-only-client';

export const tokensFor = (user: FakeUser): AuthTokens => ({
  access_token: `a-${user.id}`,
  refresh_token: `r-${user.id}`,
  expires_at: 4e9,
  kullanici: user,
});

export const deletionFailedText = 'Sunucu hatası (500)';

export interface FakeSession {
  /** What the provider builds its client with. */
  createClient: ClientFactory;
  /** The client built last. */
  client(): BackendClient;
  /** Awaited by every call after it has been sent with the tokens of the moment. */
  beforeAnswer: ((path: string, options: RestOptions) => Promise<void> | void) | null;
  /** Sees every call: may fail it (throw) or answer it. */
  fault: CallHook | null;
  /** Whether the answer to a call the backend carried out is lost on its way back (the call then fails as without a connection). */
  loseAnswer: ((path: string, options: RestOptions) => boolean) | null;
  failDeletion: boolean;
  /** Account deletions that went through. */
  deleted: string[];
}

export function fakeSession(backend: FakeBackend, people: readonly FakeUser[]): FakeSession {
  let built: BackendClient | null = null;
  const session: FakeSession = {
    beforeAnswer: null,
    fault: null,
    loseAnswer: null,
    failDeletion: false,
    deleted: [],
    client: () => built!,
    createClient(stored: AuthTokens | null, onTokens: TokenCallback): BackendClient {
      let tokens = stored;
      const setTokens = async (next: AuthTokens | null) => {
        tokens = next;
        await onTokens(next);
      };
      const rest = async (path: string, options: RestOptions = {}): Promise<unknown> => {
        if (tokens === null) throw notSignedIn();
        const user = people.find((person) => person.id === tokens!.kullanici.id)!;
        await session.beforeAnswer?.(path, options);
        const answer = await backend.client(user, (call) => session.fault?.(call)).rest(path, options);
        if (session.loseAnswer?.(path, options)) throw new SunucuHatasi(0, 'ag', 'Sunucuya ulaşılamadı; internet bağlantını kontrol et.');
        return answer;
      };
      built = {
        ...restOnlyClient({ id: '', eposta: '' }, rest),
        get oturum() {
          return tokens;
        },
        kodGonder: async () => {},
        async kodDogrula(eposta) {
          const user = people.find((person) => person.eposta === eposta.trim().toLowerCase());
          if (!user) throw new SunucuHatasi(403, 'otp_expired', 'Kod yanlış ya da süresi dolmuş.');
          await setTokens(tokensFor(user));
          return tokensFor(user);
        },
        cikis: () => setTokens(null),
        async hesabiSil() {
          if (tokens === null) return;
          if (session.failDeletion) throw new SunucuHatasi(500, '500', deletionFailedText);
          session.deleted.push(tokens.kullanici.eposta);
          await setTokens(null);
        },
      };
      return built;
    },
  };
  return session;
}
