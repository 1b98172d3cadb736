// `toStrictEqual` for the many large values the figure tests compare: a
// plain walk first, which says "equal" only where `toStrictEqual` would (the
// same prototypes, the same own keys, `undefined` members included, members
// equal by `Object.is`), and Vitest's own comparison, with its diff, for
// whatever the walk cannot tell equal. The walk is many times faster than
// Vitest's, which the oracle would otherwise spend most of its time in.

import { expect } from 'vitest';

// Deeper than any figure: a value this deep is left to Vitest.
const DEPTH = 64;

function sameWalk(a: unknown, b: unknown, depth: number): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null || depth > DEPTH) return false;
  if (Object.getPrototypeOf(a) !== Object.getPrototypeOf(b)) return false;
  if (Array.isArray(a)) {
    const other = b as unknown[];
    if (a.length !== other.length) return false;
    // Holes, and members besides the places, are left to Vitest.
    if (Object.keys(a).length !== a.length || Object.keys(other).length !== a.length) return false;
    for (let k = 0; k < a.length; k++) if (!sameWalk(a[k], other[k], depth + 1)) return false;
    return true;
  }
  if (a instanceof Map) {
    const other = b as Map<unknown, unknown>;
    if (a.size !== other.size) return false;
    for (const [key, value] of a) if (!other.has(key) || !sameWalk(value, other.get(key), depth + 1)) return false;
    return true;
  }
  if (a instanceof Set) {
    const other = b as Set<unknown>;
    if (a.size !== other.size) return false;
    for (const value of a) if (!other.has(value)) return false;
    return true;
  }
  // Any other kind with state of its own (a date, a typed array), and keys that are symbols, are left to Vitest.
  if (a instanceof Date || ArrayBuffer.isView(a) || a instanceof RegExp || a instanceof Error) return false;
  if (Object.getOwnPropertySymbols(a).length > 0 || Object.getOwnPropertySymbols(b).length > 0) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  for (const key of keys) {
    if (!Object.prototype.hasOwnProperty.call(b, key)) return false;
    if (!sameWalk((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key], depth + 1)) return false;
  }
  return true;
}

/** `expect(actual, message).toStrictEqual(expected)`, quickly when they are equal. */
export function expectStrictlyEqual(actual: unknown, expected: unknown, message?: string): void {
  if (sameWalk(actual, expected, 0)) return;
  expect(actual, message).toStrictEqual(expected);
}
