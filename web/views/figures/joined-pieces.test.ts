import { describe, expect, it } from 'vitest';
import { JoinedPieces } from './joined-pieces';

describe('a list joined from pieces, with some pieces swapped', () => {
  const base = JoinedPieces.of([['a1', 'a2'], [], ['c1'], ['d1', 'd2', 'd3']]);

  it.each([
    ['a piece of the same length', [[2, ['C1']]], ['a1', 'a2', 'C1', 'd1', 'd2', 'd3']],
    ['two pieces of the same length', [[0, ['A1', 'A2']], [3, ['D1', 'D2', 'D3']]], ['A1', 'A2', 'c1', 'D1', 'D2', 'D3']],
    ['a longer piece', [[1, ['b1', 'b2']]], ['a1', 'a2', 'b1', 'b2', 'c1', 'd1', 'd2', 'd3']],
    ['a piece emptied', [[3, []]], ['a1', 'a2', 'c1']],
  ] as [string, [number, string[]][], string[]][])('%s', (_, swaps, expected) => {
    const swapped = base.with(new Map(swaps));
    expect(swapped.joined).toEqual(expected);
    // The list it came from stays as it was, and so does the next swap on the result.
    expect(base.joined).toEqual(['a1', 'a2', 'c1', 'd1', 'd2', 'd3']);
    expect(swapped.with(new Map([[2, ['x']]])).joined).toEqual(expected.map((m) => (m === 'c1' || m === 'C1' ? 'x' : m)));
  });

  it('joins the same members whether or not the lists before it were read', () => {
    // Swaps on swaps, the joined list read after some of them only.
    const swaps: [number, string[]][] = [[2, ['C1']], [0, ['A1', 'A2']], [1, ['b1']], [2, ['c2']], [3, ['D1', 'D2', 'D3']], [1, []]];
    const readAfter = new Set([0, 3]);
    let list = JoinedPieces.of([['a1', 'a2'], [], ['c1'], ['d1', 'd2', 'd3']]);
    swaps.forEach(([position, piece], k) => {
      list = list.with(new Map([[position, piece]]));
      if (readAfter.has(k)) expect(list.joined).toEqual(list.pieces.flat());
    });
    expect(list.joined).toEqual(['A1', 'A2', 'c2', 'D1', 'D2', 'D3']);
  });

  it('is itself when nothing is swapped', () => {
    expect(base.with(new Map())).toBe(base);
  });
});
