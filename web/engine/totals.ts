// Sums of figures of mixed certainty, and the months that stand out.
//
// A total never hides what it does not know: unknown items are counted, not
// guessed, and make the total a subtotal ("INCOMPLETE"); estimated and
// unverified items are kept in a part of their own. All sums are exact.

import { TotalsError } from './errors';
import type { Money } from './money';
import type { ExactSum } from './money';
import { addExact, checkMoney, divRound, exactSumToMoney, toSafeNumber } from './money';
import type { RulesPackage } from './rules';
import type { AmountStatus, EnteredBy, TotalsStatus } from './status';

export interface TotalsItem {
  amount: Money | null;
  status: AmountStatus;
  verified_by?: EnteredBy | null;
  ref?: string | null;
}

export type TotalsBucket = 'exact' | 'estimated' | 'unknown';

export interface TotalsPart {
  amount: Money | null;
  status: AmountStatus;
  bucket: TotalsBucket;
  ref?: string;
  verified_by?: EnteredBy;
}

export interface VerificationCounts {
  user: number;
  bank: number;
  import: number;
  none: number;
}

export interface Totals {
  total: Money;
  status: TotalsStatus;
  exact_part: Money;
  estimated_part: Money;
  unknown_count: number;
  item_count: number;
  is_subtotal: boolean;
  empty: boolean;
  verified_by: EnteredBy | 'mixed' | null;
  bank_verified: boolean;
  verification: VerificationCounts;
  parts?: TotalsPart[];
}

function bucketOf(item: TotalsItem, index: number): TotalsBucket {
  if (item.amount === null) return 'unknown';
  switch (item.status) {
    case 'exact':
      return 'exact';
    case 'estimated':
    case 'unverified':
      return 'estimated';
    case 'unknown':
      throw new TotalsError('unknown_with_amount', `kalem ${index}: unknown durumunda tutar olamaz`);
    default:
      throw new TotalsError('invalid_status', `kalem ${index}: geçersiz durum ${String(item.status)}`);
  }
}

const SOURCES: readonly EnteredBy[] = ['user', 'bank', 'import'];

// The one source every known item shares, "mixed" when they differ.
function commonSource(verification: VerificationCounts, known: number): EnteredBy | 'mixed' | null {
  if (verification.none === known) return null;
  return SOURCES.find((source) => verification[source] === known) ?? 'mixed';
}

export function aggregateTotals(items: readonly TotalsItem[], options: { withParts?: boolean } = {}): Totals {
  return totalsOfPieces([items], options);
}

/**
 * What totals are made of, counted item by item: tallies of pieces of a list
 * add up to the tally of the whole list, and one piece can be taken out
 * again, so a caller that keeps totals over many pieces (every item's parts
 * of a month) swaps the pieces that changed instead of counting them all.
 */
export interface Tally {
  exact: ExactSum;
  estimated: ExactSum;
  unknown: number;
  known: number;
  estimatedCount: number;
  notBank: number;
  count: number;
  verification: VerificationCounts;
}

export const emptyTally = (): Tally => ({
  exact: 0,
  estimated: 0,
  unknown: 0,
  known: 0,
  estimatedCount: 0,
  notBank: 0,
  count: 0,
  verification: { user: 0, bank: 0, import: 0, none: 0 },
});

// Counts one item into the tally; `index` is its place in the whole list, for the error.
function countItem(tally: Tally, item: TotalsItem, index: number): TotalsBucket {
  const bucket = bucketOf(item, index);
  if (bucket === 'unknown') {
    tally.unknown += 1;
  } else {
    tally.known += 1;
    if (item.status !== 'exact') tally.estimatedCount += 1;
    tally.verification[item.verified_by ?? 'none'] += 1;
    const amount = Number.isSafeInteger(item.amount) && item.amount! >= 0 ? item.amount! : checkMoney(item.amount, `items[${index}].amount`);
    tally[bucket] = addExact(tally[bucket], amount);
  }
  if (item.verified_by !== 'bank') tally.notBank += 1;
  tally.count += 1;
  return bucket;
}

/** The tally of one list of items; throws as their totals would for an item that cannot be counted. */
export function tallyOf(items: readonly TotalsItem[]): Tally {
  const tally = emptyTally();
  items.forEach((item, index) => countItem(tally, item, index));
  return tally;
}

const negated = (sum: ExactSum): ExactSum => (typeof sum === 'number' ? -sum : -sum);

/** `sign` 1 adds `piece` into `tally`, -1 takes it out again. */
export function addTally(tally: Tally, piece: Tally, sign: 1 | -1): void {
  tally.exact = addExact(tally.exact, sign === 1 ? piece.exact : negated(piece.exact));
  tally.estimated = addExact(tally.estimated, sign === 1 ? piece.estimated : negated(piece.estimated));
  tally.unknown += sign * piece.unknown;
  tally.known += sign * piece.known;
  tally.estimatedCount += sign * piece.estimatedCount;
  tally.notBank += sign * piece.notBank;
  tally.count += sign * piece.count;
  for (const source of [...SOURCES, 'none'] as const) tally.verification[source] += sign * piece.verification[source];
}

