// Browser tests: the built page in Chromium behind the loopback test host.
//
//   node e2e/run.mjs              every test (from web/; builds nothing)
//   node e2e/run.mjs today modal  only the tests whose file or name holds one of the words
//
// Each web/e2e/tests/*.test.mjs exports a list of tests:
//
//   export default [{
//     name: 'what it shows',
//     store: 'demo' | 'vault',          // which store the page opens (default 'demo')
//     seed: () => state,                // vault only: an application state written
//                                       // into the vault before the page opens
//     backend: true,                    // the real hosted backend behind the host
//     pageErrors: /…/,                  // uncaught page errors the test causes itself
//     run: async (t) => { … },
//   }];
//
// Every test runs in a home folder, a test host and a browser context of its
// own. `t` holds:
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
// screenshot of each of its pages in web/test-results/. Test modules may
// import the page's TypeScript sources (fixture states, the engine).
//
// PELKO_BUILD_DIR names the build folder (default: ../build beside web/); the
// host is $PELKO_BUILD_DIR/bin/pelko-test-host with the page compiled in.
// Prints one line per test and a summary; the exit status is non-zero when a
// test failed.

import { existsSync } from 'node:fs';
import { mkdir, readdir, rm } from 'node:fs/promises';
import { register } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, newContext } from './harness/browser.mjs';
import { WAIT_MS } from './harness/checks.mjs';
import { openFixture, removeFixtureBuild } from './harness/fixture-pages.mjs';
import { startBackend, stopOwnCluster } from './harness/backend.mjs';
import { hostProgram, newHome, startHost, stopHosts, webDir } from './harness/host.mjs';
import { seedVault } from './harness/seed.mjs';

register('../../bench/ts-hooks.mjs', import.meta.url);

const TEST_TIMEOUT_MS = 90_000;
const testsDir = path.join(webDir, 'e2e', 'tests');
const resultsDir = path.join(webDir, 'test-results');

async function loadTests(filters) {
  const files = (await readdir(testsDir)).filter((f) => f.endsWith('.test.mjs')).sort();
  const tests = [];
  for (const file of files) {
    const list = (await import(pathToFileURL(path.join(testsDir, file)).href)).default;
    for (const test of list) {
      const haystack = `${file} ${test.name}`.toLowerCase();
      if (filters.length === 0 || filters.some((word) => haystack.includes(word.toLowerCase()))) {
        tests.push({ ...test, file: file.replace(/\.test\.mjs$/, '') });
      }
    }
  }
  return tests;
}

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

const fileName = (text) => text.replace(/[^\p{L}\p{N}]+/gu, '-').replace(/^-|-$/g, '').slice(0, 80);

// The running test's backend, for a stop by signal.
let testBackend = null;

async function runOne(browser, test) {
  const home = await newHome();
  const contexts = [];
  const failures = [];
  const commands = [];
  let backend;

  async function openPage(host, store = 'demo') {
    const context = await newContext(browser);
    contexts.push(context);
    const page = await context.newPage();
    page.setDefaultTimeout(WAIT_MS);
    page.on('pageerror', (error) => {
      if (!test.pageErrors?.test(error.message)) failures.push(`page error: ${error.message}`);
    });
    page.on('request', (request) => {
      if (request.method() === 'POST' && new URL(request.url()).pathname === '/ipc') commands.push(request.postDataJSON());
    });
    await page.goto(store === 'vault' ? host.address : host.demoAddress);
    return page;
  }

  const body = async () => {
    const store = test.store ?? 'demo';
    if (test.backend) testBackend = backend = await startBackend();
    const hostOptions = { backend: backend?.url };
    const host = await startHost(home, hostOptions);
    if (test.seed) {
      if (store !== 'vault') throw new Error('a seed needs the vault store');
      await seedVault(host, await test.seed());
    }
    const page = await openPage(host, store);
    await test.run({
      page,
      host,
      home,
      commands,
      browser,
      startHost: () => startHost(home, hostOptions),
      openPage,
      backend,
      fixture: (name) => openFixture(page, host.origin, name),
    });
    if (failures.length > 0) throw new Error(failures.join('; '));
  };

  try {
    // On a timeout the test's contexts and hosts are closed below, which ends
    // whatever it still waits for.
    await withTimeout(body(), TEST_TIMEOUT_MS, 'the test');
  } catch (error) {
    await mkdir(resultsDir, { recursive: true });
    let n = 0;
    for (const context of contexts) {
      for (const page of context.pages()) {
        n += 1;
        const shot = path.join(resultsDir, `${fileName(`${test.file} ${test.name}`)}-${n}.png`);
        await page.screenshot({ path: shot, timeout: 5_000 }).catch(() => {});
      }
    }
    throw error;
  } finally {
    for (const context of contexts) await context.close().catch(() => {});
    await stopHosts();
    await backend?.stop();
    testBackend = null;
    await rm(home, { recursive: true, force: true });
  }
}

async function main() {
  if (!existsSync(hostProgram)) {
    console.error(`e2e: ${hostProgram} is missing; build first (./dev.sh test builds it)`);
    return 1;
  }
  const tests = await loadTests(process.argv.slice(2));
  const browser = await launchBrowser();
  const onSignal = async () => {
    await stopHosts();
    await testBackend?.stop();
    await stopOwnCluster();
    await browser.close();
    process.exit(130);
  };
  process.once('SIGINT', onSignal);
  process.once('SIGTERM', onSignal);

  let passed = 0;
  let failed = 0;
  try {
    for (const test of tests) {
      const started = Date.now();
      const label = `${test.file}: ${test.name}`;
      try {
        await runOne(browser, test);
        passed += 1;
        console.log(`ok    ${label} (${Date.now() - started} ms)`);
      } catch (error) {
        failed += 1;
        console.log(`FAIL  ${label}\n      ${error instanceof Error ? error.message : String(error)}`);
      }
    }
  } finally {
    await stopHosts();
    await browser.close();
    await removeFixtureBuild();
    await stopOwnCluster();
  }
  console.log(`e2e: ${passed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

process.exitCode = await main();
