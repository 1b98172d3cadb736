// Lists made of one piece per item (each item's payment rows, its payable
// entries), gathered by day and kept from one state to the next. A change
// swaps the pieces of the items it touched; only the days those pieces had
// or have members on are gathered again, and every other day keeps its list,
// so what is worked out of a day's list can be kept with that list.

import { changedPositions } from './figures/joined-pieces';

type Pieces<T> = readonly (readonly T[])[];

interface Day<T> {
  /** The positions of the pieces with members on the day, ascending. */
  positions: readonly number[];
  /** How many members each of those pieces has on the day. */
  counts: readonly number[];
  members: readonly T[];
}

// A day's list while it is being gathered.
interface Gathering<T> {
  positions: number[];
  counts: number[];
  members: T[];
}

const NONE: readonly never[] = Object.freeze([]);

/** Pieces made from `from` by swapping those at `positions`, every other piece the very same. */
export interface SwappedPositions<T> {
  from: Pieces<T>;
  positions: readonly number[];
}

export class PiecesByDay<T> {
  private keysHeld: readonly string[] | undefined;

  private constructor(
    readonly pieces: Pieces<T>,
    private readonly dayOf: (member: T) => string | null,
    private readonly days: ReadonlyMap<string | null, Day<T>>,
  ) {}

  /** `dayOf` gives a member's day: any text that sorts as the days do; null for none. */
  static of<T>(pieces: Pieces<T>, dayOf: (member: T) => string | null): PiecesByDay<T> {
    const gathering = new Map<string | null, Gathering<T>>();
    pieces.forEach((piece, position) => {
      for (const [day, members] of byDay(piece, dayOf)) {
        let list = gathering.get(day);
        if (!list) gathering.set(day, (list = { positions: [], counts: [], members: [] }));
        addPiece(list, position, members);
      }
    });
    const days = new Map<string | null, Day<T>>();
    for (const [day, list] of gathering) days.set(day, frozen(list));
    return new PiecesByDay(pieces, dayOf, days);
  }

  /**
   * The same for `pieces`, a later list of the same items: the days of the
   * pieces that are not these ones are gathered again, the others kept. A
   * day gathered again takes the members of its unchanged pieces from its
   * last list, so the cost is the changed pieces and a copy of those lists.
   * `swapped` tells which pieces a caller swapped, when it made `pieces`
   * from this index's: the others are then not compared.
   */
  next(pieces: Pieces<T>, swapped?: SwappedPositions<T>): PiecesByDay<T> {
    if (pieces === this.pieces) return this;
    const { dayOf } = this;
    const changed =
      swapped !== undefined && swapped.from === this.pieces
        ? swapped.positions
        : pieces.length === this.pieces.length
          ? changedPositions(pieces.length, (k) => pieces[k] === this.pieces[k])
          : null;
    if (changed === null) return PiecesByDay.of(pieces, dayOf);
    if (changed.length === 0) return new PiecesByDay(pieces, dayOf, this.days);
    const isChanged = new Set(changed);
    // The changed pieces' members on each day they have members on now, by position ascending.
    const added = new Map<string | null, { position: number; members: readonly T[] }[]>();
    const touched = new Set<string | null>();
    for (const position of [...changed].sort((a, b) => a - b)) {
      for (const day of daysOf(this.pieces[position]!, dayOf)) touched.add(day);
      for (const [day, members] of byDay(pieces[position]!, dayOf)) {
        touched.add(day);
        const list = added.get(day);
        if (list) list.push({ position, members });
        else added.set(day, [{ position, members }]);
      }
    }
    const days = new Map(this.days);
    let sameDays = true;
    for (const day of touched) {
      const list = regathered(this.days.get(day), added.get(day) ?? NONE, isChanged);
      if (list.positions.length === 0) {
        days.delete(day);
        sameDays = false;
      } else {
        if (!days.has(day)) sameDays = false;
        days.set(day, frozen(list));
      }
    }
    const index = new PiecesByDay(pieces, dayOf, days);
    if (sameDays) index.keysHeld = this.keysHeld;
    return index;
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

/** The piece's members by day, each day's in the piece's order. */
function byDay<T>(piece: readonly T[], dayOf: (member: T) => string | null): Map<string | null, T[]> {
  const days = new Map<string | null, T[]>();
  for (const member of piece) {
    const day = dayOf(member);
    const list = days.get(day);
    if (list) list.push(member);
    else days.set(day, [member]);
  }
  return days;
}

function addPiece<T>(list: Gathering<T>, position: number, members: readonly T[]): void {
  list.positions.push(position);
  list.counts.push(members.length);
  for (const member of members) list.members.push(member);
}

function frozen<T>({ positions, counts, members }: Gathering<T>): Day<T> {
  return { positions, counts, members: Object.freeze(members) };
}

/**
 * A day's list again: the members of the pieces that did not change, read
 * off the last list by their counts, and those of the changed ones, each
 * at its piece's place.
 */
function regathered<T>(
  last: Day<T> | undefined,
  added: readonly { position: number; members: readonly T[] }[],
  isChanged: ReadonlySet<number>,
): Gathering<T> {
  const list: Gathering<T> = { positions: [], counts: [], members: [] };
  let next = 0;
  if (last) {
    let start = 0;
    last.positions.forEach((position, k) => {
      while (next < added.length && added[next]!.position <= position) addPiece(list, added[next]!.position, added[next++]!.members);
      const count = last.counts[k]!;
      if (!isChanged.has(position)) {
        list.positions.push(position);
        list.counts.push(count);
        for (let m = start; m < start + count; m++) list.members.push(last.members[m]!);
      }
      start += count;
    });
  }
  while (next < added.length) addPiece(list, added[next]!.position, added[next++]!.members);
  return list;
}
