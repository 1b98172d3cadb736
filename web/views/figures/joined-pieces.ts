// A long list made of one short piece per item, in item order: a month's
// parts, a month's payment rows. The next state's list is this one with the
// pieces of the changed items swapped, so building it costs the changed
// pieces and one copy of the list, not a new piece for every item; and what
// is folded from the list (a total, a sorted list) can be folded from the
// last one's with those pieces swapped too.

export class JoinedPieces<T> {
  private joinedMembers: readonly T[] | null = null;
  // Where each piece starts in `joined`, once it is made.
  private starts: Int32Array | null = null;

  /**
   * The list this one was made from and the pieces swapped since, for a
   * fold to start from; dropped once a list is made from this one, so a
   * list holds one earlier list at most.
   */
  from: JoinedPieces<T> | null = null;
  swapped: ReadonlyMap<number, readonly T[]> | null = null;

  private constructor(
    readonly pieces: readonly (readonly T[])[],
    // The list this one was made from and the pieces swapped since, until
    // `joined` is first read: a caller that reads only the pieces (the lists
    // of days) never pays for the copy.
    private made: { from: JoinedPieces<T>; swapped: ReadonlyMap<number, readonly T[]> } | null,
  ) {}

  static of<T>(pieces: readonly (readonly T[])[]): JoinedPieces<T> {
    return new JoinedPieces(pieces, null);
  }

  /** Every piece's members, in order; callers never change it. */
  get joined(): readonly T[] {
    if (this.joinedMembers === null) {
      const made = this.made;
      this.made = null;
      if (made !== null && made.from.joinedMembers !== null) {
        const joined = made.from.joinedMembers.slice();
        const starts = made.from.starts!;
        for (const [position, piece] of made.swapped) {
          const start = starts[position]!;
          for (let k = 0; k < piece.length; k++) joined[start + k] = piece[k]!;
        }
        this.joinedMembers = joined;
        this.starts = starts;
      } else {
        const starts = new Int32Array(this.pieces.length);
        const joined: T[] = [];
        this.pieces.forEach((piece, position) => {
          starts[position] = joined.length;
          for (const member of piece) joined.push(member);
        });
        this.joinedMembers = joined;
        this.starts = starts;
      }
    }
    return this.joinedMembers;
  }

  /** The list with the piece at each position of `swapped` replaced; this one stays as it is. */
  with(swapped: ReadonlyMap<number, readonly T[]>): JoinedPieces<T> {
    if (swapped.size === 0) return this;
    const pieces = [...this.pieces];
    let sameLengths = true;
    for (const [position, piece] of swapped) {
      if (piece.length !== pieces[position]!.length) sameLengths = false;
      pieces[position] = piece;
    }
    // The members are copied from this list's only when it was read: a list
    // never read holds no earlier one.
    const next = new JoinedPieces(pieces, sameLengths && this.joinedMembers !== null ? { from: this, swapped } : null);
    next.from = this;
    next.swapped = swapped;
    this.from = null;
    this.swapped = null;
    return next;
  }
}

/**
 * The positions of a list of `count` pieces where `same` says the piece may
 * have changed since the last list; null when more than half may have, and
 * the list is built anew instead. A copy of a state, which shares no item
 * with the last one, thus has its figures worked out from nothing.
 */
export function changedPositions(count: number, same: (position: number) => boolean): number[] | null {
  const changed: number[] = [];
  for (let position = 0; position < count; position++) {
    if (same(position)) continue;
    changed.push(position);
    if (changed.length * 2 > count) return null;
  }
  return changed;
}
