// The browser tests' Playwright fixtures. `world` is a test's own home
// folder, test hosts, browser contexts and (when asked) backend; run(entry)
// opens the entry's page and runs it with `t` as e2e/browser.spec.mjs
// describes. `launchOptions` is the Debian Chromium of browser.mjs, one per
// worker.

import { rm } from 'node:fs/promises';
import { test as base } from '@playwright/test';
import { startBackend } from './backend.mjs';
import { launchOptions } from './browser.mjs';
import { WAIT_MS } from './checks.mjs';
import { openFixture } from './fixture-pages.mjs';
import { newHome, startHost, stopHosts } from './host.mjs';
import { seedVault } from './seed.mjs';

/**
 * Runs in the page before its scripts: on the tab's first document, setup
 * counts as finished unless the test stored otherwise. Later loads of the tab
 * (a reload, the start after a wipe) see what the page itself left.
 */
function markSetupFinished() {
  if (sessionStorage.getItem('e2e.kurulum-isaretlendi') !== null) return;
  sessionStorage.setItem('e2e.kurulum-isaretlendi', '1');
  if (localStorage.getItem('tesmaron.kurulum') === null) localStorage.setItem('tesmaron.kurulum', '{"adim":0,"bitti":true}');
}

class World {
  constructor(browser, home) {
    this.browser = browser;
    this.home = home;
    this.contexts = [];
    this.pageErrors = [];
    this.commands = [];
    this.backend = undefined;
  }

  async openPage(entry, host, store = 'demo') {
    const context = await this.browser.newContext();
    this.contexts.push(context);
    if (store === 'vault' && !entry.freshSetup) await context.addInitScript(markSetupFinished);
    const page = await context.newPage();
    page.setDefaultTimeout(WAIT_MS);
    page.on('pageerror', (error) => {
      if (!entry.pageErrors?.test(error.message)) this.pageErrors.push(`page error: ${error.message}`);
    });
    page.on('request', (request) => {
      if (request.method() === 'POST' && new URL(request.url()).pathname === '/ipc') this.commands.push(request.postDataJSON());
    });
    await page.goto(store === 'vault' ? host.address : host.demoAddress);
    return page;
  }

  /** Opens the entry's page on a host of its store and runs the entry. */
  async run(entry) {
    const store = entry.store ?? 'demo';
    if (entry.backend) this.backend = await startBackend();
    const hostOptions = { backend: this.backend?.url };
    const host = await startHost(this.home, hostOptions);
    if (entry.seed) {
      if (store !== 'vault') throw new Error('a seed needs the vault store');
      await seedVault(host, await entry.seed());
    }
    const openPage = (other, otherStore) => this.openPage(entry, other, otherStore);
    const page = await openPage(host, store);
    await entry.run({
      page,
      host,
      home: this.home,
      commands: this.commands,
      browser: this.browser,
      startHost: () => startHost(this.home, hostOptions),
      openPage,
      backend: this.backend,
      fixture: (name) => openFixture(page, host.origin, name),
    });
    if (this.pageErrors.length > 0) throw new Error(this.pageErrors.join('; '));
  }

  /** A screenshot of each page in the test's output folder, named in its report. */
  async screenshots(testInfo) {
    let n = 0;
    for (const context of this.contexts) {
      for (const page of context.pages()) {
        n += 1;
        const shot = testInfo.outputPath(`page-${n}.png`);
        if (await page.screenshot({ path: shot, timeout: 5_000 }).then(() => true, () => false)) {
          testInfo.attachments.push({ name: `page ${n}`, path: shot, contentType: 'image/png' });
        }
      }
    }
  }

  async close() {
    for (const context of this.contexts) await context.close().catch(() => {});
    await stopHosts();
    await this.backend?.stop();
    await rm(this.home, { recursive: true, force: true });
  }
}

export const test = base.extend({
  launchOptions: [
    async ({ playwright }, use) => use(await launchOptions(playwright.chromium)),
    { scope: 'worker' },
  ],
  world: async ({ browser }, use, testInfo) => {
    const world = new World(browser, await newHome());
    try {
      await use(world);
      if (testInfo.status !== testInfo.expectedStatus) await world.screenshots(testInfo);
    } finally {
      await world.close();
    }
  },
});
