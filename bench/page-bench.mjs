// The built page: its script and style sizes, and how long Chromium takes
// from the start of navigation until the first screen is drawn, through the
// loopback test host, on the demo store and on a vault seeded with the
// benchmark portfolio twenty times over, laid out around the day the page
// shows. Each figure is the median of fresh browser contexts (cold caches);
// targets are printed, never enforced.
//
// Run from web/ after a build (./dev.sh test builds the page and the host):
//   node ../bench/page-bench.mjs        (also the last step of npm run bench:screens)

import { existsSync, statSync } from 'node:fs';
import { readdir, readFile, rm } from 'node:fs/promises';
import { register } from 'node:module';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, newContext } from '../web/e2e/harness/browser.mjs';
import { hostProgram, newHome, startHost, stopHosts, webDir } from '../web/e2e/harness/host.mjs';
import { seedVault } from '../web/e2e/harness/seed.mjs';

register('./ts-hooks.mjs', import.meta.url);

const RUNS = 7;
const distDir = path.join(webDir, 'dist');
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

async function sizes() {
  const page = await readFile(path.join(distDir, 'index.html'), 'utf8');
  const mainScript = page.match(/src="\/assets\/([^"]+\.js)"/)?.[1];
  const assets = await readdir(path.join(distDir, 'assets'));
  const of = async (name) => readFile(path.join(distDir, 'assets', name));
  const rows = [];
  let otherScripts = 0;
  for (const name of assets.filter((n) => n.endsWith('.js'))) {
    const bytes = await of(name);
    if (name === mainScript) rows.push(`main script   ${kb(bytes.length).padStart(9)} (gzip ${kb(gzipSync(bytes).length)})  ${name}  target ≤ 400 KB`);
    else otherScripts += bytes.length;
  }
  rows.push(`other scripts ${kb(otherScripts).padStart(9)}  (${assets.filter((n) => n.endsWith('.js')).length - 1} chunks loaded on demand)`);
  let css = 0;
  for (const name of assets.filter((n) => n.endsWith('.css'))) css += (await of(name)).length;
  rows.push(`style sheet   ${kb(css).padStart(9)}  target ≤ 80 KB`);
  const fonts = assets.filter((n) => n.endsWith('.woff2'));
  let fontBytes = 0;
  for (const name of fonts) fontBytes += (await of(name)).length;
  rows.push(`fonts         ${kb(fontBytes).padStart(9)}  ${fonts.length} woff2 files`);
  return rows;
}

// Milliseconds from the start of navigation until `main .screen` exists.
async function firstScreen(browser, address) {
  const times = [];
  for (let run = 0; run < RUNS; run++) {
    const context = await newContext(browser);
    await context.addInitScript(() => {
      new MutationObserver((_, observer) => {
        if (document.querySelector('main .screen')) {
          window.__firstScreen = performance.now();
          observer.disconnect();
        }
      }).observe(document, { childList: true, subtree: true });
    });
    const page = await context.newPage();
    await page.goto(address);
    await page.waitForFunction(() => window.__firstScreen !== undefined, null, { timeout: 30_000 });
    times.push(await page.evaluate(() => window.__firstScreen));
    await context.close();
  }
  times.sort((a, b) => a - b);
  return `${times[times.length >> 1].toFixed(0).padStart(5)} ms  (best ${times[0].toFixed(0)}, worst ${times[times.length - 1].toFixed(0)}, ${RUNS} runs)`;
}

async function main() {
  if (!existsSync(path.join(distDir, 'index.html')) || !existsSync(hostProgram)) {
    console.error('page-bench: build the page and the test host first (./dev.sh test)');
    return 1;
  }
  console.log('built page (web/dist)');
  for (const row of await sizes()) console.log(`  ${row}`);
  if (statSync(path.join(distDir, 'index.html')).mtimeMs > statSync(hostProgram).mtimeMs) {
    console.log('  note: web/dist is newer than the test host; the figures below are of the page the host embeds');
  }

  const { benchState } = await import('../web/test-support/bench-portfolio.ts');
  const { todayInIstanbul } = await import('../web/state/today-in-istanbul.ts');
  const browser = await launchBrowser();
  const homes = [];
  try {
    console.log('Chromium, start of navigation to the first screen drawn (Today)');
    const demoHome = await newHome();
    homes.push(demoHome);
    const demoHost = await startHost(demoHome);
    console.log(`  demo store           ${await firstScreen(browser, demoHost.demoAddress)}  target ≤ 1000 ms`);

    const vaultHome = await newHome();
    homes.push(vaultHome);
    const vaultHost = await startHost(vaultHome);
    // Laid out around the day the page shows: its clock is the machine's.
    await seedVault(vaultHost, benchState(20, todayInIstanbul()));
    console.log(`  vault, 20× portfolio ${await firstScreen(browser, vaultHost.address)}  target ≤ 2000 ms`);
  } finally {
    await browser.close();
    await stopHosts();
    for (const home of homes) await rm(home, { recursive: true, force: true });
  }
  return 0;
}

process.exitCode = await main();
