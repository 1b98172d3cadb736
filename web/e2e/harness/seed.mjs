// Puts an application state into a host's vault before the page opens, as
// the page itself would store it: the vault is created when there is none,
// opened, and the state's records are written in one call.

// The page's own mapping from state to records, loaded from its TypeScript
// source (compiled by Playwright's loader in the browser tests, by
// bench/ts-hooks.mjs in the benchmarks).
let mapping;

export async function seedVault(host, state) {
  mapping ??= await import('../../state/state-records.ts');
  if ((await host.call('vault_status')) === 'new') await host.call('vault_create');
  await host.call('vault_open');
  await host.call('records_write', { upserts: mapping.recordsFromState(state), deletes: [] });
}
