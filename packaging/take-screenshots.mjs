// The screenshots software centres show of Pelko (the <screenshots> of the
// AppStream description): the built page with the demo store's sample
// portfolio and its fixed day, at the window's size at start (1320×860):
// Ödemeler in the dark theme (a first start's) and the Calendar in the light
// one. They are written to packaging/screenshots/, from where they are
// published at the addresses the description gives; a packaging test holds
// the two lists equal.
//
//   node packaging/take-screenshots.mjs   (after a build: it runs
//                                          build/bin/pelko-test-host and the
//                                          Debian Chromium)
import { rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchOptions } from '../web/e2e/harness/browser.mjs';
import { pageDrawn } from '../web/e2e/harness/checks.mjs';
import { newHome, startHost, stopHosts } from '../web/e2e/harness/host.mjs';
import { settled } from '../web/e2e/harness/layout-checks.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const folder = path.join(here, 'screenshots');
// The browser tests' Playwright, from the front end's packages.
const { chromium } = createRequire(path.join(here, '..', 'web', 'package.json'))('playwright-core');
const WINDOW = { width: 1320, height: 860 };

const shots = [
  { file: 'odemeler-koyu.png', theme: 'koyu', screen: 'Ödemeler' },
  { file: 'takvim-acik.png', theme: 'acik', screen: 'Takvim' },
];

const home = await newHome();
const browser = await chromium.launch(await launchOptions());
try {
  const host = await startHost(home);
  for (const shot of shots) {
    // A Turkish desktop's language and time zone.
    const context = await browser.newContext({ viewport: WINDOW, locale: 'tr-TR', timezoneId: 'Europe/Istanbul' });
    await context.addInitScript((theme) => {
      localStorage.setItem('tesmaron.tema', theme);
      // A user past the setup steps, whose Today shows no list of them.
      localStorage.setItem('tesmaron.kurulum', '{"adim":0,"bitti":true}');
    }, shot.theme);
    const page = await context.newPage();
    await page.goto(host.demoAddress);
    await pageDrawn(page);
    await page.locator('.sidebar nav').getByText(shot.screen, { exact: true }).click();
    await page.waitForLoadState('networkidle');
    await page.evaluate(() => document.fonts.ready);
    await settled(page);
    await page.screenshot({ path: path.join(folder, shot.file) });
    await context.close();
    console.log(path.join(folder, shot.file));
  }
} finally {
  await browser.close();
  await stopHosts();
  await rm(home, { recursive: true, force: true });
}
