// The page in Chromium over real vaults: the benchmark portfolio once, 20 and
// 100 times over, each in a vault of its own behind the loopback test host.
// Every step is timed as a person sees it: from a real input (Playwright's
// click, key press or typed character, which Chromium receives as from the
// user) to the first frame that shows what the step is for: the screen
// clicked, the drawer with its figures, the search box focused, the results
// of a typed character, the paid row gone from Today and its hero total
// changed. The step's condition is checked in each animation frame from the
// input on, and the time is taken once that frame is done, from the input
// event's own time stamp (when the browser received it). Medians and bests
// of several runs, the 100×/20× ratio per step, and each step's target at
// its scale with ✓/✗ (printed, never enforced).
//
// A start draws the picture of the start screen kept by the last one when the
// records, the day and the build are the same (app/start-picture.ts): each
// run waits until the page has kept it, as a person who looks and closes the
// window gives it time to, and one more page opened first keeps the first.
// "no start picture" times the load on days the picture was not kept for.
// The tabs are timed once every screen has been drawn ahead, as the page
// does at its first idle moments.
//
// Run from web/ after a build (./dev.sh test builds the page and the host):
//   node ../bench/browser-bench.mjs            every scale
//   node ../bench/browser-bench.mjs 1 20       only those scales
// PELKO_BUILD_DIR picks the build whose test host serves the page.
//   node ../bench/browser-bench.mjs --against <other build dir>
// measures that build's page too, step for step, right after this one's,
// and prints it in a column beside it.
//   node ../bench/browser-bench.mjs --light
// draws the page in the window's light look (as on the CPU path).

import { rm } from 'node:fs/promises';
import { loadavg } from 'node:os';
import path from 'node:path';
import { register } from 'node:module';
import { launchBrowser, newContext } from '../web/e2e/harness/browser.mjs';
import { buildDir, newHome, startHost, stopHosts } from '../web/e2e/harness/host.mjs';
import { seedVault } from '../web/e2e/harness/seed.mjs';

register('./ts-hooks.mjs', import.meta.url);

const RUNS = Number(process.env.RUNS ?? 5);
const args = process.argv.slice(2);
const againstAt = args.indexOf('--against');
const against = againstAt >= 0 ? path.resolve(args.splice(againstAt, 2)[1]) : null;
const lightAt = args.indexOf('--light');
const light = lightAt >= 0 && args.splice(lightAt, 1).length > 0;
const SCALES = args.length > 0 ? args.map(Number) : [1, 20, 100];

// The portfolio's own day, so that its statements and bills are current.
const FIXED_NOW = new Date('2026-05-20T10:00:00+03:00');

// The name each step prints with, and its target at 1× and 20× and at 100×
// (null: printed without one).
const STEPS = [
  { id: 'load', name: 'page load → Today drawn', target: [300, 600] },
  { id: 'cold', name: '  no start picture', target: [300, 600] },
  ...['Ödemeler', 'Kartlar', 'Takvim', 'Analiz', 'Hareketler'].map((label) => ({ id: `tab:${label}`, name: `click → tab ${label}`, target: [20, 40] })),
  { id: 'drawer', name: 'click → card drawer drawn', target: [32, 64] },
  { id: 'ctrlK', name: 'Ctrl+K → search focused', target: [16, 32] },
  { id: 'char', name: 'typed character → results', target: [16, 32] },
  { id: 'paid', name: 'click → paid row gone, total', target: [32, 64] },
  { id: 'paidClosed', name: '  and the dialog gone', target: [32, 64] },
];
// 100× no more than this many times 20×.
const RATIO_LIMIT = 3;
const targetAt = (step, scale) => step.target?.[scale >= 100 ? 1 : 0] ?? null;

