// The oracle of the derived-figure layer: every selector's result, however it
// was reached (remembered, or started from an earlier state's result), must
// equal the result worked out from nothing. `selectorsFromScratch` runs some
// work, records every selector call it makes, and works each call out again
// with nothing remembered; the caller compares the two (`comparable` gives
// what of a result is compared).

import { PortfolioLinks, portfolioItemId } from '../engine';
import { JoinedPieces } from '../views/figures/joined-pieces';
import { PaymentIndex } from '../views/figures/payment-index';
import { ItemCell, PortfolioFigures, portfolioFigures } from '../views/figures/portfolio-figures';
import { PiecesByDay } from '../views/pieces-by-day';
import { callsDuring, fromScratch, type Named, type SelectorCall } from '../views/selector';
import { expectStrictlyEqual } from './strictly-equal';

/** One selector call, with its result and the result worked out from nothing. */
export interface CheckedCall {
  name: string;
  value: unknown;
  scratch: unknown;
}

// Every selector whose calls the oracle has checked, in this test file.
const checked = new Set<Named>();

/** The selectors the oracle has checked a call of so far. */
export function selectorsChecked(): ReadonlySet<Named> {
  return checked;
}

/**
 * The selector calls `work` makes, each worked out again from nothing: its
 * arguments that are results of other calls (or figures passes, their item
 * cells, or plain objects holding them) are replaced by those worked out
 * from nothing, so each call's result is compared with what the same
 * question gives a page that remembers nothing.
 */
export function selectorsFromScratch(work: () => unknown): CheckedCall[] {
  const calls = distinct(callsDuring(work));
  return fromScratch(() => {
    const scratchOf = new Map<unknown, unknown>();
    const mapped = (arg: unknown, depth = 0): unknown => {
      if (scratchOf.has(arg)) return scratchOf.get(arg);
      if (arg instanceof PortfolioFigures) {
        const fresh = portfolioFigures(arg.portfolio, { today: arg.context.today, rules: arg.context.rules });
        scratchOf.set(arg, fresh);
        return fresh;
      }
      if (depth > 2 || typeof arg !== 'object' || arg === null) return arg;
      if (!Array.isArray(arg) && Object.getPrototypeOf(arg) !== Object.prototype) return arg;
      const entries = Object.entries(arg);
      const members = entries.map(([, member]) => mapped(member, depth + 1));
      // The very same object while none of its members differ, and one copy of it otherwise.
      const copy = members.every((member, k) => member === entries[k]![1])
        ? arg
        : Array.isArray(arg)
          ? members
          : Object.fromEntries(entries.map(([key], k) => [key, members[k]]));
      if (depth === 0) scratchOf.set(arg, copy);
      return copy;
    };
    // An item selector is asked with a pass and one of its cells: from
    // nothing, the cell at the same place of the pass from nothing (whose
    // portfolio may be a copy, one worked out from nothing too).
    const argsOf = (name: string, args: readonly unknown[]): unknown[] => {
      const [pass, cell] = args;
      if (!(pass instanceof PortfolioFigures && cell instanceof ItemCell)) return args.map((arg) => mapped(arg));
      const position = pass.links.positionOf(cell.item.entry);
      if (position === undefined) throw new Error(`${name} was asked of ${portfolioItemId(cell.item)}, an item its pass does not hold`);
      return [mapped(pass), (mapped(pass) as PortfolioFigures).cellAt(position), ...args.slice(2).map((arg) => mapped(arg))];
    };
    return calls.map((call) => {
      const scratch = call.selector(...argsOf(call.selector.selectorName, call.args));
      if (typeof call.value === 'object' && call.value !== null && !scratchOf.has(call.value)) scratchOf.set(call.value, scratch);
      checked.add(call.selector);
      return { name: call.selector.selectorName, value: call.value, scratch };
    });
  });
}

// Each call once: a call asked again with the very same arguments gave the
// very same result. Calls are sorted by selector and by their second argument
// (their first when they have only one): an item selector is asked of every cell
// of one pass, many times over.
function distinct(calls: readonly SelectorCall[]): SelectorCall[] {
  const seen = new Map<unknown, Map<unknown, SelectorCall[]>>();
  const kept: SelectorCall[] = [];
  for (const call of calls) {
    let byFirst = seen.get(call.selector);
    if (!byFirst) seen.set(call.selector, (byFirst = new Map()));
    const key = call.args.length > 1 ? call.args[1] : call.args[0];
    const same = byFirst.get(key) ?? [];
    if (same.some((other) => other.value === call.value && other.args.length === call.args.length && other.args.every((arg, k) => arg === call.args[k]))) continue;
    same.push(call);
    byFirst.set(key, same);
    kept.push(call);
  }
  return kept;
}

/**
 * What of a result is compared: a figures pass holds its items' cells (their
 * results are compared where they are used), the links their items, an
 * index its lists, a per-item list its joined pieces, a list by day its
 * days; a result holding functions (lookups made of other results) is not
 * compared itself.
 */
export function comparable(value: unknown, depth = 0): unknown {
  if (value instanceof PortfolioFigures) return 'figures pass';
  if (value instanceof PortfolioLinks) return { items: value.items, onCards: value.onCards };
  if (value instanceof PaymentIndex) return value.byTarget();
  if (value instanceof JoinedPieces) return value.joined;
  if (value instanceof PiecesByDay) return { days: value.keys.map((day) => [day, value.on(day)]), undated: value.on(null) };
  if (typeof value !== 'object' || value === null || depth > 2) return value;
  if ('list' in value && 'cells' in value && 'pass' in value) return (value as { list: JoinedPieces<unknown> }).list.joined;
  if (Object.getPrototypeOf(value) !== Object.prototype) return value;
  const members = Object.entries(value);
  if (members.some(([, member]) => typeof member === 'function')) return 'lookup';
  // Members read through getters (a month's parts) are compared as they read.
  return Object.fromEntries(members.map(([key, member]) => [key, comparable(member, depth + 1)]));
}

/** Every selector call of `work` gives what it gives from nothing. */
export function expectSelectorsFromScratch(work: () => unknown, context = ''): void {
  for (const { name, value, scratch } of selectorsFromScratch(work)) {
    expectStrictlyEqual(comparable(value), comparable(scratch), `${context}${context ? ': ' : ''}${name}`);
  }
}
