import { describe, expect, it } from 'vitest';
import { PiecesByDay } from './pieces-by-day';

// Members are "day:name"; a member without a day is "-:name".
type Pieces = readonly (readonly string[])[];
const dayOf = (member: string) => (member.startsWith('-:') ? null : member.split(':')[0]!);

const start: Pieces = [['01:a1', '03:a2'], ['01:b1'], ['-:c1', '02:c2'], ['03:d1', '03:d2']];

/** What the index shows: every day with its members, the undated last. */
function shown(index: PiecesByDay<string>) {
  return { days: index.keys.map((day) => [day, [...index.on(day)]]), undated: [...index.on(null)] };
}

const swap = (position: number, piece: readonly string[]) => (pieces: Pieces) => pieces.map((old, k) => (k === position ? piece : old));

describe('an index made from the last one shows what one made from nothing shows', () => {
  const cases: [string, (pieces: Pieces) => Pieces][] = [
    ['a member moved to another day', swap(1, ['02:b1'])],
    ['a member moved to a day nobody had', swap(1, ['09:b1'])],
    ['the last member of a day gone', swap(2, ['-:c1'])],
    ['a piece emptied', swap(3, [])],
    ['a member given a day', swap(2, ['04:c1', '02:c2'])],
    ['a member changed on the same day', swap(0, ['01:a1*', '03:a2'])],
    ['members of one piece reordered', swap(3, ['03:d2', '03:d1'])],
    ['a piece given more members on a day a later piece shares', swap(0, ['01:a1', '01:a0', '03:a2'])],
    ['a later piece changed on a day an earlier one keeps', swap(3, ['03:d1'])],
    ['an early piece joining a later one on its day', swap(0, ['02:a1'])],
    ['two pieces changed', (pieces) => swap(0, ['03:a0'])(swap(3, ['01:d1'])(pieces))],
    ['a piece added', (pieces) => [...pieces, ['01:e1']]],
    ['a piece taken out', (pieces) => pieces.slice(1)],
    ['every piece changed', (pieces) => pieces.map((piece) => piece.map((member) => `${member}*`))],
  ];

  it.each(cases)('%s', (_, change) => {
    const before = PiecesByDay.of(start, dayOf);
    const after = change(start);
    expect(shown(before.next(after))).toEqual(shown(PiecesByDay.of(after, dayOf)));
    // The last index is left as it was.
    expect(shown(before)).toEqual(shown(PiecesByDay.of(start, dayOf)));
  });

  it('keeps the list of every day no change touched', () => {
    const before = PiecesByDay.of(start, dayOf);
    const after = before.next(swap(1, ['02:b1'])(start));
    expect(after.on('03')).toBe(before.on('03'));
    expect(after.on('01')).not.toBe(before.on('01'));
    expect(before.next(start)).toBe(before);
  });
});
