// The derived-figure layer's one building block. A selector is a named
// figure worked out from the inputs it declares, and remembered while they
// stay the very same objects: the state is never changed in place, so the
// same inputs mean the same figure. Every figure the screens read of a state
// (the totals, the rows, the summaries) is a selector of `views/` or of a
// screen's model, and reads nothing but its inputs.
//
// A selector remembers, for each of its first inputs (held weakly, so a
// state's figures go with the state), its last result; and, whatever the
// first input, its latest few results (`recent`). A selector whose figure is
// a long list may start from one of those instead of from nothing: swap in
// what changed, as the per-item lists and their folds do. Whatever it starts
// from, its result must be the one it would have worked out from nothing;
// `fromScratch` works a figure out with nothing remembered, which is how the
// tests check that every selector keeps to that.

export type Inputs = readonly unknown[];

/** A result remembered with the inputs it was worked out from. */
export interface Remembered<I extends Inputs, T> {
  readonly inputs: I;
  readonly value: T;
}

export interface SelectorSpec<A extends unknown[], I extends Inputs, T> {
  /** What the figure is worked out from, picked out of the arguments; `compute` reads nothing else. */
  inputs: (...args: A) => I;
  /** The figure. `recent` holds the latest results of the same key, newest first, to start from. */
  compute: (inputs: I, recent: readonly Remembered<I, T>[]) => T;
  /**
   * Results are remembered per key (a month, a day count): those of
   * different keys never stand in for each other. One key when omitted.
   */
  key?: (inputs: I) => string;
  /**
   * How many latest results of each key `compute` may start from; a selector
   * that starts from none (the default) keeps only its latest result of each
   * key besides those of its first inputs.
   */
  recent?: number;
  /**
   * A figure of what changed between an earlier and a later object (two
   * label maps, two lists of cells): kept among the latest results only,
   * never with its first input. Kept with one of the two, it would hold the
   * other, and through the same figure of the pair before or after, every
   * state the page ever had.
   */
  between?: boolean;
}

export interface Selector<A extends unknown[], T> {
  (...args: A): T;
  readonly selectorName: string;
  /** The figure when it is remembered, without working it out. */
  held(...args: A): T | undefined;
}

// Keys whose latest results are kept, at most: one per month a calendar
// paged through, a day count, a profile.
const KEYS_KEPT = 48;

class Memory<I extends Inputs, T> {
  // The last result for each first input that is an object, by key.
  readonly byFirst = new WeakMap<object, Map<string, Remembered<I, T>>>();
  // The latest results of each key, newest first; the latest key last.
  readonly latest = new Map<string, Remembered<I, T>[]>();
  // The key of `latest` kept last.
  lastKey: string | null = null;
}

/** Member by member the very same values. */
export function sameInputs(a: Inputs, b: Inputs): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let k = 0; k < a.length; k++) if (!Object.is(a[k], b[k])) return false;
  return true;
}

const isObject = (value: unknown): value is object => (typeof value === 'object' && value !== null) || typeof value === 'function';

// ---- Where results are remembered ----

// The page's memory, and one of its own for each `fromScratch` call running.
class Store {
  private readonly memories = new Map<object, unknown>();

  memoryOf<M>(owner: object, make: () => M): M {
    let memory = this.memories.get(owner) as M | undefined;
    if (memory === undefined) {
      memory = make();
      this.memories.set(owner, memory);
    }
    return memory;
  }
}

let store = new Store();

/**
 * `work()` with nothing remembered: every selector it reaches works its
 * figure out from nothing, and what it works out is not kept for later calls.
 */
export function fromScratch<T>(work: () => T): T {
  const outer = store;
  store = new Store();
  try {
    return work();
  } finally {
    store = outer;
  }
}

/**
 * The memory of `owner` in the store now in use: a figure layer's own kind
 * of memory (the figures of items) follows `fromScratch` as selectors do.
 */
export function memoryOf<M>(owner: object, make: () => M): M {
  return store.memoryOf(owner, make);
}

// ---- Calls seen, and every selector, for the tests ----

/** A selector as the tests see it: what `callsDuring` reports and `everySelector` lists. */
export interface Named {
  readonly selectorName: string;
}

