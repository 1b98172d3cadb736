// Runs every page benchmark of this folder (bench/*-bench.ts), one Node
// process each, in name order; stops at the first that fails.
//   node bench/run-all.mjs [words]   only the benchmarks whose name holds a word
import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const words = process.argv.slice(2);
const scripts = readdirSync(here)
  .filter((name) => name.endsWith('-bench.ts'))
  .filter((name) => words.length === 0 || words.some((word) => name.includes(word)))
  .sort();
for (const name of scripts) {
  const run = spawnSync(process.execPath, [path.join(here, 'run-ts.mjs'), path.join(here, name)], { stdio: 'inherit' });
  if (run.status !== 0) process.exit(run.status ?? 1);
}
