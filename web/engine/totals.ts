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
 * The totals of several lists of items taken as one list, in order: callers
 * that keep items in pieces (an item's parts of a month) need not join them.
 */
export function totalsOfPieces(pieces: readonly (readonly TotalsItem[])[], options: { withParts?: boolean } = {}): Totals {
  const sums: Record<'exact' | 'estimated', ExactSum> = { exact: 0, estimated: 0 };
  const verification: VerificationCounts = { user: 0, bank: 0, import: 0, none: 0 };
  const parts: TotalsPart[] = [];
  let index = 0;
  let unknownCount = 0;
  let knownCount = 0;
  let estimatedCount = 0;
  let allBank = true;
  for (const piece of pieces) {
    for (const item of piece) {
      const bucket = bucketOf(item, index);
      if (bucket === 'unknown') {
        unknownCount += 1;
      } else {
        knownCount += 1;
        if (item.status !== 'exact') estimatedCount += 1;
        verification[item.verified_by ?? 'none'] += 1;
        const amount = Number.isSafeInteger(item.amount) && item.amount! >= 0 ? item.amount! : checkMoney(item.amount, `items[${index}].amount`);
        sums[bucket] = addExact(sums[bucket], amount);
      }
      if (item.verified_by !== 'bank') allBank = false;
      if (options.withParts) {
        const part: TotalsPart = { amount: item.amount, status: item.status, bucket };
        if (item.ref != null) part.ref = item.ref;
        if (item.verified_by != null) part.verified_by = item.verified_by;
        parts.push(part);
      }
      index += 1;
    }
  }
  const status: TotalsStatus = unknownCount > 0 ? 'INCOMPLETE' : estimatedCount > 0 ? 'ESTIMATED' : 'EXACT';
  const totals: Totals = {
    total: exactSumToMoney(addExact(sums.exact, sums.estimated)),
    status,
    exact_part: exactSumToMoney(sums.exact),
    estimated_part: exactSumToMoney(sums.estimated),
    unknown_count: unknownCount,
    item_count: index,
    is_subtotal: status === 'INCOMPLETE',
    empty: index === 0,
    verified_by: knownCount === 0 ? null : commonSource(verification, knownCount),
    bank_verified: index > 0 && unknownCount === 0 && allBank,
    verification,
  };
  if (options.withParts) totals.parts = parts;
  return totals;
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