/** One call of a selector and what it gave. */
export interface SelectorCall {
  selector: Selector<unknown[], unknown>;
  args: readonly unknown[];
  value: unknown;
  /** The selector whose inputs or figure made the call; null for a call made by other code. */
  caller: Selector<unknown[], unknown> | null;
}

let watching: SelectorCall[] | null = null;
// The selector running while calls are watched.
let running: Selector<unknown[], unknown> | null = null;

/** `work()`, and every selector call made meanwhile, in the order they end. */
export function callsDuring(work: () => unknown): SelectorCall[] {
  const [outer, outerRunning] = [watching, running];
  const calls: SelectorCall[] = [];
  watching = calls;
  running = null;
  try {
    work();
  } finally {
    watching = outer;
    running = outerRunning;
  }
  return calls;
}

/** Whether calls are watched: a selector reports its calls (`reported`) only then. */
export function isWatched(): boolean {
  return watching !== null;
}

/**
 * `work(args)` run as a call of `selector`: reported to `callsDuring` when
 * calls are watched, with the calls it makes as its own. Every kind of
 * selector reports through here. A selector calls it only while calls are
 * watched (`isWatched`), and hands it its own work rather than a new
 * function: a call not watched then costs nothing more.
 */
export function reported<A extends readonly unknown[], T>(selector: object, args: A, work: (args: A) => T): T {
  if (watching === null) return work(args);
  const calls = watching;
  const caller = running;
  running = selector as Selector<unknown[], unknown>;
  let value: T;
  try {
    value = work(args);
  } finally {
    running = caller;
  }
  calls.push({ selector: selector as Selector<unknown[], unknown>, args, value, caller });
  return value;
}

/** `reported` for work done in steps: each step runs as a part of the call. */
function* reportedSteps<T>(selector: object, args: readonly unknown[], work: Steps<T>): Steps<T> {
  const calls = watching!;
  const caller = running;
  for (;;) {
    running = selector as Selector<unknown[], unknown>;
    let step: IteratorResult<void, T>;
    try {
      step = work.next();
    } finally {
      running = caller;
    }
    if (step.done) {
      calls.push({ selector: selector as Selector<unknown[], unknown>, args, value: step.value, caller });
      return step.value;
    }
    yield;
  }
}

// Every selector made, in the order made: a selector registers itself where
// it is defined, so the tests can tell which of them a run never reached.
const registry: Named[] = [];

/** Every selector made so far, in the order made. */
export function everySelector(): readonly Named[] {
  return registry;
}

/** `selector`, listed among every selector made. */
export function registered<S extends Named>(selector: S): S {
  registry.push(selector);
  return selector;
}

// ---- Selectors ----

const NO_RESULTS: readonly never[] = Object.freeze([]);

export function selector<A extends unknown[], I extends Inputs, T>(name: string, spec: SelectorSpec<A, I, T>): Selector<A, T> {
  const keep = spec.recent ?? 1;
  // Only a selector that starts from its recent results keeps them in the order they were used.
  const inOrder = spec.recent !== undefined;
  const made = () => new Memory<I, T>();
  // The memory of the store in use, looked up again only when the store changes.
  let memoryStore: Store | null = null;
  let memoryHeld: Memory<I, T> | null = null;
  const memoryNow = (): Memory<I, T> => {
    if (memoryStore !== store) {
      memoryStore = store;
      memoryHeld = store.memoryOf(run, made);
    }
    return memoryHeld!;
  };
  const body = (args: A): T => {
    const memory = memoryNow();
    const inputs = spec.inputs(...args);
    const key = spec.key ? spec.key(inputs) : '';
    const first = spec.between ? undefined : inputs[0];
    const byKey = isObject(first) ? memory.byFirst.get(first) : undefined;
    const held = byKey?.get(key);
    const recent = memory.latest.get(key) ?? NO_RESULTS;
    if (held && sameInputs(held.inputs, inputs)) {
      if (inOrder && recent[0] !== held) used(memory, key, held, recent, keep);
      return held.value;
    }
    let match: Remembered<I, T> | undefined;
    for (const entry of recent) {
      if (sameInputs(entry.inputs, inputs)) {
        match = entry;
        break;
      }
    }
    if (match) {
      if (isObject(first)) remember(memory, first, key, match);
      if (inOrder && recent[0] !== match) used(memory, key, match, recent, keep);
      return match.value;
    }
    const value = spec.compute(inputs, inOrder ? recent : NO_RESULTS);
    const entry: Remembered<I, T> = { inputs, value };
    if (isObject(first)) remember(memory, first, key, entry);
    used(memory, key, entry, recent, keep);
    return value;
  };
  const run = (...args: A): T => (watching === null ? body(args) : reported(run, args, body));
  const held = (...args: A): T | undefined => {
    const memory = memoryNow();
    const inputs = spec.inputs(...args);
    const key = spec.key ? spec.key(inputs) : '';
    const first = spec.between ? undefined : inputs[0];
    const own = isObject(first) ? memory.byFirst.get(first)?.get(key) : undefined;
    if (own && sameInputs(own.inputs, inputs)) return own.value;
    return memory.latest.get(key)?.find((entry) => sameInputs(entry.inputs, inputs))?.value;
  };
  Object.defineProperty(run, 'selectorName', { value: name });
  Object.defineProperty(run, 'name', { value: name });
  Object.defineProperty(run, 'held', { value: held });
  return registered(run as Selector<A, T>);
}

