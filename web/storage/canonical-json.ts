// Record data is compared, cached and sent in one fixed form, so that two
// copies of the same data always give the same JSON text whatever order their
// members were built in: object keys sorted, absent (undefined) members
// dropped, absent list items written as null.

function sortedKeys(object: object): string[] {
  const keys = Object.keys(object);
  // Data read back from the vault mostly comes in order already.
  for (let i = 1; i < keys.length; i++) {
    // Plain UTF-16 code-unit order, not the locale's.
    if (keys[i - 1]! > keys[i]!) return keys.sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  }
  return keys;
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
    if (key === '__proto__') Object.defineProperty(out, key, { value: canonicalJson(member), enumerable: true, writable: true, configurable: true });
    else out[key] = canonicalJson(member);
  }
  return out;
}

/**
 * Whether the value is already in the fixed form: plain objects and lists
 * only, members in order, nothing absent. Data parsed from the vault's JSON
 * nearly always is, and is then kept as it came instead of being copied.
 */
function isCanonical(value: unknown): boolean {
  if (typeof value !== 'object' || value === null) return true;
  if (Array.isArray(value)) {
    for (let i = 0; i < value.length; i++) {
      const item: unknown = value[i];
      if (item === undefined || !isCanonical(item)) return false;
    }
    return true;
  }
  const prototype: unknown = Object.getPrototypeOf(value);
  if (prototype !== Object.prototype && prototype !== null) return false;
  const keys = Object.keys(value);
  for (let i = 0; i < keys.length; i++) {
    if (i > 0 && keys[i - 1]! > keys[i]!) return false;
    const member = (value as Record<string, unknown>)[keys[i]!];
    if (member === undefined || !isCanonical(member)) return false;
  }
  return true;
}

/**
 * The canonical form of a value nobody will change in place: the value
 * itself when it is already canonical, else its canonical copy.
 */
export function canonicalForm(value: unknown): unknown {
  return isCanonical(value) ? value : canonicalJson(value);
}

/** The compact JSON text of the canonical form: equal texts mean equal data. */
export function canonicalText(value: unknown): string {
  return JSON.stringify(canonicalJson(value));
}

/**
 * A quick look, without building either text, at whether two values have the
 * same canonical text: plain values equal, lists item by item, objects member
 * by member with absent (undefined) members left out. True only when the
 * texts are equal; false where it cannot tell at a glance (an absent list
 * item beside a null, say), so a caller compares the texts then.
 */
export function sameCanonical(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!sameCanonical(a[i], b[i])) return false;
    return true;
  }
  if (Array.isArray(b)) return false;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  let members = 0;
  for (const key of Object.keys(left)) {
    const value = left[key];
    if (value === undefined) continue;
    if (!Object.hasOwn(right, key) || !sameCanonical(value, right[key])) return false;
    members++;
  }
  for (const key of Object.keys(right)) if (right[key] !== undefined) members--;
  return members === 0;
}
