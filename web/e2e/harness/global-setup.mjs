// Done once before the browser tests' workers start, and undone after them:
// the fixture pages are bundled, and without PELKO_TEST_PG one throwaway
// PostgreSQL cluster is started for every worker's backends. Both reach the
// workers through the environment.

import { existsSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { backendMissing, clusterConninfo, stopOwnCluster } from './backend.mjs';
import { buildFixturePages } from './fixture-pages.mjs';
import { hostProgram } from './host.mjs';

export default async function globalSetup() {
  if (!existsSync(hostProgram)) throw new Error(`${hostProgram} is missing; build first (./dev.sh test builds it)`);
  const fixturePages = await buildFixturePages();
  process.env.PELKO_E2E_FIXTURE_PAGES = fixturePages;
  if (!process.env.PELKO_TEST_PG && !backendMissing()) process.env.PELKO_TEST_PG = await clusterConninfo();
  return async () => {
    await stopOwnCluster();
    await rm(fixturePages, { recursive: true, force: true });
  };
}
