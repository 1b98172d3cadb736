// The overview's texts of totals and credits that other screens show too:
// a total with amounts nobody knows, what earlier months left unpaid, what
// people owe back.

import { toSafeNumber, type Money, type Totals, type Unit } from '../engine';
import { amountText, summaryAmountText, unitAmountText } from '../text/display-texts';
import { type DebtCredit } from './figures/debt-selectors';

const isEstimate = (totals: Totals) => (totals.status === 'EXACT' ? 'exact' : 'estimated');

/**
 * A group's total: a sum holding an amount nobody knows is never shown as a
 * plain figure (₺0 for a group of unknown amounts); it is the known part with
 * the count of missing amounts, or "Tutar eksik" when nothing is known.
 */
export function knownTotalText(totals: Totals): string {
  if (totals.unknown_count === 0) return summaryAmountText(totals.total, isEstimate(totals));
  if (totals.unknown_count === totals.item_count) return 'Tutar eksik';
  const known = summaryAmountText(totals.total, totals.estimated_part > 0 ? 'estimated' : 'exact');
  return `${known} · ${totals.unknown_count} tutar eksik`;
}

/** What earlier months left unpaid inside a month's least to pay: "₺830 (yaklaşık) gecikmiş dahil"; null for nothing. */
export function overdueIncludedText(overdue: Totals | null): string | null {
  return overdue === null ? null : `${knownTotalText(overdue)} gecikmiş dahil`;
}

/** An amount owed back, in the debt's unit: "₺500", "100 EUR". */
export function creditText(amount: Money, unit: Unit): string {
  return unit === 'TRY' ? amountText(amount, 'exact') : unitAmountText(amount, unit);
}

/**
 * The credits summed per unit, in the order the units come: "100 EUR",
 * "₺500 + 2,75 gr"; null for none. Units of different worth are not added.
 */
export function creditsText(credits: readonly DebtCredit[]): string | null {
  const byUnit = new Map<Unit, bigint>();
  for (const credit of credits) byUnit.set(credit.unit, (byUnit.get(credit.unit) ?? 0n) + BigInt(credit.amount));
  if (byUnit.size === 0) return null;
  return [...byUnit].map(([unit, amount]) => creditText(toSafeNumber(amount), unit)).join(' + ');
}
