// Runs a TypeScript script of this repository under Node 20:
//   node bench/run-ts.mjs bench/engine-bench.ts [arguments]
import { register } from 'node:module';
import { pathToFileURL } from 'node:url';

register('./ts-hooks.mjs', import.meta.url);
const [script] = process.argv.splice(2, 1);
if (!script) {
  console.error('usage: node bench/run-ts.mjs <script.ts> [arguments]');
  process.exit(2);
}
await import(pathToFileURL(script).href);
