// The analysis screen's figures: how the debt splits over its kinds, the
// least to pay in each month ahead with the heavy months, and which debts
// cost most.

import {
  aggregateTotals,
  type CostRanking,
  type CostReason,
  type CurrentDebt,
  type DebtPart,
  type Projection,
} from '../engine';
import { amountText, ratePercentText } from '../text/display-texts';

export interface AnalysisKindGroup {
  id: string;
  title: string;
  kinds: readonly string[];
  color: string;
}

/** Recurring bills are not debts and have no group here. */
export const analysisKindGroups: readonly AnalysisKindGroup[] = Object.freeze([
  { id: 'card', title: 'Kartlar', kinds: ['card'], color: 'var(--grad-card-blue)' },
  { id: 'overdraft', title: 'Hesaplar', kinds: ['overdraft'], color: 'var(--grad-hero)' },
  { id: 'loan', title: 'Krediler', kinds: ['loan'], color: 'var(--grad-card-green)' },
  { id: 'installment', title: 'Taksitler', kinds: ['installment'], color: 'var(--grad-card-purple)' },
  { id: 'cheque', title: 'Çek / Senet', kinds: ['cheque', 'note'], color: 'var(--grad-card-orange)' },
  { id: 'personal', title: 'Kişiye borç', kinds: ['personal_debt'], color: 'var(--grad-add)' },
]);

export interface DebtShare {
  id: string;
  title: string;
  amount: string;
  /** The group's part of the whole debt, 0 to 1. */
  share: number;
  /** The share in whole percent; the groups' percents add up to what their shares do. */
  percent: number;
  color: string;
}

export interface MonthBar {
  month: string;
  value: number;
  amount: string;
  heavy: boolean;
}

export interface Analysis {
  distribution: DebtShare[];
  distributionMissing: number;
  months: MonthBar[];
  typicalMonth: string | null;
  /** `value` is this month's interest in kuruş, `cost` its text. */
  ranking: { ref: string; name: string; rate: string; cost: string; value: number }[];
  excluded: { ref: string; name: string; reason: string }[];
}

const reasonTexts: Partial<Record<CostReason, string>> = {
  rate_missing: 'oran eksik',
  fx_rate_missing: 'kur eksik',
  amount_missing: 'tutar eksik',
};

/**
 * Shares as whole percents that add up to the rounded sum of the shares:
 * each is rounded down, and the points left go to the largest remainders,
 * the earlier share first among equal ones. 33,4 %, 33,3 % and 33,3 % are
 * 34, 33 and 33, never 33 three times; 50,5 % and 49,5 % are 51 and 49,
 * never 51 and 50.
 */
export function wholePercents(shares: readonly number[]): number[] {
  const exact = shares.map((share) => share * 100);
  const percents = exact.map((value) => Math.floor(value + 1e-9));
  const target = Math.round(exact.reduce((sum, value) => sum + value, 0));
  const byRemainder = exact.map((value, k) => k).sort((a, b) => exact[b]! - percents[b]! - (exact[a]! - percents[a]!) || a - b);
  for (let left = target - percents.reduce((sum, value) => sum + value, 0), k = 0; left > 0 && k < byRemainder.length; left--, k++) {
    percents[byRemainder[k]!]! += 1;
  }
  return percents;
}

export function analysisModel(
  debt: CurrentDebt,
  projection: Projection,
  ranking: CostRanking,
  nameOf: (id: string) => string,
): Analysis {
  const counted = debt.parts.filter((part) => part.counted);
  const whole = Math.max(1, debt.total.total);
  // One pass over the parts; a group's totals do not depend on the order of its parts.
  const byKind = new Map<string, DebtPart[]>();
  for (const part of counted) {
    const list = byKind.get(part.kind);
    if (list) list.push(part);
    else byKind.set(part.kind, [part]);
  }
  const shares = analysisKindGroups.flatMap((group) => {
    const parts = group.kinds.flatMap((kind) => byKind.get(kind) ?? []);
    const totals = aggregateTotals(parts.map((part) => ({ amount: part.amount, status: part.amount === null ? 'unknown' : part.status })));
    if (totals.total <= 0) return [];
    return [
      {
        id: group.id,
        title: group.title,
        amount: amountText(totals.total, totals.estimated_part > 0 ? 'estimated' : 'exact'),
        share: totals.total / whole,
        color: group.color,
      },
    ];
  });
  const percents = wholePercents(shares.map((group) => group.share));
  const distribution = shares.map((group, k) => ({ ...group, percent: percents[k]! }));
  const heavy = new Set(projection.heavy.heavy_indices);
  const median = projection.heavy.positive_median;
  return {
    distribution,
    distributionMissing: counted.filter((part) => part.amount === null).length,
    months: projection.months.map((month, index) => ({
      month: month.month,
      value: projection.minimums[index] ?? 0,
      amount: amountText(projection.minimums[index] ?? 0, projection.loads[index]!.status === 'EXACT' ? 'exact' : 'estimated'),
      heavy: heavy.has(index),
    })),
    typicalMonth: median === null ? null : amountText(median, 'estimated'),
    ranking: ranking.ranking.map((entry) => ({
      ref: entry.ref,
      name: nameOf(entry.ref),
      rate: entry.effective_rate_bp === null ? '' : `aylık ${ratePercentText(entry.effective_rate_bp)}`,
      cost: amountText(entry.cost, 'estimated'),
      value: entry.cost ?? 0,
    })),
    excluded: ranking.excluded.flatMap((entry) => {
      const reason = entry.reason === null ? undefined : reasonTexts[entry.reason];
      return reason === undefined ? [] : [{ ref: entry.ref, name: nameOf(entry.ref), reason }];
    }),
  };
}
