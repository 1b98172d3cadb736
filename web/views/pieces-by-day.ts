// Lists made of one piece per item (each item's payment rows, its payable
// entries), gathered by day and kept from one state to the next. A change
// swaps the pieces of the items it touched; only the days those pieces had
// or have members on are gathered again, and every other day keeps its list,
// so what is worked out of a day's list can be kept with that list.

import { changedPositions } from '../engine';

type Pieces<T> = readonly (readonly T[])[];

interface Day<T> {
  /** The positions of the pieces with members on the day, ascending. */
  positions: readonly number[];
  members: readonly T[];
}

const NONE: readonly never[] = Object.freeze([]);

export class PiecesByDay<T> {
  private keysHeld: readonly string[] | undefined;

  private constructor(
    readonly pieces: Pieces<T>,
    private readonly dayOf: (member: T) => string | null,
    private readonly days: ReadonlyMap<string | null, Day<T>>,
  ) {}

  /** `dayOf` gives a member's day: any text that sorts as the days do; null for none. */
  static of<T>(pieces: Pieces<T>, dayOf: (member: T) => string | null): PiecesByDay<T> {
    const positions = new Map<string | null, number[]>();
    pieces.forEach((piece, position) => {
      for (const day of daysOf(piece, dayOf)) {
        const list = positions.get(day);
        if (list) list.push(position);
        else positions.set(day, [position]);
      }
    });
    const days = new Map<string | null, Day<T>>();
    for (const [day, list] of positions) days.set(day, { positions: list, members: gathered(pieces, list, day, dayOf) });
    return new PiecesByDay(pieces, dayOf, days);
  }

  /**
   * The same for `pieces`, a later list of the same items: the days of the
   * pieces that are not these ones are gathered again, the others kept.
   */
  next(pieces: Pieces<T>): PiecesByDay<T> {
    if (pieces === this.pieces) return this;
    const { dayOf } = this;
    const changed =
      pieces.length === this.pieces.length ? changedPositions(pieces.length, (k) => pieces[k] === this.pieces[k]) : null;
    if (changed === null) return PiecesByDay.of(pieces, dayOf);
    const days = new Map(this.days);
    const touched = new Map<string | null, number[]>();
    const positionsOn = (day: string | null) => {
      let list = touched.get(day);
      if (!list) {
        list = [...(days.get(day)?.positions ?? [])];
        touched.set(day, list);
      }
      return list;
    };
    for (const position of changed) {
      const before = daysOf(this.pieces[position]!, dayOf);
      const after = daysOf(pieces[position]!, dayOf);
      for (const day of before) if (!after.has(day)) positionsOn(day).splice(positionsOn(day).indexOf(position), 1);
      for (const day of after) {
        const list = positionsOn(day);
        if (before.has(day)) continue;
        let at = list.length;
        while (at > 0 && list[at - 1]! > position) at -= 1;
        list.splice(at, 0, position);
      }
    }
    for (const [day, list] of touched) {
      if (list.length === 0) days.delete(day);
      else days.set(day, { positions: list, members: gathered(pieces, list, day, dayOf) });
    }
    return new PiecesByDay(pieces, dayOf, days);
  }

  /** The members of the day, in the pieces' order; one list for as long as none of them changes. */
  on(day: string | null): readonly T[] {
    return this.days.get(day)?.members ?? NONE;
  }

  /** The days with members, ascending (not the day of members without one). */
  get keys(): readonly string[] {
    if (!this.keysHeld) {
      const keys: string[] = [];
      for (const day of this.days.keys()) if (day !== null) keys.push(day);
      this.keysHeld = Object.freeze(keys.sort());
    }
    return this.keysHeld;
  }
}

function daysOf<T>(piece: readonly T[], dayOf: (member: T) => string | null): Set<string | null> {
  const days = new Set<string | null>();
  for (const member of piece) days.add(dayOf(member));
  return days;
}

function gathered<T>(pieces: Pieces<T>, positions: readonly number[], day: string | null, dayOf: (member: T) => string | null): readonly T[] {
  const members: T[] = [];
  for (const position of positions) for (const member of pieces[position]!) if (dayOf(member) === day) members.push(member);
  return Object.freeze(members);
}
