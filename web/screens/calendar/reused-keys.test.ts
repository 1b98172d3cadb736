import { describe, expect, it } from 'vitest';
import { reusedKeys } from './reused-keys';

describe('reusedKeys', () => {
  it.each([
    ['a first list numbers its days', [], ['01', '02', '03'], [0, 1, 2]],
    ['a step of one day keeps the others and hands the leaving key on', [['01', 0], ['02', 1], ['03', 2]], ['02', '03', '04'], [1, 2, 0]],
    ['a jump takes the keys of the days gone, then new ones', [['01', 0], ['02', 1]], ['10', '11', '12'], [0, 1, 2]],
    ['a shorter list after a longer one never repeats a key', [['01', 0], ['02', 3], ['03', 1]], ['03', '09'], [1, 0]],
    ['a longer list numbers past the largest key kept', [['01', 4]], ['01', '02', '03'], [4, 5, 6]],
  ] as const)('%s', (_, before, ids, expected) => {
    const keys = reusedKeys(new Map(before), ids);
    expect(ids.map((id) => keys.get(id))).toEqual(expected);
  });
});
