// The real hosted backend for tests: pelko-server on a database of its own,
// with a mail drop and the page's own publishable key. PostgreSQL is the
// cluster PELKO_TEST_PG names (./dev.sh test starts one); without it, a
// throwaway cluster of this process's own, started on first use and ended by
// stopOwnCluster().
//
// The page reaches the server through a test host started with
// `--backend <url>`: under the test host it calls its own origin, and the
// host relays /auth/v1/ and /rest/v1/.
//
//   const backend = await startBackend();
//   backend.url, backend.anahtar     the server's address; the page's key
//   await backend.signInCode(eposta, () => askForTheCode())   the code from the mail
//   await backend.sql('SELECT …')    rows as arrays of texts (null for NULL)
//   await backend.stop()             the server, its database and its files go

import { execFile, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, readdirSync } from 'node:fs';
import { chmod, chown, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { buildDir, stopProcess, webDir } from './host.mjs';
import { mailNames, waitForCode } from './mail-drop.mjs';

const run = promisify(execFile);
export const serverProgram = path.join(buildDir, 'bin', 'pelko-server');
const START_MS = 30_000;

function pgBin() {
  const root = '/usr/lib/postgresql';
  if (!existsSync(root)) return null;
  const versions = readdirSync(root).filter((v) => existsSync(path.join(root, v, 'bin', 'initdb')));
  versions.sort((a, b) => Number(a) - Number(b));
  return versions.length ? path.join(root, versions.at(-1), 'bin') : null;
}

/** The page's publishable key, as its build reads it (vite.config.ts). */
async function pageKey() {
  if (process.env.PELKO_BACKEND_KEY) return process.env.PELKO_BACKEND_KEY;
  return JSON.parse(await readFile(path.join(webDir, '..', 'config', 'backend.json'), 'utf8')).anahtar;
}

/** Why the real backend cannot run here, or null. */
export function backendMissing() {
  if (!existsSync(serverProgram)) return `${serverProgram} is missing; build first`;
  if (!process.env.PELKO_TEST_PG && !pgBin()) return 'no PostgreSQL: set PELKO_TEST_PG or install postgresql';
  return null;
}

let ownCluster = null;

// initdb refuses root: the cluster's folder then belongs to "postgres".
async function startOwnCluster() {
  const bin = pgBin();
  const folder = await mkdtemp(path.join(tmpdir(), 'pelko-pg-'));
  const asPostgres = process.getuid?.() === 0;
  const as = (program, args) => (asPostgres ? ['runuser', ['-u', 'postgres', '--', program, ...args]] : [program, args]);
  if (asPostgres) {
    const uid = Number((await run('id', ['-u', 'postgres'])).stdout);
    const gid = Number((await run('id', ['-g', 'postgres'])).stdout);
    await chown(folder, uid, gid);
  }
  const data = path.join(folder, 'data');
  await run(...as(path.join(bin, 'initdb'), ['-D', data, '-U', 'postgres', '-A', 'trust', '-E', 'UTF8', '--locale=C.UTF-8', '--no-sync']));
  await run(...as(path.join(bin, 'pg_ctl'), ['-D', data, '-l', path.join(folder, 'log'), '-w', '-o',
    `-c listen_addresses='' -k ${folder} -c fsync=off`, 'start']));
  return {
    conninfo: `host=${folder} user=postgres dbname=postgres`,
    async stop() {
      await run(...as(path.join(bin, 'pg_ctl'), ['-D', data, '-m', 'fast', 'stop'])).catch(() => {});
      await rm(folder, { recursive: true, force: true });
    },
  };
}

/** The cluster's connection string: PELKO_TEST_PG, else the throwaway cluster's (started now if need be). */
export async function clusterConninfo() {
  if (process.env.PELKO_TEST_PG) return process.env.PELKO_TEST_PG;
  ownCluster ??= startOwnCluster();
  return (await ownCluster).conninfo;
}

/** Ends the throwaway cluster, if this process started one. */
export async function stopOwnCluster() {
  const started = ownCluster;
  ownCluster = null;
  if (started) await (await started.catch(() => null))?.stop();
}

function psqlProgram() {
  const bin = pgBin();
  return bin && existsSync(path.join(bin, 'psql')) ? path.join(bin, 'psql') : 'psql';
}

/** Runs `sql`; the rows as arrays of texts (null for SQL NULL). */
async function psql(conninfo, sql) {
  const { stdout } = await run(psqlProgram(), [conninfo, '-X', '-q', '-v', 'ON_ERROR_STOP=1', '-A', '-t', '-F', '\x1f', '-P', 'null=\x1e', '-R', '\x1d', '-c', sql]);
  return stdout
    .replace(/\n$/, '')
    .split('\x1d')
    .filter((line) => line !== '')
    .map((line) => line.split('\x1f').map((field) => (field === '\x1e' ? null : field)));
}

export async function startBackend() {
  const missing = backendMissing();
  if (missing) throw new Error(`no backend: ${missing}`);
  const folder = await mkdtemp(path.join(tmpdir(), 'pelko-backend-'));
  const cleanups = [() => rm(folder, { recursive: true, force: true })];
  const stop = async () => {
    for (const cleanup of cleanups.splice(0).reverse()) await cleanup();
  };
  try {
    const cluster = await clusterConninfo();
    const name = `pelko_e2e_${randomBytes(6).toString('hex')}`;
    await psql(cluster, `CREATE DATABASE ${name}`);
    cleanups.push(() => psql(cluster, `DROP DATABASE IF EXISTS ${name} WITH (FORCE)`).catch(() => {}));
    const conninfo = `${cluster} dbname=${name}`;

    const anahtar = await pageKey();
    const mailDrop = path.join(folder, 'posta');
    await mkdir(mailDrop);
    await writeFile(path.join(folder, 'code.key'), randomBytes(48).toString('base64'), { mode: 0o600 });
    const settings = {
      listen_address: '127.0.0.1',
      listen_port: 0,
      database: conninfo,
      database_connections: 4,
      workers: 4,
      publishable_keys: [anahtar],
      app_origins: ['pelko://localhost'],
      code_key_file: path.join(folder, 'code.key'),
      sign_in_link: 'http://127.0.0.1/giris',
      mail: { drop_folder: mailDrop, from_address: 'giris@pelko.example', from_name: 'Pelko' },
      // Tests sign many addresses in from one machine, several computers of
      // one account within a minute.
      limits: {
        codes_per_address_per_minute: 1000,
        codes_per_address_per_hour: 10000,
        codes_per_address_per_hour_all_clients: 10000,
        codes_per_client_per_hour: 10000,
        verifies_per_client_per_hour: 10000,
        reports_per_client_per_hour: 10000,
      },
    };
    await writeFile(path.join(folder, 'settings.json'), JSON.stringify(settings, null, 2));

    const child = spawn(serverProgram, [path.join(folder, 'settings.json')], { stdio: ['ignore', 'ignore', 'pipe'] });
    cleanups.push(() => stopProcess(child));
    let log = '';
    const port = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`pelko-server did not start: ${log}`)), START_MS);
      child.stderr.on('data', (chunk) => {
        log += chunk;
        const found = /listening on 127\.0\.0\.1:(\d+)/.exec(log);
        if (found) {
          clearTimeout(timer);
          resolve(Number(found[1]));
        }
      });
      child.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`pelko-server ended (${code}): ${log}`));
      });
    });

    return {
      url: `http://127.0.0.1:${port}`,
      anahtar,
      mailDrop,
      /** The code of the sign-in mail that `ask()` makes the service send to `eposta`. */
      async signInCode(eposta, ask, waitMs) {
        const before = await mailNames(mailDrop);
        await ask();
        return waitForCode(mailDrop, eposta, before, waitMs);
      },
      sql: (text) => psql(conninfo, text),
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}
