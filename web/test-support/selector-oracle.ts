// The oracle of the derived-figure layer: every selector's result, however it
// was reached (remembered, or started from an earlier state's result), must
// equal the result worked out from nothing. `selectorsFromScratch` runs some
// work, records every selector call it makes, and works each call out again
// with nothing remembered; the caller compares the two (`comparable` gives
// what of a result is compared).

import { expect } from 'vitest';
import { PortfolioLinks } from '../engine';
import { JoinedPieces } from '../views/figures/joined-pieces';
import { PaymentIndex } from '../views/figures/payment-index';
import { PortfolioFigures, portfolioFigures } from '../views/figures/portfolio-figures';
import { PiecesByDay } from '../views/pieces-by-day';
import { callsDuring, fromScratch, type SelectorCall } from '../views/selector';

/** One selector call, with its result and the result worked out from nothing. */
export interface CheckedCall {
  name: string;
  value: unknown;
  scratch: unknown;
}

/**
 * The selector calls `work` makes, each worked out again from nothing: its
 * arguments that are results of other calls (or figures passes, or plain
 * objects holding them) are replaced by those worked out from nothing, so
 * each call's result is compared with what the same question gives a page
 * that remembers nothing.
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
      if (Array.isArray(arg)) return arg.map((member) => mapped(member, depth + 1));
      if (Object.getPrototypeOf(arg) !== Object.prototype) return arg;
      return Object.fromEntries(Object.entries(arg).map(([key, member]) => [key, mapped(member, depth + 1)]));
    };
    return calls.map((call) => {
      const scratch = call.selector(...call.args.map((arg) => mapped(arg)));
      if (typeof call.value === 'object' && call.value !== null && !scratchOf.has(call.value)) scratchOf.set(call.value, scratch);
      return { name: call.selector.selectorName, value: call.value, scratch };
    });
  });
}

// Each call once: a call asked again with the very same arguments gave the very same result.
function distinct(calls: readonly SelectorCall[]): SelectorCall[] {
  const seen = new Map<unknown, SelectorCall[]>();
  const kept: SelectorCall[] = [];
  for (const call of calls) {
    const same = seen.get(call.selector) ?? [];
    if (same.some((other) => other.value === call.value && other.args.length === call.args.length && other.args.every((arg, k) => arg === call.args[k]))) continue;
    same.push(call);
    seen.set(call.selector, same);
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
    expect(comparable(value), `${context}${context ? ': ' : ''}${name}`).toStrictEqual(comparable(scratch));
  }
}
