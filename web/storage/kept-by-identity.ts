// A value worked out once per object and kept while the object lives: what
// a save, a sync pass or a write check reads of a state or a record (its
// records, a record's text), which the next save, pass and check read again. The page never
// changes a state or a record in place: every change makes new objects, so a
// value kept by the identity of what it was worked out from stays right, and
// is dropped with it.

export function keptByIdentity<K extends object, V>(make: (key: K) => V): (key: K) => V {
  const kept = new WeakMap<K, V>();
  return (key) => {
    if (kept.has(key)) return kept.get(key) as V;
    const value = make(key);
    kept.set(key, value);
    return value;
  };
}
