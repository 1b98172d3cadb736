// The real program closed after a write, on a vault of about 10 MiB, in its
// own window under Xvfb: from the moment the window is asked to close (as a
// window manager asks it, through window-close, a program of the build)
// until the window has left the screen, and until the process has ended.
// The write is the page's own: it keeps its start picture once Today is
// drawn (taken out of the vault before each start), and the run waits for
// it to reach the database file. The day's backup is there already, so a
// close takes, at most, the backup of that write. Printed, with how many
// closes left a close backup behind.
//
// Run from web/ after a build, against another build (before and after in
// one run; the builds take turns, so a change in the machine's load falls on
// both alike):
//   node ../bench/close-bench.mjs --against <other build dir>
// RUNS (default 5) sets the closes per build.

import { spawn } from 'node:child_process';
import { readdir, rm, stat } from 'node:fs/promises';
import { loadavg } from 'node:os';
import path from 'node:path';
import { register } from 'node:module';
import { createInterface } from 'node:readline';
import { buildDir, newHome, startHost, stopHosts, stopProcess, vaultFolder } from '../web/e2e/harness/host.mjs';
import { seedVault } from '../web/e2e/harness/seed.mjs';
import { programEnv, startXvfb } from './program-display.mjs';

register('./ts-hooks.mjs', import.meta.url);

const RUNS = Number(process.env.RUNS ?? 5);
const LIMIT_MS = 120_000;
const TARGET_BYTES = 10 * 1024 * 1024;
const TITLE = 'Pelko';

const args = process.argv.slice(2);
const againstAt = args.indexOf('--against');
const against = againstAt >= 0 ? args[againstAt + 1] : null;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const load = () => loadavg().map((v) => v.toFixed(1)).join(' ');
const msBetween = (from, to) => Number(to - from) / 1e6;

// The benchmark portfolio twenty times over, and rows a newer program could
// have stored (set aside by the page) until the database holds about 10 MiB.
async function seed(home, today) {
  const { benchState } = await import('../web/test-support/bench-portfolio.ts');
  const host = await startHost(home);
  try {
    await seedVault(host, benchState(20, today));
    const filler = 'x'.repeat(8_000);
    for (let batch = 0; (await stat(path.join(vaultFolder(home), 'tesmaron.db'))).size < TARGET_BYTES; batch++) {
      const upserts = Array.from({ length: 100 }, (_, i) => ({ entity: 'eklentiler', id: `e${batch}-${i}`, data: { not: filler } }));
      await host.call('records_write', { upserts, deletes: [] });
    }
  } finally {
    await host.stop();
    await stopHosts();
  }
}

// Takes the start picture out of the vault, so that the next start keeps
// one again: that is the write the close follows.
async function forgetPicture(home) {
  const host = await startHost(home);
  try {
    await host.call('vault_open');
    await host.call('records_write', { upserts: [], deletes: [{ entity: 'yerel', id: 'acilis.ekran' }] });
  } finally {
    await host.stop();
    await stopHosts();
  }
}

// The close backups in the backup folder, by name (three are kept).
async function closeBackups(home) {
  const names = await readdir(path.join(vaultFolder(home), 'yedekler')).catch(() => []);
  return new Set(names.filter((name) => name.startsWith('kapanis-')));
}

// One start, the page's write, and the close: ms from asking the window to
// close until it left the screen and until the process ended.
async function oneClose(build, home, display) {
  const db = path.join(vaultFolder(home), 'tesmaron.db');
  const before = (await stat(db)).mtimeMs;
  const backupsBefore = await closeBackups(home);
  const child = spawn(path.join(build, 'bin', 'pelko'), [], { env: programEnv(home, display), stdio: 'ignore' });
  const ended = new Promise((resolve) => child.once('exit', (code) => resolve({ code, at: process.hrtime.bigint() })));
  const closer = spawn(path.join(buildDir, 'bin', 'window-close'), [TITLE], { env: { DISPLAY: display }, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: closer.stdout })[Symbol.asyncIterator]();
  const line = async () => (await lines.next()).value ?? '';
  try {
    if ((await line()) !== 'shown') throw new Error('the window was never shown');
    const start = performance.now();
    while ((await stat(db)).mtimeMs === before) {
      if (child.exitCode !== null) throw new Error(`the program ended (${child.exitCode})`);
      if (performance.now() - start > LIMIT_MS) throw new Error('the page never wrote');
      await sleep(20);
    }
    closer.stdin.write('close\n');
    const sent = BigInt((await line()).split(' ')[1]);
    const gone = BigInt((await line()).split(' ')[1]);
    const exit = await ended;
    if (exit.code !== 0) throw new Error(`the program ended with ${exit.code}`);
    const backup = [...(await closeBackups(home))].some((name) => !backupsBefore.has(name));
    return { window: msBetween(sent, gone), process: msBetween(sent, exit.at), backup };
  } finally {
    await stopProcess(closer);
    await stopProcess(child);
  }
}

function figures(list) {
  const sorted = [...list].sort((a, b) => a - b);
  return `${Math.round(sorted[sorted.length >> 1])} (${Math.round(sorted[0])}–${Math.round(sorted[sorted.length - 1])})`;
}

async function main() {
  if (against === null) throw new Error('usage: node ../bench/close-bench.mjs --against <other build dir>');
  const { todayInIstanbul } = await import('../web/state/today-in-istanbul.ts');
  const today = todayInIstanbul();
  const variants = [
    { name: `this build: ${buildDir}`, build: buildDir },
    { name: `against: ${path.resolve(against)}`, build: path.resolve(against) },
  ];
  const startLoad = load();
  const xvfb = await startXvfb();
  const homes = [];
  try {
    for (const variant of variants) {
      variant.home = await newHome();
      homes.push(variant.home);
      await seed(variant.home, today);
      variant.bytes = (await stat(path.join(vaultFolder(variant.home), 'tesmaron.db'))).size;
      variant.runs = [];
    }
    for (let run = 0; run < RUNS; run++) {
      for (const variant of variants) {
        await forgetPicture(variant.home);
        variant.runs.push(await oneClose(variant.build, variant.home, xvfb.display));
        console.error(`run ${run + 1}, ${variant.name}: ${JSON.stringify(variant.runs.at(-1))} (load ${load()})`);
      }
    }
  } finally {
    await stopProcess(xvfb.child);
    for (const home of homes) await rm(home, { recursive: true, force: true });
  }
  console.log(`Close after a write, ${RUNS} runs each; ms from the close asked, median (best–worst):`);
  for (const variant of variants) {
    console.log(`  ${variant.name} (database ${(variant.bytes / 1048576).toFixed(1)} MiB)`);
    console.log(`    window left the screen  ${figures(variant.runs.map((r) => r.window))}`);
    console.log(`    process ended           ${figures(variant.runs.map((r) => r.process))}`);
    console.log(`    closes that left a close backup: ${variant.runs.filter((r) => r.backup).length} of ${RUNS}`);
  }
  console.log(`load average at the start: ${startLoad}; at the end: ${load()}`);
}

await main();
