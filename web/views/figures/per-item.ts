// Figures of one item, and lists of them over every item.
//
// An item selector is a figure of one item worked out of its figures and
// whatever else it declares it reads (`extra`); it is kept in the item's cell
// (see figures-pass) while both stay the same, so it is dropped with the
// item's figures.
//
// A per-item list is an item selector's pieces over every item of a pass,
// in item order (a month's parts, the debt's parts, the overview's rows). The
// list declares what its pieces read besides each item's own figures, and
// for each of those, which items a change of it touches (`Touch`): a new
// list starts from the latest one and asks again only the items whose cell
// changed or whom a change touched, so a change to one item costs that item,
// not the portfolio. A fold (a total, a sorted list) over a per-item list
// starts from the fold over the list it was made from, taking out the
// swapped pieces and putting in the new ones.

import { sameInputs } from '../../engine';
import { isWatched, registered, reported, selector, type Inputs, type Selector } from '../selector';
import type { ItemCell, PortfolioFigures } from './portfolio-figures';
import { changedPositions, JoinedPieces } from './joined-pieces';

// ---- Item selectors ----

export interface ItemSelectorSpec<P, T> {
  /** The parameter whose figures are kept apart (a month). */
  key?: (params: P) => string;
  /** What the figure reads besides the item's own figures: one value, or a list compared member by member. */
  extra?: (params: P, pass: PortfolioFigures, cell: ItemCell) => unknown;
  /** Reads payments only through the item's figures (their `paymentsFor`). */
  compute: (cell: ItemCell, pass: PortfolioFigures, params: P) => T;
}

/** An item selector is asked with its parameters, when it has any. */
export type ItemSelector<P, T> = ((pass: PortfolioFigures, cell: ItemCell, ...params: P extends undefined ? [] : [params: P]) => T) & {
  readonly selectorName: string;
};

export function itemSelector<P = undefined, T = unknown>(name: string, spec: ItemSelectorSpec<P, T>): ItemSelector<P, T> {
  const body = (pass: PortfolioFigures, cell: ItemCell, params?: P): T => {
    const key = spec.key ? spec.key(params as P) : '';
    const extra = spec.extra ? spec.extra(params as P, pass, cell) : null;
    const held = cell.keptValue(run, key, extra);
    if (held) return held.value as T;
    const value = spec.compute(cell, pass, params as P);
    cell.keep(run, key, extra, value);
    return value;
  };
  const watched = (args: readonly [PortfolioFigures, ItemCell, P?]) => body(args[0], args[1], args[2]);
  const run = (pass: PortfolioFigures, cell: ItemCell, params?: P): T =>
    isWatched() ? reported(run, params === undefined ? ([pass, cell] as const) : ([pass, cell, params] as const), watched) : body(pass, cell, params);
  Object.defineProperty(run, 'selectorName', { value: name });
  return registered(run as unknown as ItemSelector<P, T>);
}

// ---- Which items a change touches ----

/**
 * Which items' pieces a change of one of a list's inputs may change, from
 * `before` to `after`: their positions, or null for every item.
 */
export type Touch = (pass: PortfolioFigures, before: unknown, after: unknown) => readonly number[] | null;

/** A change touches every item: the profiles, a setting every row reads. */
export const touchesEveryItem: Touch = () => null;

// ---- Per-item lists ----

/** An item selector's pieces over every item of a pass. */
export interface PerItem<T> {
  readonly pass: PortfolioFigures;
  /** Every item's cell when the list was made; a later list compares its own with these. */
  readonly cells: readonly ItemCell[];
  readonly list: JoinedPieces<T>;
  /** The list's key: a fold over it keeps its results apart by it. */
  readonly key: string;
}

export interface PerItemSpec<A extends unknown[], R extends Inputs, T> {
  /** The pass, then what the pieces read besides the items' own figures. */
  inputs: (...args: A) => readonly [PortfolioFigures, ...R];
  /** For each input after the pass, which items its change touches. */
  touches: { readonly [K in keyof R]: Touch };
  /**
   * The items whose pieces show figures of other items besides their own
   * (a supplementary card's row shows its main card's limit), given the
   * positions whose cells changed.
   */
  drawing?: (pass: PortfolioFigures, changed: readonly number[]) => readonly number[];
  key?: (inputs: readonly [PortfolioFigures, ...R]) => string;
  /** The item's piece; an unchanged item's must be the very same list each time (an item selector's). */
  piece: (inputs: readonly [PortfolioFigures, ...R], cell: ItemCell, position: number) => readonly T[];
}

