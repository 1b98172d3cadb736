// Browser tests: the built page in Chromium against the real vault behind the
// loopback test host, each test in a home folder of its own.
//
//   node e2e/run.mjs            (from web/; builds nothing, uses what is built)
//
// PELKO_BUILD_DIR names the build folder (default: ../build beside web/); the
// host is $PELKO_BUILD_DIR/bin/pelko-test-host with the page compiled in.
// Every process started here is ended here. Prints one summary line; the exit
// status is non-zero when a test failed.

import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const webDir = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const buildDir = path.resolve(webDir, process.env.PELKO_BUILD_DIR ?? '../build');
const hostProgram = path.join(buildDir, 'bin', 'pelko-test-host');
const chromiumPath = '/usr/bin/chromium';
const chromiumArgs = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];
const TEST_TIMEOUT_MS = 60_000;
const WAIT_MS = 15_000;

const texts = {
  inUse: 'Pelko başka bir pencerede açık. O pencereyi kullanın ya da kapatıp yeniden deneyin.',
  keysMissing:
    'Anahtar dosyası bulunamadı. Verinize dokunulmadı; bir yedek dosyası ve kurtarma anahtarıyla geri yükleyebilirsiniz.',
};

// ---- processes ----

const running = new Set();

async function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  const late = setTimeout(() => child.kill('SIGKILL'), 5_000);
  await exited;
  clearTimeout(late);
}

async function stopAll() {
  await Promise.all([...running].map(stopProcess));
  running.clear();
}

function homeEnv(home) {
  return {
    PATH: process.env.PATH ?? '/usr/bin:/bin',
    HOME: path.join(home, 'home'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
  };
}

// Starts a test host on `home`; resolves once it printed its page address.
async function startHost(home) {
  const child = spawn(hostProgram, [], { env: homeEnv(home), stdio: ['ignore', 'pipe', 'pipe'] });
  running.add(child);
  child.once('exit', () => running.delete(child));
  let errors = '';
  child.stderr.on('data', (chunk) => (errors += chunk));
  const lines = createInterface({ input: child.stdout });
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`test host printed no address: ${errors}`)), WAIT_MS);
    lines.once('line', (line) => {
      clearTimeout(timer);
      resolve(line.trim());
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`test host ended (${code}): ${errors}`));
    });
  });
  const url = new URL(address);
  return {
    address,
    stop: () => stopProcess(child),
    // A command straight to the host, as the page would send it.
    async call(cmd, args = {}) {
      const response = await fetch(new URL('/ipc', url), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Pelko-Token': url.searchParams.get('token') },
        body: JSON.stringify({ cmd, args }),
      });
      const envelope = await response.json();
      if (!envelope.ok) throw new Error(`${cmd}: ${JSON.stringify(envelope.error)}`);
      return envelope.value;
    },
  };
}

async function newHome() {
  const home = await mkdtemp(path.join(tmpdir(), 'pelko-e2e-'));
  for (const dir of ['home', 'data', 'config']) await mkdir(path.join(home, dir));
  return home;
}

const vaultFolder = (home) => path.join(home, 'data', 'app.tesmaron.desktop');

// ---- checks ----

function check(condition, message) {
  if (!condition) throw new Error(message);
}

function same(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  check(a === e, `${what}: expected ${e}, got ${a}`);
}

// Opens the page in a fresh browser context; page errors fail the test.
async function openPage(browser, host, failures) {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(WAIT_MS);
  page.on('pageerror', (error) => failures.push(`page error: ${error.message}`));
  await page.goto(host.address);
  return page;
}

function recordWrites(page) {
  const writes = [];
  page.on('request', (request) => {
    if (!request.url().endsWith('/ipc') || request.method() !== 'POST') return;
    const body = request.postDataJSON();
    if (body?.cmd === 'records_write') writes.push(body.args);
  });
  return writes;
}

async function addProfile(page, name) {
  await page.locator('.profil-ekle input').fill(name);
  await page.locator('.profil-ekle button').click();
  await page.locator('.profiller li', { hasText: name }).waitFor();
}

const buttonTexts = (page, scope) => page.locator(`${scope} button`).allTextContents();

// ---- tests ----

