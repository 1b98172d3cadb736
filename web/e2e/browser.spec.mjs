// Browser tests: the built page in Chromium behind the loopback test host,
// run by Playwright's test runner in parallel workers (playwright.config.mjs).
//
//   npx playwright test                 every test (from web/; builds nothing)
//   npx playwright test -g 'today|modal'  only those whose file or name matches
//
// Each web/e2e/tests/*.test.mjs exports a list of tests; each entry becomes
// one Playwright test, titled by its file and name:
//
//   export default [{
//     name: 'what it shows',
//     store: 'demo' | 'vault',          // which store the page opens (default 'demo')
//     seed: () => state,                // vault only: an application state written
//                                       // into the vault before the page opens
//     backend: true,                    // the real hosted backend behind the host
//     pageErrors: /…/,                  // uncaught page errors the test causes itself
//     freshSetup: true,                 // vault pages start with setup not finished (else
//                                       // marked finished, so the setup wizard does not
//                                       // open over an empty vault by itself)
//     run: async (t) => { … },
//   }];
//
// Every test runs in a home folder, a test host and a browser context of its
// own (harness/world.mjs). `t` holds:
//   page        the page, opened on the store's address
//   host        { address, demoAddress, origin, call(cmd, args), records(), stop() }
//   home        the home folder; vaultFolder(home) is the vault's data folder
//   commands    every host command the test's pages sent, as {cmd, args}, in order
//   browser     the browser
//   startHost() another test host on the same home
//   openPage(host, store)  another page in a fresh context ('demo' or 'vault')
//   fixture(name)          shows web/e2e/fixtures/<name>.tsx in `page`
//   backend     with `backend: true`: pelko-server on a database of the test's own
//               (harness/backend.mjs: { url, anahtar, mailDrop, signInCode(eposta, ask),
//               sql(text) }); the test's hosts relay the page's calls to it
//   startHost(home, { backend: url })  (harness/host.mjs) a host on another home
// Assertions come from ./harness/checks.mjs. A failed test leaves a
// screenshot of each of its pages in web/test-results/, and so does its second
// run, with a trace (`npx playwright show-trace <trace.zip>` replays it). Test
// modules may import the page's TypeScript sources (fixture states, the engine).
//
// PELKO_BUILD_DIR names the build folder (default: ../build beside web/); the
// host is $PELKO_BUILD_DIR/bin/pelko-test-host with the page compiled in.

import { readdirSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { webDir } from './harness/host.mjs';
import { test } from './harness/world.mjs';

const testsDir = path.join(webDir, 'e2e', 'tests');

for (const file of readdirSync(testsDir).filter((f) => f.endsWith('.test.mjs')).sort()) {
  const entries = (await import(pathToFileURL(path.join(testsDir, file)).href)).default;
  test.describe(file.replace(/\.test\.mjs$/, ''), () => {
    for (const entry of entries) test(entry.name, ({ world }) => world.run(entry));
  });
}