// In the page before its scripts: `__afterFrame(start, done)` resolves with the
// milliseconds from `start` to the end of the first frame in which `done()`
// holds. The clock is read from a copy taken before anything can replace it.
// A step asks for it before its input: its frame callback then comes before
// those the input's handlers ask for, and so does its end-of-frame message,
// so that work the page leaves until its frame is drawn (and runs in a task
// of its own then) is not counted as the frame's.
function pageHelpers() {
  const now = performance.now.bind(performance);
  window.__afterFrame = (start, done) =>
    new Promise((resolve, reject) => {
      const limit = start + 60_000;
      const frame = () => {
        if (done()) {
          // A message posted in a frame's callback runs once that frame is drawn.
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve(now() - start);
          channel.port2.postMessage(0);
        } else if (now() > limit) reject(new Error('the step never finished'));
        else requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
  // `__onInput(type, key, done)` resolves with the milliseconds from the next
  // input event of `type` (a key event: of `key`) to the end of the first
  // frame in which `done()` holds, timed from the event's own time stamp.
  // Caught on the window before the page's own handlers see the event, so
  // its frame callback comes before theirs.
  window.__onInput = (type, key, done) =>
    new Promise((resolve, reject) => {
      const caught = (event) => {
        if (key !== null && event.key !== key) return;
        window.removeEventListener(type, caught, true);
        window.__afterFrame(event.timeStamp, done).then(resolve, reject);
      };
      window.addEventListener(type, caught, true);
    });
  // Today's first drawing, timed from the start of navigation and handed to
  // the bench through a binding: asking the page for it while it loads would
  // put the bench's own scripts into the load it times.
  new MutationObserver((_, observer) => {
    const heading = document.querySelector('main .screen-head h1');
    if (heading?.textContent === 'Bugün' && document.querySelector('main .screen .row-hero')) {
      observer.disconnect();
      window.__afterFrame(0, () => true).then(window.__todayDrawn, window.__todayDrawn);
    }
  }).observe(document, { childList: true, subtree: true });
}

// In the page before its scripts: only Date stands at the portfolio's day. A
// fake clock would take over the page's timers too, and its script and its
// timer queue would be timed as the page's.
function fixedDate(now) {
  const Real = Date;
  window.Date = class extends Real {
    constructor(...args) {
      if (args.length === 0) super(now);
      else super(...args);
    }
    static now() {
      return now;
    }
  };
}

async function openPage(browser, address, now = FIXED_NOW) {
  const context = await newContext(browser);
  let drawn;
  const todayDrawn = new Promise((resolve, reject) => {
    drawn = (time) => (typeof time === 'number' ? resolve(time) : reject(new Error(String(time))));
  });
  await context.exposeFunction('__todayDrawn', (time) => drawn(time));
  await context.addInitScript(fixedDate, now.getTime());
  await context.addInitScript(pageHelpers);
  const page = await context.newPage();
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.goto(address, { waitUntil: 'commit' });
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error('Today was never drawn')), 120_000);
  });
  const load = await Promise.race([todayDrawn, limit]).finally(() => clearTimeout(timer));
  return { context, page, load };
}

// ---- The steps after the load, each on the page as the previous left it ----

// The screen shown: the one not hidden among those the page keeps drawn, or
// the only one (a build that draws one screen at a time).
const SHOWN = '#root main > .ekran:not([hidden]), #root main > .screen';

const heading = (page) => page.locator(`:is(${SHOWN}) .screen-head h1`).first().textContent();

// The page itself drawn (a start picture has given way to it), and every
// screen drawn ahead where the page keeps them drawn.
async function screensDrawnAhead(page) {
  await page.waitForFunction(() => {
    if (document.querySelector('#root .window') === null) return false;
    const kept = document.querySelectorAll('#root main > .ekran').length;
    return kept === 0 || kept === 6;
  }, null, { timeout: 120_000 });
}

// Arms a step in the page (`arm(argument)` leaves its promise in
// window.__step, made by __onInput), gives the input and waits for the step.
// The input comes once the page has had an idle moment, as a person's next
// click comes after the last one's screen has settled, not in the frames
// that still follow it.
async function timedInput(page, arm, argument, input) {
  await page.evaluate(() => new Promise((resolve) => requestIdleCallback(() => resolve())));
  await page.evaluate(arm, argument);
  await input();
  return page.evaluate(() => window.__step);
}

// The screen of the tab shown: its heading is there and no part of it is
// still marked busy (a chunk not yet in, rows not yet worked out).
function armTab({ name, shown }) {
  const drawn = () => {
    const screen = document.querySelector(shown);
    return screen?.querySelector('.screen-head h1')?.textContent === name && screen.querySelector('[aria-busy="true"]') === null;
  };
  window.__step = window.__onInput('pointerdown', null, drawn);
}

async function tab(page, label) {
  return timedInput(page, armTab, { name: label, shown: SHOWN }, () => page.locator(`.sidebar .nav[aria-label="${label}"]`).click());
}

async function backToToday(page) {
  await page.locator('.sidebar .nav[aria-label="Bugün"]').click();
  await page.locator(`:is(${SHOWN}) .row-hero`).waitFor();
}

