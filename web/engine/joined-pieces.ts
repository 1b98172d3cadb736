// A long list made of one short piece per item, in item order: a month's
// parts, a month's payment rows. The next state's list is this one with the
// pieces of the changed items swapped, so building it costs the changed
// pieces and one copy of the list, not a new piece for every item.

export class JoinedPieces<T> {
  private constructor(
    readonly pieces: readonly (readonly T[])[],
    /** Every piece's members, in order; callers never change it. */
    readonly joined: readonly T[],
    // Where each piece starts in `joined`.
    private readonly starts: Int32Array,
  ) {}

  static of<T>(pieces: readonly (readonly T[])[]): JoinedPieces<T> {
    const starts = new Int32Array(pieces.length);
    const joined: T[] = [];
    pieces.forEach((piece, position) => {
      starts[position] = joined.length;
      for (const member of piece) joined.push(member);
    });
    return new JoinedPieces(pieces, joined, starts);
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
    if (!sameLengths) return JoinedPieces.of(pieces);
    const joined = this.joined.slice();
    for (const [position, piece] of swapped) {
      const start = this.starts[position]!;
      for (let k = 0; k < piece.length; k++) joined[start + k] = piece[k]!;
    }
    return new JoinedPieces(pieces, joined, this.starts);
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

/**
 * `make` of each piece in `swapped`, by position; undefined when it throws
 * for one of them (a piece that cannot be counted), and the caller builds
 * the whole anew, which says why.
 */
export function madeForSwapped<T, P>(swapped: ReadonlyMap<number, T>, make: (piece: T) => P): Map<number, P> | undefined {
  const made = new Map<number, P>();
  try {
    for (const [position, piece] of swapped) made.set(position, make(piece));
  } catch {
    return undefined;
  }
  return made;
}
