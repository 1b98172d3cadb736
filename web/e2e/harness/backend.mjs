// The hosted backend for browser tests: pelko-server on a database of its own
// in the PostgreSQL cluster that PELKO_TEST_PG names (dev.sh starts one), its
// mail written into a folder. The page was built with the service's public
// address; `connect` answers a browser context's requests to that address
// from this server instead, so the page runs unchanged.

import { spawn, execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { buildDir, webDir } from './host.mjs';

const backendProgram = path.join(buildDir, 'bin', 'pelko-server');
const START_MS = 20_000;

/** The address and key the page was built with (as vite.config.ts reads them). */
function builtSettings() {
  const file = JSON.parse(readFileSync(path.join(webDir, '..', 'config', 'backend.json'), 'utf8'));
  return {
    url: (process.env.PELKO_BACKEND_URL ?? file.url).replace(/\/+$/, ''),
    anahtar: process.env.PELKO_BACKEND_KEY ?? file.anahtar,
  };
}

/** Why the service cannot run here, or null. */
export function backendMissing() {
  if (!process.env.PELKO_TEST_PG) return 'PELKO_TEST_PG names no PostgreSQL cluster';
  if (!existsSync(backendProgram)) return `${backendProgram} is missing`;
  return null;
}

const psql = (cluster, sql) => promisify(execFile)('psql', [cluster, '-v', 'ON_ERROR_STOP=1', '-qc', sql]);

/** Request headers the browser sets for itself, or that name the page's origin. */
const NOT_FORWARDED = new Set(['host', 'origin', 'referer', 'content-length', 'connection']);

export async function startBackend() {
  const missing = backendMissing();
  if (missing) throw new Error(`no backend: ${missing}`);
  const cluster = process.env.PELKO_TEST_PG;
  const built = builtSettings();
  const dir = await mkdtemp(path.join(tmpdir(), 'pelko-backend-'));
  const mailDrop = path.join(dir, 'posta');
  await mkdir(mailDrop);
  const database = `pelko_e2e_${randomBytes(6).toString('hex')}`;
  await psql(cluster, `CREATE DATABASE ${database}`);
  await writeFile(path.join(dir, 'code.key'), randomBytes(48));
  const settings = {
    listen_address: '127.0.0.1',
    listen_port: 0,
    database: `${cluster} dbname=${database}`,
    database_connections: 4,
    workers: 4,
    publishable_keys: [built.anahtar],
    app_origins: ['pelko://localhost'],
    code_key_file: path.join(dir, 'code.key'),
    sign_in_link: 'http://127.0.0.1/giris',
    mail: { drop_folder: mailDrop, from_address: 'giris@pelko.example', from_name: 'Pelko' },
    // Several computers of one test sign in to one account within a minute.
    limits: {
      codes_per_address_per_minute: 100,
      codes_per_address_per_hour: 1000,
      codes_per_client_per_hour: 1000,
      verifies_per_client_per_hour: 1000,
      reports_per_client_per_hour: 1000,
    },
  };
  await writeFile(path.join(dir, 'settings.json'), JSON.stringify(settings));
  const child = spawn(backendProgram, [path.join(dir, 'settings.json')], { stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`pelko-server did not start: ${errors}`)), START_MS);
    child.stderr.on('data', (chunk) => {
      errors += chunk;
      const found = /listening on 127\.0\.0\.1:(\d+)/.exec(errors);
      if (found) {
        clearTimeout(timer);
        resolve(Number(found[1]));
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`pelko-server ended (${code}): ${errors}`));
    });
  });
  const url = `http://127.0.0.1:${port}`;

  return {
    /** The server's own address, for the test peers. */
    url,
    anahtar: built.anahtar,
    mailDrop,
    /** Sends every request a context makes to the page's backend address to this server. */
    async connect(context) {
      await context.route(`${built.url}/**`, async (route) => {
        const request = route.request();
        const from = new URL(request.url());
        const headers = Object.fromEntries(Object.entries(request.headers()).filter(([name]) => !NOT_FORWARDED.has(name)));
        try {
          const answer = await fetch(`${url}${from.pathname}${from.search}`, {
            method: request.method(),
            headers,
            body: request.postDataBuffer() ?? undefined,
          });
          const replyHeaders = Object.fromEntries(answer.headers);
          delete replyHeaders['content-encoding'];
          delete replyHeaders['content-length'];
          replyHeaders['access-control-allow-origin'] = request.headers().origin ?? '*';
          replyHeaders['access-control-expose-headers'] = '*';
          await route.fulfill({ status: answer.status, headers: replyHeaders, body: Buffer.from(await answer.arrayBuffer()) });
        } catch {
          await route.abort('connectionfailed').catch(() => {});
        }
      });
    },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        const exited = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        await exited;
      }
      await psql(cluster, `DROP DATABASE IF EXISTS ${database} WITH (FORCE)`).catch(() => {});
      await rm(dir, { recursive: true, force: true });
    },
  };
}
