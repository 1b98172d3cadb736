// For tests and benchmarks: a signed-in client whose REST calls are answered
// by the given function; upserts go through it as the real client sends them.

import type { BackendClient, RestOptions } from '../sync/backend/backend-client';

export function restOnlyClient(
  user: { id: string; eposta: string },
  rest: (path: string, options?: RestOptions) => Promise<unknown>,
): BackendClient {
  const unused = async () => {
    throw new Error('not used here');
  };
  return {
    oturum: { access_token: `a-${user.id}`, refresh_token: `r-${user.id}`, expires_at: 4e9, kullanici: user },
    kodGonder: unused,
    kodDogrula: unused,
    cikis: unused,
    hesabiSil: unused,
    rest,
    upsert: (table, rows, columns) =>
      rest(columns === undefined ? table : `${table}?on_conflict=${columns}`, {
        method: 'POST',
        body: rows,
        tercih: 'resolution=merge-duplicates,return=representation',
      }),
  };
}