// The result used last is the first of its key's latest ones: what the next
// new result starts from. The latest key is the last one kept.
function used<I extends Inputs, T>(memory: Memory<I, T>, key: string, entry: Remembered<I, T>, recent: readonly Remembered<I, T>[], keep: number): void {
  const list: Remembered<I, T>[] = [entry];
  for (let k = 0; k < recent.length && list.length < keep; k++) if (recent[k] !== entry) list.push(recent[k]!);
  if (memory.lastKey === key) {
    memory.latest.set(key, list);
    return;
  }
  memory.latest.delete(key);
  memory.latest.set(key, list);
  memory.lastKey = key;
  if (memory.latest.size > KEYS_KEPT) memory.latest.delete(memory.latest.keys().next().value!);
}

function remember<I extends Inputs, T>(memory: Memory<I, T>, first: object, key: string, entry: Remembered<I, T>): void {
  const byKey = memory.byFirst.get(first);
  if (byKey) byKey.set(key, entry);
  else memory.byFirst.set(first, new Map([[key, entry]]));
}

// ---- Figures worked out a piece at a time ----

/**
 * Work done a piece at a time: each `next()` does one piece, the last one
 * returns the result. A caller that must not hold the page for long (see
 * `ui/run-in-slices.ts`) runs a few pieces at a time; any other runs them all
 * at once with `finished`.
 */
export type Steps<T> = Generator<void, T, void>;

/** Runs every remaining piece and gives the result. */
export function finished<T>(steps: Steps<T>): T {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

/** A selector whose figure is worked out in steps (see `Steps`). */
export interface StepsSelector<A extends unknown[], T> {
  /** The steps of the figure: they end at once when it is remembered, else work it out and remember it. */
  steps(...args: A): Steps<T>;
  /** The figure, at once. */
  whole(...args: A): T;
  /** The figure when it is remembered. */
  kept(...args: A): T | undefined;
  readonly selectorName: string;
}

export function selectorInSteps<A extends unknown[], I extends Inputs, T>(
  name: string,
  spec: { inputs: (...args: A) => I; compute: (inputs: I) => Steps<T> },
): StepsSelector<A, T> {
  const owner = { name };
  const memory = () => memoryOf(owner, () => new WeakMap<object, Remembered<I, T>>());
  const held = (inputs: I): T | undefined => {
    const first = inputs[0] as object;
    const entry = memory().get(first);
    return entry && sameInputs(entry.inputs, inputs) ? entry.value : undefined;
  };
  function* stepsOf(args: A): Steps<T> {
    const inputs = spec.inputs(...args);
    const kept = held(inputs);
    if (kept !== undefined) return kept;
    const value = yield* spec.compute(inputs);
    memory().set(inputs[0] as object, { inputs, value });
    return value;
  }
  const steps = (...args: A): Steps<T> => (watching === null ? stepsOf(args) : reportedSteps(whole, args, stepsOf(args)));
  const whole = (...args: A): T => finished(steps(...args));
  Object.defineProperty(whole, 'selectorName', { value: name });
  registered(whole as unknown as Named);
  return { steps, whole, kept: (...args: A) => held(spec.inputs(...args)), selectorName: name };
}
