import { describe, expect, it } from 'vitest';
import { keptByIdentity } from './kept-by-identity';

describe('keptByIdentity', () => {
  it('works a value out once per object, also a falsy one, and anew for an equal but new object', () => {
    const made: object[] = [];
    const sizeOf = keptByIdentity((list: readonly number[]) => {
      made.push(list);
      return list.length;
    });
    const empty: number[] = [];
    const list = [1, 2];
    expect([sizeOf(empty), sizeOf(empty), sizeOf(list), sizeOf(list), sizeOf([1, 2])]).toEqual([0, 0, 2, 2, 2]);
    expect(made).toHaveLength(3);
  });
});
