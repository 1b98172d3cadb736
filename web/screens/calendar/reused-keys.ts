// Keys for the days of a list that moves: a day still listed keeps its key,
// and a day newly listed takes the key of one that left, so its elements are
// rewritten in place instead of being thrown away and built again. A step of
// one day touches two days; a jump of ten rewrites, never rebuilds, the rest.

import { useRef } from 'preact/hooks';

export function reusedKeys(before: ReadonlyMap<string, number>, ids: readonly string[]): Map<string, number> {
  const keys = new Map<string, number>();
  const kept = new Set<number>();
  for (const id of ids) {
    const key = before.get(id);
    if (key !== undefined) {
      keys.set(id, key);
      kept.add(key);
    }
  }
  const free = [...before.values()].filter((key) => !kept.has(key));
  let next = before.size === 0 ? 0 : Math.max(...before.values()) + 1;
  for (const id of ids) if (!keys.has(id)) keys.set(id, free.shift() ?? next++);
  return keys;
}

/** The keys of `ids`, reusing those of the list drawn before. */
export function useReusedKeys(ids: readonly string[]): ReadonlyMap<string, number> {
  const drawn = useRef<ReadonlyMap<string, number>>(new Map());
  drawn.current = reusedKeys(drawn.current, ids);
  return drawn.current;
}
