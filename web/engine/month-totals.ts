// Everything that falls due in one month, and what of it is still unpaid:
// cards with their minimum payments, overdraft interest, loan installments,
// scheduled obligations and personal-debt installments, each kind in
// portfolio order.

import type { AppContext } from './context';
import type { IsoMonth } from './dates';
import { parseIsoMonth } from './dates';
import type { Money } from './money';
import { toSafeNumber } from './money';
import type { MonthPart } from './month-parts';
import type { Portfolio } from './portfolio';
import type { Recompute } from './recompute';
import { recomputeFor } from './recompute';
import type { AmountStatus, EnteredBy } from './status';
import type { Totals, TotalsItem } from './totals';
import { aggregateTotals } from './totals';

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
  const sums = new Map<string, bigint | null>();
  for (const part of parts) {
    const held = sums.has(part.ref) ? sums.get(part.ref)! : 0n;
    sums.set(part.ref, held === null || part.amount === null ? null : held + BigInt(part.amount));
  }
  return new Map([...sums].map(([ref, sum]) => [ref, sum === null ? null : toSafeNumber(sum)]));
}

export function monthPartsOf(run: Recompute, month: IsoMonth): MonthPart[] {
  const parts: MonthPart[] = [];
  for (const item of run.items) parts.push(...run.partsOf(item, month));
  return parts;
}

export function monthTotalsOf(run: Recompute, month: IsoMonth): MonthTotals {
  parseIsoMonth(month);
  const parts = monthPartsOf(run, month);
  return {
    month,
    gross: aggregateTotals(parts.map((part) => totalsItem(part.amount, part))),
    remaining: aggregateTotals(parts.map((part) => totalsItem(part.remaining, part))),
    parts,
    by_ref: sumByRef(parts),
  };
}

export function monthTotals(portfolio: Portfolio, month: IsoMonth, app: AppContext): MonthTotals {
  parseIsoMonth(month);
  return monthTotalsOf(recomputeFor(portfolio, app, month), month);
}
