// The real program in its own window under Xvfb: from exec until Today is
// drawn, until the screen is still, and the memory its processes hold, on
// vaults seeded with the benchmark portfolio once, 20 and 100 times over,
// laid out around the day the program shows.
//
// Today counts as drawn at the first frame with its content in it (the
// screen is read straight from the Xvfb frame buffer file, every 10 ms);
// the run goes on until the pixels stay still for QUIET_MS (fonts and
// transitions done), and the last change is printed as "screen still". Beside the
// time, the CPU time the program and every process it started (WebKit's web
// and network processes) had used when Today was drawn, summed and per
// process: it shows which process a change took work from, where a busy
// machine's times hide it. Memory is the resident set (RSS) of those
// processes, summed, and each one apart, once they have gone idle after the
// screen is still (the page then has drawn its other screens ahead and kept
// its start picture). From 20× to 100× the memory may grow as the portfolio
// does above the 1× run (99/19 times), not faster. The sum of RSS counts a
// shared library's pages once in every process that maps it (WebKit's own
// in all three); the proportional set size (PSS) divides each shared page
// among the processes that map it, so its sum, printed beside it, is what
// the processes hold together (a little less: the system's own libraries
// are divided with the other programs running too). Below them, what WebKit
// holds on its own: the same window and web view, drawn the same way, with
// an empty page (window-floor, a program of the build), the part of those
// figures that no page of the program can take away, and the time from exec
// until WebKit first draws that page (stripes, told from the blank window
// mapped before it), which no page can come before: WebKit's web process
// loads and starts before any page is asked for.
//
// A start draws the start picture the last one kept (app/start-picture.ts):
// one start of each variant first, not counted, keeps it; "no start
// picture" is timed on starts whose picture was taken out of the vault before.
// The last frame of each scale is kept as a PNG beside the figures, to look at.
//
// On the starts with a picture, once the program has gone idle (its other
// screens drawn ahead), each tab is clicked in the sidebar as a person
// clicks (the display's test extension, through window-pointer, a program of
// the build), and Today's tab after it: timed from the click until the main
// area first changes on the screen, the new screen as first drawn (a build
// that draws a tab's screen only once it is clicked may show its loading
// state first). The screen may come in more than one frame (the window
// drawn in parts, a part of it laid out later): "its last change" is when
// the main area last changed before the screen was still. What WebKit paints meanwhile, until the screen is still, is
// logged from inside the program (window-paints, a library of the build
// loaded into it): how many frames, how many of them the whole window, how
// many pixels, and how many of those in the sidebar and in the top bar,
// which a switch leaves as they were (but the tab's own button).
//
// Each start prints how it paints (its log line "paints on the GPU: …" or
// "… CPU: …"; a build that predates the choice logs none and paints on the
// CPU), and the page's own memory is the processes' RSS less WebKit's with
// an empty page.
//
// Run from web/ after a build:
//   node ../bench/window-bench.mjs                 every scale, this build
//   node ../bench/window-bench.mjs 20 --against <other build dir>
//   node ../bench/window-bench.mjs 20 --env WEBKIT_DISABLE_COMPOSITING_MODE=1
// Each --env (repeatable; "A=1 B=2" sets both) is one more variant: this
// build with those variables set. The variants take turns run by run, so a
// change in the machine's load falls on all of them alike, and print in
// columns side by side.

