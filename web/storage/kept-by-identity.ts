// A value worked out once per object and kept while the object lives: what
// a save, a sync pass, a write check or a screen's model reads of a state, a
// record or a portfolio (its records, a record's text, the loans' installment
// counts), which the next one reads again. The page never changes a state or
// a record in place: every change makes new objects, so a value kept by the
// identity of what it was worked out from stays right, and is dropped with it.

export function keptByIdentity<K extends object, V>(make: (key: K) => V): (key: K) => V {
  const kept = new WeakMap<K, V>();
  return (key) => {
    if (kept.has(key)) return kept.get(key) as V;
    const value = make(key);
    kept.set(key, value);
    return value;
  };
}
