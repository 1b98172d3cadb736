// Everything that falls due in one month, and what of it is still unpaid:
// cards with their minimum payments, overdraft interest, loan installments,
// scheduled obligations and personal-debt installments, each kind in
// portfolio order.

import type { AppContext } from './context';
import type { IsoMonth } from './dates';
import { parseIsoMonth } from './dates';
import type { Money } from './money';
import type { ExactSum } from './money';
import { addExact, exactSumToMoney } from './money';
import type { MonthPart } from './month-parts';
import type { Portfolio } from './portfolio';
import type { Recompute } from './recompute';
import { changedFigures, recomputeFor } from './recompute';
import type { AmountStatus, EnteredBy } from './status';
import type { ItemFigures } from './item-figures';
import { JoinedPieces, madeForSwapped } from './joined-pieces';
import type { Tally, TotalsItem } from './totals';
import { addTally, copyTally, emptyTally, swapInTally, tallyOf, totalsOfPieces, totalsOfTally } from './totals';
import type { Totals } from './totals';

export interface MonthTotals {
  month: IsoMonth;
  gross: Totals; // of the amounts due
  remaining: Totals; // of what is unpaid of them
  parts: MonthPart[];
  by_ref: Map<string, Money | null>;
}

// A figure nobody knows counts as unknown whatever its part says.
export function totalsItem(
  amount: Money | null,
  part: { ref: string; status: AmountStatus; verified_by: EnteredBy | null },
): TotalsItem {
  const item: TotalsItem = { amount, status: amount === null ? 'unknown' : part.status, ref: part.ref };
  if (part.verified_by !== null) item.verified_by = part.verified_by;
  return item;
}

// Each item's parts summed; null as soon as one of them is unknown.
export function sumByRef(parts: readonly { ref: string; amount: Money | null }[]): Map<string, Money | null> {
  const sums = new Map<string, ExactSum | null>();
  let beyond = false;
  for (const part of parts) {
    const held = sums.get(part.ref);
    const sum = held === null || part.amount === null ? null : addExact(held ?? 0, part.amount);
    if (typeof sum === 'bigint') beyond = true;
    sums.set(part.ref, sum);
  }
  // Sums past the safe range fail as the money they are.
  if (beyond) for (const [ref, sum] of sums) if (typeof sum === 'bigint') sums.set(ref, exactSumToMoney(sum));
  return sums as Map<string, Money | null>;
}

// What one item's parts of a month add to the month's totals, made once for the parts.
interface Piece {
  gross: Tally;
  remaining: Tally;
}

const piecesOf = new WeakMap<readonly MonthPart[], Piece>();

function pieceOf(parts: readonly MonthPart[]): Piece {
  let piece = piecesOf.get(parts);
  if (!piece) {
    piece = {
      gross: tallyOf(parts.map((part) => totalsItem(part.amount, part))),
      remaining: tallyOf(parts.map((part) => totalsItem(part.remaining, part))),
    };
    piecesOf.set(parts, piece);
  }
  return piece;
}

// The last totals made for a month, with what they were made of: the figures
// of each item in portfolio order and each one's parts. The next state's
// totals of that month start from them and swap the parts of the items whose
// figures changed, so a change to one item costs that item, not the
// portfolio. One per month: the next state's totals take their place.
interface Built {
  figures: readonly ItemFigures[];
  parts: JoinedPieces<MonthPart>;
  gross: Tally;
  remaining: Tally;
  totals: MonthTotals;
}

// The totals of the month's parts. The parts joined in one list, and each
// item's sum (`by_ref`), are read by few callers: they are put together when
// first read, not for every state and month a change makes totals for.
function totalsOf(month: IsoMonth, gross: Tally, remaining: Tally, pieces: JoinedPieces<MonthPart>): MonthTotals {
  let byRef: Map<string, Money | null> | undefined;
  return {
    month,
    gross: totalsOfTally(gross),
    remaining: totalsOfTally(remaining),
    get parts() {
      return pieces.joined as MonthPart[];
    },
    get by_ref() {
      return (byRef ??= sumByRef(pieces.joined));
    },
  };
}

const lastBuilt = new Map<IsoMonth, Built>();
// Months kept at most: a calendar paged far away does not hold every month it passed.
const MONTHS_KEPT = 48;

function remember(month: IsoMonth, built: Built): void {
  lastBuilt.delete(month);
  lastBuilt.set(month, built);
  if (lastBuilt.size > MONTHS_KEPT) lastBuilt.delete(lastBuilt.keys().next().value!);
}

const keptTotals = new WeakMap<Recompute, Map<IsoMonth, MonthTotals>>();

/** The month's totals, worked out once per pass and month; never changed. */
export function monthTotalsOf(run: Recompute, month: IsoMonth): MonthTotals {
  let byMonth = keptTotals.get(run);
  if (!byMonth) {
    byMonth = new Map();
    keptTotals.set(run, byMonth);
  }
  let totals = byMonth.get(month);
  if (!totals) {
    parseIsoMonth(month);
    const figures = run.allFigures();
    const last = lastBuilt.get(month);
    const built = (last && rebuilt(run, month, figures, last)) ?? builtAnew(run, month, figures);
    remember(month, built);
    totals = built.totals;
    byMonth.set(month, totals);
  }
  return totals;
}

function builtAnew(run: Recompute, month: IsoMonth, figures: readonly ItemFigures[]): Built {
  const pieces = figures.map((item) => item.partsIn(month, run.horizon));
  const gross = emptyTally();
  const remaining = emptyTally();
  try {
    for (const own of pieces) {
      const piece = pieceOf(own);
      addTally(gross, piece.gross, 1);
      addTally(remaining, piece.remaining, 1);
    }
  } catch (failure) {
    // A part that cannot be counted: the totals of the month's parts say
    // which one, by its place in the month.
    const all = pieces.flat();
    totalsOfPieces([all.map((part) => totalsItem(part.amount, part))]);
    totalsOfPieces([all.map((part) => totalsItem(part.remaining, part))]);
    throw failure;
  }
  const parts = JoinedPieces.of(pieces);
  return { figures, parts, gross, remaining, totals: totalsOf(month, gross, remaining, parts) };
}

// The month's totals from those built for an earlier state of as many
// items; undefined when they cannot be told from them (an item added or
// removed, most items changed, a part that cannot be counted), which builds
// them anew.
function rebuilt(run: Recompute, month: IsoMonth, figures: readonly ItemFigures[], last: Built): Built | undefined {
  if (last.figures === figures) return last;
  const changed = changedFigures(last.figures, figures);
  if (changed === null) return undefined;
  const swapped = new Map<number, readonly MonthPart[]>();
  for (const k of changed) {
    const own = figures[k]!.partsIn(month, run.horizon);
    if (own !== last.parts.pieces[k]) swapped.set(k, own);
  }
  if (swapped.size === 0) return { ...last, figures };
  const pieces = madeForSwapped(swapped, pieceOf);
  if (!pieces) return undefined;
  const gross = copyTally(last.gross);
  const remaining = copyTally(last.remaining);
  for (const [k, piece] of pieces) {
    const was = pieceOf(last.parts.pieces[k]!);
    swapInTally(gross, was.gross, piece.gross);
    swapInTally(remaining, was.remaining, piece.remaining);
  }
  const parts = last.parts.with(swapped);
  return { figures, parts, gross, remaining, totals: totalsOf(month, gross, remaining, parts) };
}

export function monthTotals(portfolio: Portfolio, month: IsoMonth, app: AppContext): MonthTotals {
  parseIsoMonth(month);
  return monthTotalsOf(recomputeFor(portfolio, app, month), month);
}
