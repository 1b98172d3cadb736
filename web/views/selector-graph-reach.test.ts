// What the oracle reaches. A selector registers itself where it is defined;
// every module of the page is loaded here, so every selector is listed, and
// each must be checked against the one worked out from nothing by the
// screens' own figures functions (asked in test-support/screen-figures.ts)
// over a few changes. A new figure no screen's figures reach fails here, by
// name, until they do.
//
// The graph in ARCHITECTURE.md is the one those figures make: which
// selectors each screen asks, and which each selector's inputs and figure
// ask in turn, as `callsDuring` records them.

import { readFileSync } from 'node:fs';
import path from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { allOwners } from '../state/active-state';
import { expectFromNothing, SCREENS, shownOf, type Shown } from '../test-support/screen-figures';
import { selectorsChecked } from '../test-support/selector-oracle';
import { changes, fixtures, type Case } from '../test-support/state-changes';
import { callsDuring, everySelector, fromScratch, type SelectorCall } from '../state/selector';

// Every module of every layer but the tests and benchmarks, and the two
// scripts that start the page as they load (the first script and the page's
// chunk, which define nothing): each selector they define registers as they
// load.
const pageModules = import.meta.glob([
  '../{engine,text,state,storage,sync,views,ui,forms,import,screens,setup,app}/**/*.{ts,tsx}',
  '!**/*.{test,bench}.{ts,tsx}',
  '!../app/{main,start-page}.tsx',
]);

beforeAll(async () => {
  for (const file of Object.keys(pageModules).sort()) await pageModules[file]!();
}, 120_000);

// The hand-worked portfolio, then a change of each kind the selectors that
// start from an earlier result (or tell what changed) need to be asked after.
const TOUR = [
  'a payment on a card period',
  'a card renamed',
  'a profile added and a card given to it',
  'a bill made variable',
  'an item archived',
  'an item put in the trash',
  'a day later',
];

function tour(): Case[] {
  const byName = new Map(changes);
  const [, base] = fixtures.find(([name]) => name === 'the hand-worked portfolio')!;
  const cases = [base];
  for (const name of TOUR) cases.push(byName.get(name)!(cases.at(-1)!));
  return cases;
}

const names = (selectors: Iterable<{ selectorName: string }>) => [...selectors].map((s) => s.selectorName);

describe('every selector', () => {
  it('has a name of its own', () => {
    const all = names(everySelector());
    expect(all.filter((name, k) => all.indexOf(name) !== k)).toEqual([]);
  });

  it('is checked by the oracle against the one worked out from nothing', () => {
    for (const [k, c] of tour().entries()) expectFromNothing(c, k === 0 ? 'the hand-worked portfolio' : TOUR[k - 1]!);
    const checked = selectorsChecked();
    expect(names(everySelector().filter((s) => !checked.has(s))), 'selectors no screen figure reaches').toEqual([]);
  }, 120_000);
});

// ---- The graph ----

type Graph = Map<string, Set<string>>;

function add(graph: Graph, from: string, to: string): void {
  const reads = graph.get(from) ?? new Set<string>();
  reads.add(to);
  graph.set(from, reads);
}

// Who asks which selector: the page and each screen the selectors they call
// themselves, each selector those its inputs and figure call. Recorded as
// remembered figures are used (a list started from an earlier one) and as
// figures are worked out from nothing (every input asked).
function recordedGraph(): Graph {
  const graph: Graph = new Map();
  const record = (asker: string, calls: readonly SelectorCall[]) => {
    for (const call of calls) add(graph, call.caller?.selectorName ?? asker, call.selector.selectorName);
  };
  fromScratch(() => {
    for (const { state, ctx } of tour()) {
      const first = state.portfolio.owners?.[0]?.id;
      for (const sahip of first === undefined ? [allOwners] : [allOwners, first]) {
        for (const remembered of [true, false]) {
          const work = <T,>(f: () => T) => (remembered ? f() : fromScratch(f));
          let shown: Shown | null = null;
          record('Page', callsDuring(() => (shown = work(() => shownOf(state, ctx, sahip)))));
          for (const [screen, figures] of SCREENS) record(screen, callsDuring(() => work(() => figures(shown!))));
        }
      }
    }
  });
  return graph;
}

const WIDTH = 100;

// `head`, then the names, wrapped to the width; further lines start at `indent`.
function wrapped(head: string, names: readonly string[], indent: number): string[] {
  const lines: string[] = [];
  let line = head;
  for (const [k, name] of names.entries()) {
    const word = k === names.length - 1 ? name : `${name},`;
    if (line.length > indent && line.length + 1 + word.length > WIDTH) {
      lines.push(line);
      line = ' '.repeat(indent - 1);
    }
    line += ` ${word}`;
  }
  return [...lines, line];
}

// What the page and each screen ask, then each selector that reads others,
// with what it reads: the selectors in the order they are first read.
function graphText(graph: Graph): string {
  const askers = ['Page', ...SCREENS.map(([screen]) => screen)];
  const readsOf = (name: string) => [...(graph.get(name) ?? [])].sort();
  const column = Math.max(...askers.map((asker) => asker.length)) + 1;
  const lines = askers.flatMap((asker) => wrapped(asker.padEnd(column - 1), readsOf(asker), column));
  lines.push('');
  const order: string[] = [];
  for (const name of askers.flatMap(readsOf)) if (!order.includes(name)) order.push(name);
  for (let k = 0; k < order.length; k++) {
    const reads = readsOf(order[k]!);
    if (reads.length === 0) continue;
    lines.push(...wrapped(`${order[k]} →`, reads, 4));
    for (const read of reads) if (!order.includes(read)) order.push(read);
  }
  return lines.join('\n');
}

describe('the graph in ARCHITECTURE.md', () => {
  it('is the one the screens make', () => {
    const architecture = readFileSync(path.resolve(import.meta.dirname, '../../ARCHITECTURE.md'), 'utf8');
    // The first block after the paragraph's head.
    const open = architecture.indexOf('```\n', architecture.indexOf('**The graph.**')) + '```\n'.length;
    const block = architecture.slice(open, architecture.indexOf('\n```', open));
    const recorded = graphText(recordedGraph());
    expect(block, `ARCHITECTURE.md's graph block should read:\n\n${recorded}\n`).toBe(recorded);
  }, 120_000);
});