const tests = [
  {
    name: 'a fresh start creates and opens the vault, saves only what changed, and shows it after a reload',
    async run({ browser, home, failures }) {
      const host = await startHost(home);
      const page = await openPage(browser, host, failures);
      const writes = recordWrites(page);
      await page.locator('main[data-store="kasa"]').waitFor();
      for (const file of ['keys.json', 'tesmaron.db', 'tesmaron.lock']) {
        check(existsSync(path.join(vaultFolder(home), file)), `${file} was not created`);
      }
      same(await page.locator('.profiller li').allTextContents(), ['Kişisel'], 'profiles of a new vault');

      // The first profile brings the default one with it; the second is one record.
      await addProfile(page, 'Ev');
      await addProfile(page, 'İş');
      await waitFor(() => writes.length === 2, 'two saves');
      same(
        writes.map((w) => [w.upserts.map((r) => r.entity), w.deletes]),
        [
          [['owners', 'owners'], []],
          [['owners'], []],
        ],
        'records sent by the two saves',
      );
      same(writes[1].upserts[0].data.name, 'İş', 'the one record of the second save');

      const stored = await host.call('records_list');
      same(
        stored
          .filter((r) => r.entity === 'owners')
          .sort((a, b) => a.data.position - b.data.position)
          .map((r) => r.data.name),
        ['Kişisel', 'Ev', 'İş'],
        "the host's owner records",
      );

      await page.reload();
      await page.locator('.profiller li', { hasText: 'İş' }).waitFor();
      same(await page.locator('.profiller li').allTextContents(), ['Kişisel', 'Ev', 'İş'], 'profiles after a reload');
      same(writes.length, 2, 'saves after the reload');
    },
  },
  {
    name: 'a second instance on the same folder shows the in-use screen',
    async run({ browser, home, failures }) {
      const first = await startHost(home);
      const firstPage = await openPage(browser, first, failures);
      await firstPage.locator('main[data-store="kasa"]').waitFor();

      const second = await startHost(home);
      const page = await openPage(browser, second, failures);
      await page.locator('.kk-metin').waitFor();
      same(await page.locator('.kk h1').textContent(), 'Veri açılamadı', 'heading');
      same(await page.locator('.kk-metin').textContent(), texts.inUse, 'message');
      same(await buttonTexts(page, '.kk'), ['Yedekten geri yükle', 'Yeniden dene'], 'ways out');
    },
  },
  {
    name: 'a vault without its key file leads to the restore panel',
    async run({ browser, home, failures }) {
      const first = await startHost(home);
      const firstPage = await openPage(browser, first, failures);
      await firstPage.locator('main[data-store="kasa"]').waitFor();
      await firstPage.context().close();
      await first.stop();
      await rm(path.join(vaultFolder(home), 'keys.json'));

      const host = await startHost(home);
      const page = await openPage(browser, host, failures);
      await page.locator('.kk .gy').waitFor();
      same(await page.locator('.kk-metin').textContent(), texts.keysMissing, 'message');
      same(await buttonTexts(page, '.gy'), ['Yedek dosyasını seç…'], 'restore panel buttons');
      check(await page.locator('.gy-not').isVisible(), 'the restore note is not shown');
    },
  },
];

async function waitFor(condition, what) {
  const end = Date.now() + WAIT_MS;
  while (!condition()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// ---- runner ----

async function main() {
  if (!existsSync(hostProgram)) {
    console.error(`e2e: ${hostProgram} is missing; build first (./dev.sh test builds it)`);
    return 1;
  }
  let server;
  try {
    server = await chromium.launchServer({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
  } catch (error) {
    console.error(error instanceof Error ? error.message : String(error));
    console.log(`e2e: 0 passed, ${tests.length} failed (${chromiumPath} did not start)`);
    return 1;
  }
  const stopBrowser = async () => {
    await server.close().catch(() => server.kill());
  };
  const onSignal = async () => {
    await stopAll();
    await stopBrowser();
    process.exit(130);
  };
  process.once('SIGINT', onSignal);
  process.once('SIGTERM', onSignal);

  let passed = 0;
  const failed = [];
  try {
    const browser = await chromium.connect(server.wsEndpoint());
    for (const test of tests) {
      const home = await newHome();
      const failures = [];
      const contexts = new Set(browser.contexts());
      const started = Date.now();
      try {
        await withTimeout(test.run({ browser, home, failures }), TEST_TIMEOUT_MS, test.name);
        if (failures.length > 0) throw new Error(failures.join('; '));
        passed += 1;
        console.log(`ok    ${test.name} (${Date.now() - started} ms)`);
      } catch (error) {
        failed.push(test.name);
        console.log(`FAIL  ${test.name}\n      ${error instanceof Error ? error.message : String(error)}`);
      } finally {
        for (const context of browser.contexts()) if (!contexts.has(context)) await context.close().catch(() => {});
        await stopAll();
        await rm(home, { recursive: true, force: true });
      }
    }
    await browser.close();
  } finally {
    await stopAll();
    await stopBrowser();
  }
  console.log(`e2e: ${passed} passed, ${failed.length} failed`);
  return failed.length === 0 ? 0 : 1;
}

process.exitCode = await main();
