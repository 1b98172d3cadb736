// The front end is built in layers, each a folder, and a module imports only
// from its own layer or the ones below it. The engine is reached through its
// index alone, and the figure layer (views/figures/) from above views/
// through its index alone; shared test fixtures are for tests. This test reads the import
// lines of every module and names each one that breaks the order.
//
// A module the page loads later with `import()` gets a chunk of its own only
// while nothing the first script holds imports it statically: the last rule
// follows the static imports from the entry and names any such module.

import { existsSync, readdirSync, readFileSync } from 'node:fs';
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
  // The screens and forms read figures through the figure layer's door; how
  // the figures are kept is the figure layer's own, and the oracle's.
  const inFigures = path.relative(web, target).match(/^views\/figures\/(.+)$/);
  if (inFigures && !/^index(\.ts)?$/.test(inFigures[1]!) && from !== 'views' && from !== TEST_SUPPORT) {
    return `${from} reaches past views/figures/index.ts into ${path.relative(web, target)}`;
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

/** A module's imports, resolved to files: those that load with it and those loaded later with `import()`. */
function importsOf(file: string): { loadedWith: string[]; loadedLater: string[] } {
  const source = ts.createSourceFile(file, readFileSync(file, 'utf8'), ts.ScriptTarget.Latest, true);
  const loadedWith: string[] = [];
  const loadedLater: string[] = [];
  const add = (list: string[], specifier: ts.Node | undefined) => {
    if (!specifier || !ts.isStringLiteral(specifier) || !specifier.text.startsWith('.')) return;
    const target = path.resolve(path.dirname(file), specifier.text);
    const found = ['', '.ts', '.tsx', '/index.ts'].map((end) => target + end).find((name) => /\.tsx?$/.test(name) && existsSync(name));
    if (found) list.push(found);
  };
  const visit = (node: ts.Node) => {
    if (ts.isImportDeclaration(node) && !node.importClause?.isTypeOnly) add(loadedWith, node.moduleSpecifier);
    else if (ts.isExportDeclaration(node) && !node.isTypeOnly) add(loadedWith, node.moduleSpecifier);
    else if (ts.isCallExpression(node) && node.expression.kind === ts.SyntaxKind.ImportKeyword) add(loadedLater, node.arguments[0]);
    ts.forEachChild(node, visit);
  };
  visit(source);
  return { loadedWith, loadedLater };
}

/** Modules loaded with `import()` that the entry's static imports reach all the same. */
function lazyModulesLoadedEarly(entry: string): string[] {
  const first = new Set<string>();
  const later = new Set<string>();
  const todo = [entry];
  while (todo.length > 0) {
    const file = todo.pop()!;
    if (first.has(file)) continue;
    first.add(file);
    const { loadedWith, loadedLater } = importsOf(file);
    todo.push(...loadedWith);
    for (const lazy of loadedLater) later.add(lazy);
  }
  return [...later].filter((file) => first.has(file)).map((file) => path.relative(web, file));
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
    ['screens/today/a.tsx', '../../views/figures', null],
    ['screens/today/a.tsx', '../../views/figures/index', null],
    ['screens/today/a.tsx', '../../views/figures/portfolio-figures', 'past views/figures/index.ts'],
    ['forms/pay/a.test.ts', '../../views/figures/payment-index', 'past views/figures/index.ts'],
    ['views/a.ts', './figures/per-item', null],
    ['test-support/selector-oracle.ts', '../views/figures/payment-index', null],
  ])('%s from %s', (file, specifier, fault) => {
    const found = importFault(path.join(web, file), specifier);
    if (fault === null) expect(found).toBeNull();
    else expect(found).toContain(fault);
  });
});

describe('layers', () => {
  it('every import runs down the layers, the engine and the figure layer only through their indexes, fixtures only into tests', () => {
    expect(faults()).toEqual([]);
  });

  it('no two layers hold a module of the same name', () => {
    expect(sharedNames()).toEqual([]);
  });

  it('a module loaded later is imported by neither the first script nor the page it loads', () => {
    for (const script of ['app/main.tsx', 'app/start-page.tsx']) expect(lazyModulesLoadedEarly(path.join(web, script))).toEqual([]);
  });
});
