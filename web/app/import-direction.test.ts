// The front end is built in layers, each a folder, and a module imports only
// from its own layer or the ones below it. The engine is reached through its
// index alone; shared test fixtures are for tests. This test reads the import
// lines of every module and names each one that breaks the order.

import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const web = path.dirname(import.meta.dirname);

/** Lower first. */
const LAYERS = ['engine', 'text', 'state', 'storage', 'sync', 'views', 'ui', 'forms', 'import', 'screens', 'setup', 'app'];
const rank = new Map(LAYERS.map((layer, k) => [layer, k]));
const TEST_SUPPORT = 'test-support';
/** Folders outside the layers: the browser tests. */
const UNLAYERED = new Set(['e2e']);

const isTest = (file: string) => /\.(test|bench)\.tsx?$/.test(file);

function modules(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    if (entry.name.startsWith('.') || entry.name === 'node_modules' || entry.name === 'dist') return [];
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return modules(full);
    return /\.tsx?$/.test(entry.name) && !entry.name.endsWith('.d.ts') ? [full] : [];
  });
}

/** The first folder of the path under web/ ('..' when outside it). */
function folderOf(file: string): string {
  return path.relative(web, file).split(path.sep)[0]!;
}

/** What is wrong with one import of the file, or null. */
function importFault(file: string, specifier: string): string | null {
  if (!specifier.startsWith('.')) return null;
  const from = folderOf(file);
  const target = path.resolve(path.dirname(file), specifier);
  const to = folderOf(target);
  if (to === 'engine' && from !== 'engine' && !/^engine\/index(\.ts)?$|^engine$/.test(path.relative(web, target))) {
    return `${from} reaches past engine/index.ts into ${path.relative(web, target)}`;
  }
  if (to === TEST_SUPPORT) {
    return isTest(file) || from === TEST_SUPPORT ? null : `non-test code in ${from} imports test-support`;
  }
  // Shared fixtures serve every layer's tests.
  if (from === TEST_SUPPORT) return null;
  const own = rank.get(from);
  const theirs = rank.get(to);
  if (own === undefined || theirs === undefined) return `${from} imports ${to}, which is not a layer`;
  return theirs > own ? `${from} imports ${to}, a higher layer` : null;
}

function faults(): string[] {
  const found: string[] = [];
  for (const file of modules(web)) {
    const name = path.relative(web, file);
    const folder = folderOf(file);
    // Files at the top are the tools' configuration.
    if (UNLAYERED.has(folder) || folder === name) continue;
    if (!rank.has(folder) && folder !== TEST_SUPPORT) {
      found.push(`${name}: ${folder} is not a layer`);
      continue;
    }
    const text = readFileSync(file, 'utf8');
    for (const { fileName, pos } of ts.preProcessFile(text, true, true).importedFiles) {
      const fault = importFault(file, fileName);
      if (fault) found.push(`${name}:${text.slice(0, pos).split('\n').length}: ${fault} ('${fileName}')`);
    }
  }
  return found;
}

/** Module names (without extension) found in more than one layer. */
function sharedNames(): string[] {
  const layersOf = new Map<string, Set<string>>();
  for (const file of modules(web)) {
    const folder = folderOf(file);
    if (isTest(file) || !(rank.has(folder) || folder === TEST_SUPPORT)) continue;
    const name = path.basename(file).replace(/\.tsx?$/, '');
    if (name === 'index') continue;
    layersOf.set(name, (layersOf.get(name) ?? new Set()).add(folder));
  }
  return [...layersOf].filter(([, layers]) => layers.size > 1).map(([name, layers]) => `${name}: ${[...layers].join(', ')}`);
}

describe('an import', () => {
  it.each([
    ['state/a.ts', '../engine', null],
    ['state/a.ts', '../engine/index', null],
    ['state/a.ts', '../engine/dates', 'past engine/index.ts'],
    ['engine/a.ts', './dates', null],
    ['text/a.ts', '../state/store', 'a higher layer'],
    ['screens/today/a.tsx', '../../views/agenda', null],
    ['screens/today/a.tsx', '../../setup/wizard', 'a higher layer'],
    ['state/a.test.ts', '../views/agenda', 'a higher layer'],
    ['views/a.ts', '../test-support/fixtures', 'non-test code'],
    ['views/a.test.ts', '../test-support/fixtures', null],
    ['test-support/fixtures.ts', '../app/app-provider', null],
    ['views/a.ts', 'preact', null],
    ['views/a.ts', '../services/store', 'not a layer'],
  ])('%s from %s', (file, specifier, fault) => {
    const found = importFault(path.join(web, file), specifier);
    if (fault === null) expect(found).toBeNull();
    else expect(found).toContain(fault);
  });
});

describe('layers', () => {
  it('every import runs down the layers, the engine only through its index, fixtures only into tests', () => {
    expect(faults()).toEqual([]);
  });

  it('no two layers hold a module of the same name', () => {
    expect(sharedNames()).toEqual([]);
  });
});