/** Takes `was` out of `tally` and puts `now` in. */
export function swapInTally(tally: Tally, was: Tally, now: Tally): void {
  addTally(tally, was, -1);
  addTally(tally, now, 1);
}

export function copyTally(tally: Tally): Tally {
  return { ...tally, verification: { ...tally.verification } };
}

/** The totals the tally stands for. */
export function totalsOfTally(tally: Tally): Totals {
  const { unknown, known, count } = tally;
  const status: TotalsStatus = unknown > 0 ? 'INCOMPLETE' : tally.estimatedCount > 0 ? 'ESTIMATED' : 'EXACT';
  return {
    total: exactSumToMoney(addExact(tally.exact, tally.estimated)),
    status,
    exact_part: exactSumToMoney(tally.exact),
    estimated_part: exactSumToMoney(tally.estimated),
    unknown_count: unknown,
    item_count: count,
    is_subtotal: status === 'INCOMPLETE',
    empty: count === 0,
    verified_by: known === 0 ? null : commonSource(tally.verification, known),
    bank_verified: count > 0 && unknown === 0 && tally.notBank === 0,
    verification: { ...tally.verification },
  };
}

/**
 * The totals of several lists of items taken as one list, in order: callers
 * that keep items in pieces (an item's parts of a month) need not join them.
 */
export function totalsOfPieces(pieces: readonly (readonly TotalsItem[])[], options: { withParts?: boolean } = {}): Totals {
  const tally = emptyTally();
  const parts: TotalsPart[] = [];
  for (const piece of pieces) {
    for (const item of piece) {
      const bucket = countItem(tally, item, tally.count);
      if (options.withParts) parts.push(totalsPart(item, bucket));
    }
  }
  const totals = totalsOfTally(tally);
  if (options.withParts) totals.parts = parts;
  return totals;
}

function totalsPart(item: TotalsItem, bucket: TotalsBucket): TotalsPart {
  const part: TotalsPart = { amount: item.amount, status: item.status, bucket };
  if (item.ref != null) part.ref = item.ref;
  if (item.verified_by != null) part.verified_by = item.verified_by;
  return part;
}

/** The tally of one list of items with the parts its totals list; throws as `tallyOf`. */
export function tallyWithParts(items: readonly TotalsItem[]): { tally: Tally; parts: TotalsPart[] } {
  const tally = emptyTally();
  const parts = items.map((item, index) => totalsPart(item, countItem(tally, item, index)));
  return { tally, parts };
}

// ---- Heavy months ----

export interface HeavyMonthsRequest {
  minimums: readonly Money[];
  months?: readonly string[] | null;
  threshold_x100?: number | null;
}

export interface HeavyMonthsResult {
  positive_median: Money | null;
  threshold: Money | null; // the heavy limit in minor units
  threshold_x100: number;
  heavy_indices: number[];
  heavy_months: string[] | null;
}

// A month is heavy when its total reaches threshold_x100 percent of the
// median of the months above zero. The test runs on exact integers (total ×
// 200 against twice the median × threshold_x100), so a month exactly at the
// limit is heavy and no rounding decides.
export function heavyMonths(
  request: HeavyMonthsRequest,
  rules: Pick<RulesPackage, 'heavy_month_threshold_x100'>,
): HeavyMonthsResult {
  const thresholdX100 = request.threshold_x100 ?? rules.heavy_month_threshold_x100;
  if (!Number.isSafeInteger(thresholdX100) || thresholdX100 <= 0) {
    throw new TotalsError('invalid_threshold', `eşik pozitif tam sayı olmalı: ${String(thresholdX100)}`);
  }
  const labels = request.months ?? null;
  if (labels !== null && labels.length !== request.minimums.length) {
    throw new TotalsError('labels_mismatch', 'ay etiketi sayısı minimum sayısıyla aynı olmalı');
  }
  const minimums = request.minimums.map((value, index) => BigInt(checkMoney(value, `minimums[${index}]`)));
  const positive = minimums.filter((value) => value > 0n).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  if (positive.length === 0) {
    return {
      positive_median: null,
      threshold: null,
      threshold_x100: thresholdX100,
      heavy_indices: [],
      heavy_months: labels === null ? null : [],
    };
  }
  const middle = positive.length >> 1;
  const twiceMedian = positive.length % 2 === 1 ? 2n * positive[middle]! : positive[middle - 1]! + positive[middle]!;
  const limit = twiceMedian * BigInt(thresholdX100);
  const heavy: number[] = [];
  minimums.forEach((value, index) => {
    if (value > 0n && value * 200n >= limit) heavy.push(index);
  });
  return {
    positive_median: toSafeNumber(divRound(twiceMedian, 2n)),
    threshold: toSafeNumber(divRound(limit, 200n)),
    threshold_x100: thresholdX100,
    heavy_indices: heavy,
    heavy_months: labels === null ? null : heavy.map((index) => labels[index]!),
  };
}