/** The positions whose cells in `after` are not those in `before`, ascending; null when most are not, or the lists differ in length. */
export const cellChanges = selector('changed items', {
  inputs: (after: readonly ItemCell[], before: readonly ItemCell[]) => [after, before] as const,
  compute: ([after, before]): readonly number[] | null => {
    if (before.length !== after.length) return null;
    if (before === after) return NONE;
    const changed = changedPositions(after.length, (k) => after[k] === before[k]);
    return changed === null ? null : Object.freeze(changed);
  },
  // Lists made at other times ask of the same pass against other earlier ones.
  recent: 2,
  between: true,
});

const NONE: readonly number[] = Object.freeze([]);

export function perItemList<A extends unknown[], R extends Inputs, T>(name: string, spec: PerItemSpec<A, R, T>): Selector<A, PerItem<T>> {
  return selector(name, {
    inputs: spec.inputs,
    key: spec.key,
    recent: 2,
    compute: (inputs, recent): PerItem<T> => {
      const [pass] = inputs;
      const cells = pass.allCells();
      const key = spec.key ? spec.key(inputs) : '';
      const pieceAt = (position: number) => spec.piece(inputs, cells[position]!, position);
      for (const { inputs: before, value: last } of recent) {
        const changed = touched(spec, pass, before, inputs, last.cells, cells);
        if (changed === null) continue;
        const swapped = new Map<number, readonly T[]>();
        for (const position of changed) {
          const piece = pieceAt(position);
          if (piece !== last.list.pieces[position]) swapped.set(position, piece);
        }
        return { pass, cells, list: last.list.with(swapped), key };
      }
      return { pass, cells, list: JoinedPieces.of(cells.map((_, position) => pieceAt(position))), key };
    },
  });
}

// The positions to ask again after the list made of `before`: those whose
// cells changed, those a change of another input touched, and those drawing
// on changed items; null when the list is made anew instead (another count
// of items, an input that touches every item, most items touched).
function touched<R extends Inputs>(
  spec: PerItemSpec<never, R, unknown>,
  pass: PortfolioFigures,
  before: readonly [PortfolioFigures, ...R],
  after: readonly [PortfolioFigures, ...R],
  lastCells: readonly ItemCell[],
  cells: readonly ItemCell[],
): readonly number[] | null {
  const refigured = cellChanges(cells, lastCells);
  if (refigured === null) return null;
  const sets: (readonly number[])[] = [refigured];
  for (let k = 1; k < after.length; k++) {
    const [was, now] = [before[k], after[k]];
    if (Object.is(was, now) || (Array.isArray(was) && Array.isArray(now) && sameInputs(was, now))) continue;
    const touch = spec.touches[k - 1] as Touch;
    const positions = touch(pass, was, now);
    if (positions === null) return null;
    sets.push(positions);
  }
  if (spec.drawing && refigured.length > 0) sets.push(spec.drawing(pass, refigured));
  if (sets.length === 1) return refigured;
  const all = new Set<number>();
  for (const set of sets) for (const position of set) all.add(position);
  return all.size * 2 > cells.length ? null : [...all].sort((a, b) => a - b);
}

// ---- Folds ----

/** What a fold reads of a per-item list: its pieces and its key, never its pass. */
export type FoldedList<T> = Pick<PerItem<T>, 'list' | 'key'>;

export interface FoldSpec<T, V> {
  /** The fold of every piece. */
  anew: (items: FoldedList<T>) => V;
  /**
   * The fold `last` of the list `from`, with the pieces at the positions of
   * `swapped` taken out and the new ones put in; undefined when it cannot
   * be told from them, and the fold is made anew.
   */
  swap?: (last: V, from: JoinedPieces<T>, swapped: ReadonlyMap<number, readonly T[]>, items: FoldedList<T>) => V | undefined;
}

/**
 * A figure folded from a per-item list: from the fold over the list it was
 * made from, when there is one. It reads the pieces alone, so a list kept
 * as it was (a change none of its pieces showed) keeps its fold.
 */
export function foldOver<T, V>(name: string, spec: FoldSpec<T, V>): Selector<[PerItem<T>], V> {
  return selector(name, {
    inputs: (items: PerItem<T>) => [items.list, items.key] as const,
    key: ([, key]) => key,
    recent: 2,
    compute: ([list, key], recent): V => {
      const items = { list, key };
      const { from, swapped } = list;
      if (from !== null && swapped !== null && spec.swap) {
        const last = recent.find((held) => held.inputs[0] === from);
        const value = last ? spec.swap(last.value, from, swapped, items) : undefined;
        if (value !== undefined) return value;
      }
      return spec.anew(items);
    },
  });
}
