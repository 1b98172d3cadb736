// A list filtered by what it depends on besides its own entries (a set of
// ids, say), kept by the list: a change touches one list at most, and every
// other list keeps the very copy that figures were kept for. A list that
// loses nothing is given back as it is.

/**
 * One filter of lists; `inputs` are everything `keep` reads besides the
 * entry, compared by identity.
 */
export function keptFilter<T>(): (list: readonly T[], inputs: readonly unknown[], keep: (entry: T) => boolean) => readonly T[] {
  const kept = new WeakMap<readonly T[], { inputs: readonly unknown[]; list: readonly T[] }>();
  return (list, inputs, keep) => {
    const held = kept.get(list);
    if (held && held.inputs.length === inputs.length && held.inputs.every((value, k) => value === inputs[k])) return held.list;
    const filtered = list.filter(keep);
    const result = filtered.length === list.length ? list : filtered;
    kept.set(list, { inputs, list: result });
    return result;
  };
}