// Until the page has kept its start picture for the records the vault holds
// (a build that keeps none: at once).
async function pictureKept(page, host) {
  if ((await page.locator('#root main > .ekran').count()) === 0) return;
  const limit = performance.now() + 120_000;
  for (;;) {
    const [records, version] = await Promise.all([host.records(), host.call('records_version')]);
    const kept = records.find((r) => r.entity === 'yerel' && r.id === 'acilis.ekran');
    if (kept?.data?.v?.surum === version) return;
    if (performance.now() > limit) throw new Error('the page never kept its start picture for the records the vault holds');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function closeDrawer(page) {
  await page.keyboard.press('Escape');
  await page.locator('section.modal.drawer').waitFor({ state: 'detached' });
  // The page leaves its inert state a task after the last modal goes; a key
  // sent before that reaches nothing, so the next step waits for it.
  await page.locator('.window > aside[inert]').waitFor({ state: 'detached' });
}

// The first card of Today's deck, clicked near its left edge, which the
// cards behind it never cover; until the drawer shows its figures (the next
// payment's block).
async function drawer(page) {
  const box = await page.locator(`:is(${SHOWN}) .deck-card`).first().boundingBox();
  const time = await timedInput(
    page,
    () => {
      window.__step = window.__onInput('pointerdown', null, () => document.querySelector('section.modal.drawer .ay-next') !== null);
    },
    null,
    () => page.mouse.click(box.x + 24, box.y + box.height / 2),
  );
  await closeDrawer(page);
  return time;
}

async function closeSearch(page) {
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await page.locator('.arama-sonuc').waitFor({ state: 'detached' });
}

// Ctrl+K until the search box has the focus; then one character until its
// results are shown and the box shows it.
async function search(page) {
  const ctrlK = await timedInput(
    page,
    () => {
      window.__step = window.__onInput('keydown', 'k', () => document.activeElement?.getAttribute('aria-label') === 'Ara');
    },
    null,
    () => page.keyboard.press('Control+KeyK'),
  );
  const char = await timedInput(
    page,
    () => {
      window.__step = window.__onInput('keydown', 'a', () => document.activeElement?.value === 'a' && document.querySelector('.arama-sonuc .arama-satir') !== null);
    },
    null,
    () => page.keyboard.type('a'),
  );
  await closeSearch(page);
  return { ctrlK, char };
}

const PAY_BUTTON = 'button.ghost[aria-label$=" ödendi"]';

// Opens the pay dialog of Today's first payable row whose amount is known
// (not timed: paying one without an amount changes no total) and waits until
// it has settled, the page inert behind it, as it has by the time a person
// presses save. False when Today has no such row left.
async function openPayDialog(page) {
  // The page leaves the last dialog's inert state a task after it is gone.
  await page.locator('.window > aside[inert]').waitFor({ state: 'detached' });
  const found = await page.evaluate(
    ({ shown, button }) => {
      const known = [...document.querySelectorAll(`:is(${shown}) ${button}`)].find((b) => b.closest('li')?.querySelector('.li-amt.missing') === null);
      document.querySelector('[data-bench-pay]')?.removeAttribute('data-bench-pay');
      known?.setAttribute('data-bench-pay', '');
      window.__paidRow = known?.closest('li') ?? null;
      return window.__paidRow !== null;
    },
    { shown: SHOWN, button: PAY_BUTTON },
  );
  if (!found) return false;
  await page.locator('[data-bench-pay]').click();
  await page.locator('#od-pay-form').waitFor();
  await page.locator('.window > aside[inert]').waitFor({ state: 'attached' });
  return true;
}

// The press of save, until the paid row has left Today's list and the
// hero's total shows the payment; and until the dialog is gone.
async function markPaid(page) {
  if (!(await openPayDialog(page))) return { figure: null, closed: null };
  const [figure, closed] = await timedInput(
    page,
    (shown) => {
      const total = () => document.querySelector(`:is(${shown}) .bg-deger`)?.textContent;
      const before = total();
      const row = window.__paidRow;
      window.__step = Promise.all([
        window.__onInput('pointerdown', null, () => !row.isConnected && total() !== before),
        window.__onInput('pointerdown', null, () => document.querySelector('#od-pay-form') === null),
      ]);
    },
    SHOWN,
    () => page.locator('button[type="submit"][form="od-pay-form"]').click(),
  );
  return { figure, closed };
}

// ---- Figures ----

function summary(list) {
  const sorted = list.filter((v) => v !== null).sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  return { median: sorted[sorted.length >> 1], best: sorted[0], runs: sorted.length };
}

const DAY_MS = 86_400_000;

// The vault's page, in the light look when asked for.
function pageAddress(host) {
  const address = new URL(host.address);
  if (light) address.searchParams.set('cizim', 'islemci');
  return address.href;
}

async function measureScale(browser, host) {
  const samples = Object.fromEntries(STEPS.map((s) => [s.id, []]));
  const address = pageAddress(host);
  // The first start keeps the picture the next ones draw.
  {
    const { context, page } = await openPage(browser, address);
    await pictureKept(page, host);
    await context.close();
  }
  for (let run = 0; run < RUNS; run++) {
    const { context, page, load } = await openPage(browser, address);
    samples.load.push(load);
    await screensDrawnAhead(page);
    for (const label of ['Ödemeler', 'Kartlar', 'Takvim', 'Analiz', 'Hareketler']) {
      samples[`tab:${label}`].push(await tab(page, label));
      await backToToday(page);
    }
    samples.drawer.push(await drawer(page));
    const { ctrlK, char } = await search(page);
    samples.ctrlK.push(ctrlK);
    samples.char.push(char);
    const paid = await markPaid(page);
    samples.paid.push(paid.figure);
    samples.paidClosed.push(paid.closed);
    if ((await heading(page)) !== 'Bugün') throw new Error('the page left Today');
    await pictureKept(page, host);
    await context.close();
  }
  // Starts on days no picture was kept for, each a day later than the last.
  for (let run = 1; run <= RUNS; run++) {
    const { context, page, load } = await openPage(browser, address, new Date(FIXED_NOW.getTime() + run * DAY_MS));
    samples.cold.push(load);
    await pictureKept(page, host);
    await context.close();
  }
  return Object.fromEntries(Object.entries(samples).map(([id, list]) => [id, summary(list)]));
}

const load = () => loadavg().map((v) => v.toFixed(1)).join(' ');
const figure = (f) => (f === null || f === undefined ? '—' : `${f.median.toFixed(0)} (${f.best.toFixed(0)})`);
const mark = (f, target) => (f && target !== null ? (f.median <= target ? ' ✓' : ' ✗') : '  ');

function printTable(builds, results) {
  const columns = builds.map((build, k) => (k === 0 ? 'this build' : 'against'));
  console.log(`Chromium${light ? ', the light look' : ''}, input → the frame that shows it: median (best) ms`);
  builds.forEach((build, k) => console.log(`  ${columns[k]}: ${build}`));
  console.log(`  ${'step'.padEnd(32)}${'scale'.padStart(6)}${columns.map((c) => c.padStart(17)).join('')}   target`);
  for (const step of STEPS) {
    for (const scale of SCALES) {
      const target = targetAt(step, scale);
      const cells = results.map((r) => `${figure(r[scale]?.[step.id])}${mark(r[scale]?.[step.id], target)}`.padStart(17));
      console.log(`  ${(scale === SCALES[0] ? step.name : '').padEnd(32)}${`${scale}×`.padStart(6)}${cells.join('')}   ${target === null ? '' : `≤ ${target}`}`);
    }
  }
  if (SCALES.includes(20) && SCALES.includes(100)) {
    console.log(`  100×/20× (limit ${RATIO_LIMIT}), this build:`);
    for (const step of STEPS) {
      const at20 = results[0][20]?.[step.id];
      const at100 = results[0][100]?.[step.id];
      if (!at20 || !at100) continue;
      const ratio = at100.median / at20.median;
      console.log(`    ${step.name.trim().padEnd(32)}${ratio.toFixed(1).padStart(6)} ${ratio <= RATIO_LIMIT ? '✓' : '✗'}`);
    }
  }
  console.log(`  (${RUNS} runs each; the builds take turns scale by scale)`);
}

async function main() {
  const { benchState } = await import('../web/test-support/bench-portfolio.ts');
  const builds = [buildDir, ...(against ? [against] : [])];
  const browser = await launchBrowser();
  const homes = [];
  const results = builds.map(() => ({}));
  const startLoad = load();
  try {
    for (const scale of SCALES) {
      // One vault per build and scale, seeded alike; the builds take turns.
      for (const [k, build] of builds.entries()) {
        const home = await newHome();
        homes.push(home);
        const host = await startHost(home, { program: path.join(build, 'bin', 'pelko-test-host') });
        await seedVault(host, benchState(scale));
        console.error(`${scale}× on ${build} (load average ${load()})`);
        results[k][scale] = await measureScale(browser, host);
        await host.stop();
      }
    }
  } finally {
    await browser.close();
    await stopHosts();
    for (const home of homes) await rm(home, { recursive: true, force: true });
  }
  printTable(builds, results);
  console.log(`load average at the start: ${startLoad}; at the end: ${load()}`);
}

await main();