import { spawn } from 'node:child_process';
import { mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { existsSync, openSync, readSync, closeSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { register } from 'node:module';
import { deflateSync } from 'node:zlib';
import { buildDir, newHome, startHost, stopHosts, stopProcess } from '../web/e2e/harness/host.mjs';
import { seedVault } from '../web/e2e/harness/seed.mjs';
import { programEnv, startXvfb } from './program-display.mjs';

register('./ts-hooks.mjs', import.meta.url);

const RUNS = Number(process.env.RUNS ?? 5);
const QUIET_MS = Number(process.env.QUIET_MS ?? 3_000);
// TRACE=<folder>: each start and each tab switch prints every change of the
// screen (when, where, how many pixels) and keeps each changed frame there as
// a PNG.
const TRACE = process.env.TRACE ?? null;
const LIMIT_MS = 120_000;
// Targets at 1× and 20×, and at 100× (the page's own memory: all processes'
// RSS less WebKit's with an empty page).
const TARGETS = { drawn: [500, 1_500], settled: [2_000, 2_500], rss: [350, null], pageRss: [120, null] };
const targetAt = (name, scale) => TARGETS[name][scale >= 100 ? 1 : 0];
// A tab switch, and the switch back to Today.
const TAB_TARGET = [50, 100];

// Where the window is and what is clicked: the program's window (1320×860)
// is centred on the 1400×900 screen, the sidebar's tabs are 38 pixels apart
// from Today's, and the main area is right of the sidebar.
const WINDOW_AT = [40, 20];
const TABS = ['Bugün', 'Ödemeler', 'Kartlar', 'Takvim', 'Analiz', 'Hareketler'];
const tabAt = (label) => [WINDOW_AT[0] + 108, WINDOW_AT[1] + 134 + 38 * TABS.indexOf(label)];
const MAIN_AREA = { left: WINDOW_AT[0] + 240, right: WINDOW_AT[0] + 1300, top: WINDOW_AT[1] + 90, bottom: WINDOW_AT[1] + 840 };
const STILL_MS = 300;
const CLICK_LIMIT_MS = 10_000;

const args = process.argv.slice(2);
const options = (name) => {
  const found = [];
  for (let at = args.indexOf(name); at >= 0; at = args.indexOf(name)) found.push(args.splice(at, 2)[1]);
  return found;
};
const against = options('--against')[0] ?? null;
const extraEnvs = options('--env');
const SCALES = args.length > 0 ? args.map(Number) : [1, 20, 100];

// ---- The display ----

// The frame buffer file is an XWD image: a header, a colour map, the pixels.
function readScreen(file, into) {
  const fd = openSync(file, 'r');
  try {
    readSync(fd, into, 0, into.length, 0);
  } finally {
    closeSync(fd);
  }
  return into;
}

function xwdLayout(image) {
  const header = image.readUInt32BE(0);
  return {
    offset: header + image.readUInt32BE(76) * 12,
    width: image.readUInt32BE(16),
    height: image.readUInt32BE(20),
    stride: image.readUInt32BE(48),
    bytesPerPixel: image.readUInt32BE(44) / 8,
  };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function pngChunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
// The screen as a PNG (the XWD pixels are little-endian BGRX).
function screenPng(image) {
  const { offset, width, height, stride, bytesPerPixel } = xwdLayout(image);
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const from = offset + y * stride + x * bytesPerPixel;
      const to = y * (width * 3 + 1) + 1 + x * 3;
      raw[to] = image[from + 2];
      raw[to + 1] = image[from + 1];
      raw[to + 2] = image[from];
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', ihdr),
    pngChunk('IDAT', deflateSync(raw)),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

// The rectangle of pixels that differ between two frames, and how many do.
function changedArea(a, b, { offset, width, height, stride, bytesPerPixel }) {
  let left = width, top = height, right = -1, bottom = -1, count = 0;
  for (let y = 0; y < height; y++) {
    const row = offset + y * stride;
    for (let x = 0; x < width; x++) {
      const at = row + x * bytesPerPixel;
      if (a.readUInt32LE(at) === b.readUInt32LE(at)) continue;
      count++;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    }
  }
  return count === 0 ? 'none' : `${count} px in ${left},${top}–${right},${bottom}`;
}

let traceCount = 0;
let startCount = 0;

// ---- The program's processes ----

async function descendants(root) {
  const parents = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const found = [root];
  for (let k = 0; k < found.length; k++) for (const [pid, ppid] of parents) if (ppid === found[k]) found.push(pid);
  return found;
}

// The program and each kind of process it started (the kernel keeps the
// first 15 characters of a process's name), with a figure read per process.
const KINDS = [
  ['WebKitWebProces', 'web'],
  ['WebKitNetworkPr', 'network'],
];
async function perKind(root, figureOf) {
  const sums = { total: 0, program: 0, web: 0, network: 0, other: 0 };
  for (const pid of await descendants(root)) {
    try {
      const status = await readFile(`/proc/${pid}/status`, 'utf8');
      const name = status.match(/^Name:\s+(.*)$/m)?.[1] ?? '';
      const kind = pid === root ? 'program' : (KINDS.find(([prefix]) => name.startsWith(prefix))?.[1] ?? 'other');
      const value = await figureOf(pid, status);
      sums[kind] += value;
      sums.total += value;
    } catch {
      // gone meanwhile
    }
  }
  return sums;
}

// Resident MB.
const residentMb = (root) => perKind(root, (pid, status) => Number(status.match(/^VmRSS:\s+(\d+)/m)?.[1] ?? 0) / 1024);

// Proportional MB: each shared page divided among the processes that map it.
const proportionalMb = (root) =>
  perKind(root, async (pid) => Number((await readFile(`/proc/${pid}/smaps_rollup`, 'utf8')).match(/^Pss:\s+(\d+)/m)?.[1] ?? 0) / 1024);

// CPU time used so far (user and system, all threads), in ms.
const TICK_MS = 10; // the kernel's USER_HZ of 100
const cpuMs = (root) =>
  perKind(root, async (pid) => {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) * TICK_MS;
  });

// Text and figures drawn: many sharp edges between neighbouring pixels
// (the page's background is soft gradients only, a loading state a few
// words at most).
const EDGES = 1_200;
function hasContent(image, offset, stride, height) {
  let edges = 0;
  for (let y = 0; y < height; y += 3) {
    const row = offset + y * stride;
    for (let x = row + 16; x < row + stride; x += 16) {
      const a = image.readUInt32LE(x - 4);
      const b = image.readUInt32LE(x);
      const d = Math.max(Math.abs((a & 0xff) - (b & 0xff)), Math.abs(((a >> 8) & 0xff) - ((b >> 8) & 0xff)), Math.abs(((a >> 16) & 0xff) - ((b >> 16) & 0xff)));
      if (d > 60) edges++;
    }
  }
  return edges >= EDGES;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Until the program's processes use next to no CPU time for a while.
async function idle(root) {
  const limit = performance.now() + LIMIT_MS;
  let last = (await cpuMs(root)).total;
  while (performance.now() < limit) {
    await sleep(500);
    const now = (await cpuMs(root)).total;
    if (now - last <= 20) return;
    last = now;
  }
}

// ---- What the window paints ----

const monotonicMs = () => Number(process.hrtime.bigint()) / 1e6;

// The paint meter (window-paints, a library of the build, loaded into the
// program): each region WebKit painted for a frame, logged to a file as
// "t x y width height area", t on the monotonic clock. The variables that
// load it into a start, and the regions logged since a time.
const PAINTS_LIBRARY = path.join(buildDir, 'bin', 'libwindow-paints.so');
function paintMeter(file) {
  if (!existsSync(PAINTS_LIBRARY)) return null;
  return {
    env: { LD_PRELOAD: PAINTS_LIBRARY, PELKO_PAINT_LOG: file },
    async since(from) {
      const text = await readFile(file, 'utf8').catch(() => '');
      return text
        .split('\n')
        .filter(Boolean)
        .map((line) => line.split(' ').map(Number))
        .filter(([t]) => t >= from);
    },
  };
}

// The view's own boxes [left, top, right, bottom): the whole, the sidebar,
// the top bar above the screen.
const VIEW_BOX = [0, 0, 1320, 860];
const SIDEBAR_BOX = [0, 0, 216, 860];
const TOP_BAR_BOX = [216, 0, 1320, 80];

// How many frames a switch painted, how many of them the whole window, and
// how many pixels in all, in the sidebar and in the top bar.
function paintFigures(regions) {
  const overlap = ([x, y, w, h], [left, top, right, bottom]) =>
    Math.max(0, Math.min(x + w, right) - Math.max(x, left)) * Math.max(0, Math.min(y + h, bottom) - Math.max(y, top));
  const whole = (VIEW_BOX[2] - VIEW_BOX[0]) * (VIEW_BOX[3] - VIEW_BOX[1]);
  const sum = (of) => regions.reduce((total, region) => total + of(region), 0);
  return {
    paints: regions.length,
    whole: regions.filter(([, , , , , area]) => area >= whole).length,
    area: sum(([, , , , , area]) => area),
    sidebar: sum(([, ...box]) => overlap(box, SIDEBAR_BOX)),
    topBar: sum(([, ...box]) => overlap(box, TOP_BAR_BOX)),
  };
}

function mainAreaChanged(a, b) {
  const { offset, stride, bytesPerPixel } = xwdLayout(a);
  const from = MAIN_AREA.left * bytesPerPixel;
  const to = MAIN_AREA.right * bytesPerPixel;
  for (let y = MAIN_AREA.top; y < MAIN_AREA.bottom; y++) {
    const row = offset + y * stride;
    if (a.compare(b, row + from, row + to, row + from, row + to) !== 0) return true;
  }
  return false;
}

// Clicks each tab and Today's after it; ms from each click until the main
// area changed, by tab, Today's returns under "back" (null: no change), and
// what was painted from the click until the screen was still.
async function switchTabs(display, screen, root, before, after, meter) {
  const pointer = spawn(path.join(buildDir, 'bin', 'window-pointer'), [], { env: { DISPLAY: display }, stdio: ['pipe', 'pipe', 'inherit'] });
  const replies = [];
  pointer.stdout.on('data', (chunk) => replies.push(...String(chunk).trim().split(/\s+/)));
  const clicked = async () => {
    while (replies.length === 0) {
      if (pointer.exitCode !== null) throw new Error(`window-pointer ended (${pointer.exitCode})`);
      await sleep(1);
    }
    replies.shift();
  };
  const times = {};
  const painted = {};
  try {
    for (const label of TABS.slice(1).flatMap((tab) => [tab, 'Bugün'])) {
      readScreen(screen, before);
      const start = performance.now();
      const clickedAt = monotonicMs();
      pointer.stdin.write(`click ${tabAt(label).join(' ')}\n`);
      await clicked();
      let changed = null;
      let mainStill = null;
      let last = start;
      for (;;) {
        await new Promise((resolve) => setImmediate(resolve));
        const now = performance.now();
        readScreen(screen, after);
        if (!after.equals(before)) {
          if (TRACE) {
            const n = traceCount++;
            console.error(`  trace ${n}: ${label} ${Math.round(now - start)} ms ${changedArea(before, after, xwdLayout(after))}`);
            await writeFile(path.join(TRACE, `frame-${String(n).padStart(4, '0')}.png`), screenPng(after));
          }
          if (mainAreaChanged(before, after)) {
            if (changed === null) changed = now - start;
            mainStill = now - start;
          }
          last = now;
          [before, after] = [after, before];
        } else if (changed !== null && now - last > STILL_MS) break;
        // However long the new screen takes, the main area changes within this.
        if (now - start > CLICK_LIMIT_MS) break;
      }
      if (changed === null) console.error(`  a click on ${label} changed nothing in the main area within ${CLICK_LIMIT_MS} ms`);
      (times[label === 'Bugün' ? 'back' : label] ??= []).push(changed);
      (times[`still:${label === 'Bugün' ? 'back' : label}`] ??= []).push(mainStill);
      if (meter) (painted[label === 'Bugün' ? 'back' : label] ??= []).push(paintFigures(await meter.since(clickedAt)));
      await idle(root);
    }
    // Off the window, so that the next start does not open under it (its
    // hover, and the tooltip that follows, would change the screen).
    pointer.stdin.write('move 0 0\n');
    await clicked();
  } finally {
    pointer.stdin.end();
    await stopProcess(pointer);
  }
  return { times, painted };
}

// Where the pixels are in the frame buffer file: read from its header.
function screenLayout(screen) {
  const size = readScreen(screen, Buffer.alloc(100)).readUInt32BE(0);
  return xwdLayout(readScreen(screen, Buffer.alloc(size + 4096)));
}

// How a start paints, from its log line ("INFO window: paints on the CPU:
// no render node"): a function that gives the path ("GPU" or "CPU") and its
// reason as logged so far, or "not logged" (a build before the choice, which
// always paints on the CPU).
function paintPathOf(child) {
  let logged = null;
  let rest = '';
  child.stderr.on('data', (chunk) => {
    const lines = (rest + chunk).split('\n');
    rest = lines.pop();
    for (const line of lines) {
      const found = line.match(/^INFO window: paints on the (GPU|CPU): (.*)$/);
      if (found) logged = { path: found[1], reason: found[2] };
    }
  });
  return () => logged ?? { path: 'CPU', reason: 'not logged' };
}

// One start: exec, then watch the screen until it stays still.
async function oneStart(program, home, display, screen, env, { tabs = false } = {}) {
  const { offset, stride, height } = screenLayout(screen);
  let previous = readScreen(screen, Buffer.alloc(offset + stride * height));
  let current = Buffer.alloc(previous.length);
  const start = performance.now();
  const meter = tabs ? paintMeter(path.join(home, `paints-${startCount++}.log`)) : null;
  const child = spawn(program, [], { env: programEnv(home, display, { ...env, ...meter?.env }), stdio: ['ignore', 'ignore', 'pipe'] });
  const paint = paintPathOf(child);
  let lastChange = null;
  let firstDrawn = null;
  let cpuWhenDrawn = null;
  try {
    for (;;) {
      await sleep(10);
      const now = performance.now();
      readScreen(screen, current);
      if (!current.equals(previous)) {
        if (TRACE) {
          const n = traceCount++;
          console.error(`  trace ${n}: ${Math.round(now - start)} ms ${changedArea(previous, current, xwdLayout(current))}`);
          await writeFile(path.join(TRACE, `frame-${String(n).padStart(4, '0')}.png`), screenPng(current));
        }
        // The empty window and the page's blank background come first: only
        // a screen with content in it can be the end.
        lastChange = hasContent(current, offset, stride, height) ? now - start : null;
        if (lastChange !== null && firstDrawn === null) {
          firstDrawn = lastChange;
          cpuWhenDrawn = await cpuMs(child.pid);
        }
        [previous, current] = [current, previous];
      } else if (lastChange !== null && now - start - lastChange > QUIET_MS) break;
      if (now - start > LIMIT_MS) {
        // Still changing (an animation that never ends): what was drawn counts, "settled" does not.
        if (firstDrawn === null) throw new Error('Today was never drawn');
        lastChange = null;
        break;
      }
      if (child.exitCode !== null) throw new Error(`the program ended (${child.exitCode})`);
    }
    await idle(child.pid);
    const rss = await residentMb(child.pid);
    const pss = await proportionalMb(child.pid);
    const frame = Buffer.from(previous);
    const switches = tabs ? await switchTabs(display, screen, child.pid, previous, current, meter) : null;
    return { drawn: firstDrawn, settled: lastChange, cpu: cpuWhenDrawn, rss, pss, frame, switches, paint: paint() };
  } finally {
    await stopProcess(child);
  }
}

// What WebKit holds without the page: the program's window and view with an
// empty page (window-floor, a program of the build), once the screen has
// stayed still and its processes have gone idle.
async function emptyWindow(program, home, display, screen) {
  const { offset, stride, height } = screenLayout(screen);
  let previous = readScreen(screen, Buffer.alloc(offset + stride * height));
  let current = Buffer.alloc(previous.length);
  const start = performance.now();
  const child = spawn(program, [], { env: programEnv(home, display, {}), stdio: 'ignore' });
  try {
    let lastChange = null;
    let drawn = null;
    for (;;) {
      await sleep(10);
      readScreen(screen, current);
      if (!current.equals(previous)) {
        lastChange = performance.now();
        // The blank window comes first: the page is drawn with its stripes.
        if (drawn === null && hasContent(current, offset, stride, height)) drawn = lastChange - start;
        [previous, current] = [current, previous];
      } else if (lastChange !== null && performance.now() - lastChange > QUIET_MS) break;
      if (performance.now() - start > LIMIT_MS) throw new Error('the empty window was never drawn');
      if (child.exitCode !== null) throw new Error(`the empty window ended (${child.exitCode})`);
    }
    await idle(child.pid);
    return { drawn, rss: await residentMb(child.pid), pss: await proportionalMb(child.pid) };
  } finally {
    await stopProcess(child);
  }
}

function figures(list) {
  const sorted = list.filter((v) => v !== null).sort((a, b) => a - b);
  return { median: sorted[sorted.length >> 1], best: sorted[0] };
}

const medianPerKind = (list) => Object.fromEntries(Object.keys(list[0]).map((kind) => [kind, figures(list.map((r) => r[kind])).median]));

const load = () => loadavg().map((v) => v.toFixed(1)).join(' ');

// Takes the start picture out of a home's vault, through a test host of the build.
async function forgetPicture(build, home) {
  const host = await startHost(home, { program: path.join(build, 'bin', 'pelko-test-host') });
  try {
    await host.call('vault_open');
    await host.call('records_write', { upserts: [], deletes: [{ entity: 'yerel', id: 'acilis.ekran' }] });
  } finally {
    await host.stop();
    await stopHosts();
  }
}

const mb = (v) => `${Math.round(v)}`;
const cell = (f) => (f?.median === undefined ? '—' : `${Math.round(f.median)} (${Math.round(f.best)})`);
const mark = (value, target) => (value === undefined || target === null ? '  ' : value <= target ? ' ✓' : ' ✗');

function printTable(variants, rows, floor) {
  console.log(`The window under Xvfb, median (best) of ${RUNS} runs, variants taking turns:`);
  variants.forEach((v, k) => console.log(`  [${k + 1}] ${v.name}`));
  console.log('  how each start painted:');
  for (const row of rows) console.log(`    [${row.k + 1}] ${`${row.scale}×`.padStart(4)}  ${row.paths}`);
  const scales = [...new Set(rows.map((r) => r.scale))];
  const of = (k, scale) => rows.find((r) => r.k === k && r.scale === scale);
  const header = variants.map((_, k) => `[${k + 1}]`.padStart(17)).join('');
  console.log(`  ${'step'.padEnd(30)}${'scale'.padStart(6)}${header}   target`);
  const line = (name, scale, value, target, show) => {
    const cells = variants.map((_, k) => {
      const row = of(k, scale);
      const v = row ? value(row) : undefined;
      return `${show(row)}${mark(v, target)}`.padStart(17);
    });
    console.log(`  ${name.padEnd(30)}${`${scale}×`.padStart(6)}${cells.join('')}   ${target === null ? '' : `≤ ${target}`}`);
  };
  const steps = [
    ['exec → Today drawn, ms', 'drawn', (r) => r.drawn.median, (r) => cell(r?.drawn)],
    ['  no start picture', 'drawn', (r) => r.cold.median, (r) => cell(r?.cold)],
    ['exec → screen still, ms', 'settled', (r) => r.settled.median, (r) => cell(r?.settled)],
    ['  no start picture', 'settled', (r) => r.coldSettled.median, (r) => cell(r?.coldSettled)],
  ];
  for (const [name, target, value, show] of steps) {
    scales.forEach((scale, n) => line(n === 0 ? name : '', scale, value, targetAt(target, scale), show));
    // The page's own part of a start: from WebKit's first frame of a page on.
    if (name === 'exec → Today drawn, ms' && floor?.drawn.median !== undefined) {
      const after = (r) => Math.round(r.drawn.median - floor.drawn.median);
      scales.forEach((scale, n) => line(n === 0 ? "  less the empty page's" : '', scale, after, null, (r) => (r ? `${after(r)}` : '—')));
    }
  }
  for (const label of [...TABS.slice(1), 'back']) {
    const name = label === 'back' ? '  and back to Bugün' : `click → tab ${label}, ms`;
    scales.forEach((scale, n) =>
      line(n === 0 ? name : '', scale, (r) => r.tabs[label]?.median, TAB_TARGET[scale >= 100 ? 1 : 0], (r) => cell(r?.tabs[label])),
    );
    scales.forEach((scale, n) =>
      line(n === 0 ? '    its last change' : '', scale, (r) => r.tabs[`still:${label}`]?.median, null, (r) => cell(r?.tabs[`still:${label}`])),
    );
  }
  if (rows.some((r) => Object.keys(r.painted).length > 0)) {
    console.log('  painted from the click until still: frames (of them the whole window) / thousand pixels, in the sidebar, in the top bar');
    const kpx = (v) => `${Math.round(v / 1000)}`;
    for (const label of [...TABS.slice(1), 'back']) {
      scales.forEach((scale, n) => {
        const cells = variants.map((_, k) => {
          const p = of(k, scale)?.painted[label];
          return (p ? `${p.paints} (${p.whole}) / ${kpx(p.area)}, ${kpx(p.sidebar)}, ${kpx(p.topBar)}` : '—').padStart(26);
        });
        const name = n === 0 ? `    ${label === 'back' ? 'back to Bugün' : label}` : '';
        console.log(`  ${name.padEnd(30)}${`${scale}×`.padStart(6)}${cells.join('')}`);
      });
    }
    const area = ([left, top, right, bottom]) => kpx((right - left) * (bottom - top));
    console.log(`    (the window is ${area(VIEW_BOX)} thousand pixels, its sidebar ${area(SIDEBAR_BOX)}, its top bar ${area(TOP_BAR_BOX)})`);
  }
  scales.forEach((scale, n) => {
    // At 100× the memory may grow as the portfolio does above the 1× run.
    const linear = (k) => {
      const at = (sc) => of(k, sc)?.rss.total;
      return at(1) === undefined || at(20) === undefined ? null : Math.round(at(1) + Math.max(at(20) - at(1), 0) * (99 / 19));
    };
    const cells = variants.map((_, k) => {
      const row = of(k, scale);
      const target = scale >= 100 ? linear(k) : targetAt('rss', scale);
      return `${row ? mb(row.rss.total) : '—'}${row ? mark(row.rss.total, target) : '  '}`.padStart(17);
    });
    const target = scale >= 100 ? `≤ 1× + (20× − 1×) · 99/19${linear(0) === null ? '' : ` = ${linear(0)} for [1]`}` : `≤ ${targetAt('rss', scale)}`;
    console.log(`  ${(n === 0 ? 'RSS, all processes, MB' : '').padEnd(30)}${`${scale}×`.padStart(6)}${cells.join('')}   ${target}`);
  });
  scales.forEach((scale, n) => {
    const cells = variants.map((_, k) => `${of(k, scale) ? mb(of(k, scale).pss.total) : '—'}  `.padStart(17));
    console.log(`  ${(n === 0 ? '  PSS, all processes, MB' : '').padEnd(30)}${`${scale}×`.padStart(6)}${cells.join('')}`);
  });
  if (floor) {
    scales.forEach((scale, n) => {
      const target = targetAt('pageRss', scale);
      const cells = variants.map((_, k) => {
        const row = of(k, scale);
        const own = row ? row.rss.total - floor.rss.total : undefined;
        return `${own === undefined ? '—' : mb(own)}${mark(own, target)}`.padStart(17);
      });
      console.log(`  ${(n === 0 ? "  the page's own: RSS − WebKit's" : '').padEnd(30)}${`${scale}×`.padStart(6)}${cells.join('')}   ${target === null ? '' : `≤ ${target}`}`);
    });
  }
  const split = (of) => `${mb(of.program)}/${mb(of.web)}/${mb(of.network)}`;
  if (floor) {
    console.log(`  WebKit alone: the same window and view with an empty page, RSS ${mb(floor.rss.total)} MB (${split(floor.rss)}), PSS ${mb(floor.pss.total)} MB (${split(floor.pss)})`);
    console.log(`    the page first drawn, ms after exec: ${cell(floor.drawn)} (no page can draw Today sooner)`);
  }
  console.log('  CPU time until Today drawn, RSS and PSS, per process (program, web, network):');
  for (const row of rows) {
    console.log(`    [${row.k + 1}] ${`${row.scale}×`.padStart(4)}  CPU ${split(row.cpu)} ms  RSS ${split(row.rss)} MB  PSS ${split(row.pss)} MB`);
  }
  console.log(`  last frames: ${rows.map((r) => r.png).join(' ')}`);
}

async function main() {
  const { benchState } = await import('../web/test-support/bench-portfolio.ts');
  const { todayInIstanbul } = await import('../web/state/today-in-istanbul.ts');
  // The program's clock is the machine's: the portfolio is laid out around
  // the day it shows, so that every run, whatever its date, starts from the
  // same situation (a portfolio of another day would lie months in the past).
  const today = todayInIstanbul();
  const fbdir = await mkdtemp(path.join(tmpdir(), 'pelko-window-bench-'));
  const xvfb = await startXvfb(fbdir);
  const variants = [{ name: `this build: ${buildDir}`, build: buildDir, env: {} }];
  if (against) variants.push({ name: `against: ${path.resolve(against)}`, build: path.resolve(against), env: {} });
  for (const assignments of extraEnvs) {
    const env = Object.fromEntries(assignments.split(/\s+/).filter(Boolean).map((a) => [a.slice(0, a.indexOf('=')), a.slice(a.indexOf('=') + 1)]));
    variants.push({ name: `this build, ${assignments}`, build: buildDir, env });
  }
  const rows = [];
  const homes = [];
  let floor = null;
  const startLoad = load();
  try {
    for (const scale of SCALES) {
      // A vault of the scale for each variant, seeded through its build's test host.
      const vaults = [];
      for (const variant of variants) {
        const home = await newHome();
        homes.push(home);
        const host = await startHost(home, { program: path.join(variant.build, 'bin', 'pelko-test-host') });
        await seedVault(host, benchState(scale, today));
        await host.stop();
        await stopHosts();
        vaults.push(home);
      }
      console.error(`${scale}× (load average ${load()})`);
      const start = (k, options) => oneStart(path.join(variants[k].build, 'bin', 'pelko'), vaults[k], xvfb.display, xvfb.screen, variants[k].env, options);
      const runs = variants.map(() => ({ drawn: [], settled: [], cold: [], coldSettled: [], cpu: [], rss: [], pss: [], tabs: {}, painted: {}, paths: new Map(), frame: null }));
      const notePath = (k, { path: taken, reason }) => {
        const key = `${taken}: ${reason}`;
        runs[k].paths.set(key, (runs[k].paths.get(key) ?? 0) + 1);
      };
      // One start each, not counted, keeps the picture the next ones draw.
      for (const k of variants.keys()) await start(k);
      for (let run = 0; run < RUNS; run++) {
        for (const k of variants.keys()) {
          const result = await start(k, { tabs: true });
          for (const [label, times] of Object.entries(result.switches.times)) (runs[k].tabs[label] ??= []).push(...times);
          for (const [label, figures] of Object.entries(result.switches.painted)) (runs[k].painted[label] ??= []).push(...figures);
          notePath(k, result.paint);
          runs[k].drawn.push(result.drawn);
          runs[k].settled.push(result.settled);
          runs[k].cpu.push(result.cpu);
          runs[k].rss.push(result.rss);
          runs[k].pss.push(result.pss);
          runs[k].frame = result.frame;
        }
      }
      for (let run = 0; run < RUNS; run++) {
        for (const k of variants.keys()) {
          await forgetPicture(variants[k].build, vaults[k]);
          const result = await start(k);
          notePath(k, result.paint);
          runs[k].cold.push(result.drawn);
          runs[k].coldSettled.push(result.settled);
        }
      }
      for (const k of variants.keys()) {
        const png = path.join(tmpdir(), `pelko-window-${scale}x-${k}.png`);
        await writeFile(png, screenPng(runs[k].frame));
        const r = runs[k];
        const tabs = Object.fromEntries(Object.entries(r.tabs).map(([label, times]) => [label, figures(times)]));
        const painted = Object.fromEntries(Object.entries(r.painted).map(([label, list]) => [label, medianPerKind(list)]));
        const paths = [...r.paths].map(([taken, n]) => `${taken} ×${n}`).join('; ');
        rows.push({ scale, k, drawn: figures(r.drawn), settled: figures(r.settled), cold: figures(r.cold), coldSettled: figures(r.coldSettled), cpu: medianPerKind(r.cpu), rss: medianPerKind(r.rss), pss: medianPerKind(r.pss), tabs, painted, paths, png });
      }
    }
    const floorProgram = path.join(buildDir, 'bin', 'window-floor');
    if (existsSync(floorProgram)) {
      const home = await newHome();
      homes.push(home);
      console.error(`WebKit alone (load average ${load()})`);
      const found = [];
      for (let run = 0; run < RUNS; run++) found.push(await emptyWindow(floorProgram, home, xvfb.display, xvfb.screen));
      floor = { drawn: figures(found.map((f) => f.drawn)), rss: medianPerKind(found.map((f) => f.rss)), pss: medianPerKind(found.map((f) => f.pss)) };
    }
  } finally {
    await stopProcess(xvfb.child);
    await rm(fbdir, { recursive: true, force: true });
    for (const home of homes) await rm(home, { recursive: true, force: true });
  }
  printTable(variants, rows, floor);
  console.log(`load average at the start: ${startLoad}; at the end: ${load()}`);
}

await main();
