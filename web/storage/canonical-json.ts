// Record data is compared, cached and sent in one fixed form, so that two
// copies of the same data always give the same JSON text whatever order their
// members were built in: object keys sorted, absent (undefined) members
// dropped, absent list items written as null.

function sortedKeys(object: object): string[] {
  // Plain UTF-16 code-unit order, not the locale's.
  return Object.keys(object).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}

export function canonicalJson(value: unknown): unknown {
  if (Array.isArray(value)) {
    return Array.from(value, (item) => (item === undefined ? null : canonicalJson(item)));
  }
  if (value === null || typeof value !== 'object') return value;
  const out: Record<string, unknown> = {};
  for (const key of sortedKeys(value)) {
    const member = (value as Record<string, unknown>)[key];
    if (member === undefined) continue;
    // A key such as "__proto__" (it can arrive from another device) must stay
    // an ordinary member, not change the new object's prototype.
    Object.defineProperty(out, key, { value: canonicalJson(member), enumerable: true, writable: true, configurable: true });
  }
  return out;
}

/** The compact JSON text of the canonical form: equal texts mean equal data. */
export function canonicalText(value: unknown): string {
  return JSON.stringify(canonicalJson(value));
}
