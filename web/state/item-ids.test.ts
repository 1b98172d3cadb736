import { describe, expect, it } from 'vitest';
import { compareRecordIds } from '../engine';
import { itemIdSource } from './item-ids';

const VERSION_7 = /^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

/** Ids made at the given clock readings, with random bits all set (the largest they can be). */
function idsAt(times: readonly number[]): string[] {
  let call = 0;
  const next = itemIdSource(
    () => times[call++]!,
    (bytes) => bytes.fill(0xff),
  );
  return times.map(() => next());
}

describe('new item ids', () => {
  it.each<[string, number[]]>([
    ['a clock that moves on', [1_765_000_000_000, 1_765_000_000_001, 1_765_000_100_000]],
    ['several ids in one millisecond', [1_765_000_000_000, 1_765_000_000_000, 1_765_000_000_000]],
    ['a clock set back', [1_765_000_000_500, 1_765_000_000_000, 1_765_000_000_600]],
    ['more ids in one millisecond than the counter holds', Array.from({ length: 4100 }, () => 1_765_000_000_000)],
  ])('sort in the order they were made: %s', (_, times) => {
    const ids = idsAt(times);
    for (const id of ids) expect(id).toMatch(VERSION_7);
    expect([...ids].sort(compareRecordIds)).toEqual(ids);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('start with the milliseconds of their making', () => {
    // 1_765_000_000_000 ms = 0x019a_f232_b200.
    expect(idsAt([1_765_000_000_000])[0]!.slice(0, 13)).toBe('019af232-b200');
  });
});
