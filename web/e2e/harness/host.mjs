// Test hosts: the real command dispatcher and the built page behind a
// loopback server, one process per call, each in a home folder of the test.
// Every process started here is ended by stopHosts().

import { spawn } from 'node:child_process';
import { mkdir, mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

export const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const buildDir = path.resolve(webDir, process.env.PELKO_BUILD_DIR ?? '../build');
export const hostProgram = path.join(buildDir, 'bin', 'pelko-test-host');

const START_MS = 15_000;
const running = new Set();

/** Ends a child process: SIGTERM, then SIGKILL after 5 s. */
export async function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  const late = setTimeout(() => child.kill('SIGKILL'), 5_000);
  await exited;
  clearTimeout(late);
}

export async function stopHosts() {
  await Promise.all([...running].map(stopProcess));
  running.clear();
}

/** A fresh home with the folders the program reads from XDG_DATA_HOME, XDG_CONFIG_HOME and HOME. */
export async function newHome() {
  const home = await mkdtemp(path.join(tmpdir(), 'pelko-e2e-'));
  for (const dir of ['home', 'data', 'config']) await mkdir(path.join(home, dir));
  return home;
}

/** The vault's data folder in a home made by newHome(). */
export const vaultFolder = (home) => path.join(home, 'data', 'app.tesmaron.desktop');

function homeEnv(home) {
  return {
    PATH: process.env.PATH ?? '/usr/bin:/bin',
    HOME: path.join(home, 'home'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
  };
}

/**
 * Starts a test host on `home`; resolves once it printed its page address.
 * `address` opens the vault store (it carries the access token), `demoAddress`
 * the same page without the token, which chooses the demo store. `backend`:
 * the hosted backend's address, for the page's calls to its own origin.
 * `program`: another build's test host (the benchmarks compare two builds).
 */
export async function startHost(home, { backend, program = hostProgram } = {}) {
  // With a backend the host relays the page's /auth/v1/ and /rest/v1/ calls to it.
  const args = backend ? ['--backend', backend] : [];
  const child = spawn(program, args, { env: homeEnv(home), stdio: ['ignore', 'pipe', 'pipe'] });
  running.add(child);
  child.once('exit', () => running.delete(child));
  let errors = '';
  child.stderr.on('data', (chunk) => (errors += chunk));
  const lines = createInterface({ input: child.stdout });
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`test host printed no address: ${errors}`)), START_MS);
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
  const token = url.searchParams.get('token');
  async function call(cmd, args = {}) {
    const response = await fetch(new URL('/ipc', url), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Pelko-Token': token },
      body: JSON.stringify({ cmd, args }),
    });
    const envelope = await response.json();
    if (!envelope.ok) throw new Error(`${cmd}: ${JSON.stringify(envelope.error)}`);
    return envelope.value;
  }
  return {
    address,
    origin: url.origin,
    demoAddress: `${url.origin}/`,
    /** A command straight to the host, as the page sends it; rejects with the error. */
    call,
    /** Every stored record, as the page reads them. */
    records: () => call('records_list'),
    stop: () => stopProcess(child),
  };
}
