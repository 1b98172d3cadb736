// The preview's words on an item under way: how many installments it starts
// with paid and what that rests on, and the two readings offered where the
// row's dates and its remaining debt disagree.

import { formatMoney, type Money } from '../engine';
import type { PaidReading, UnderWay } from './paid-at-import';
import { debtAgrees, paidByDebt } from './paid-at-import';

const full = (amount: Money, estimated = false) => formatMoney(amount, { style: 'full', estimated });

/** What follows "hazır" on a row that needs no choice; null when nothing is paid and nothing is taken from the row. */
export function underWayText(u: UnderWay): string | null {
  const paid = `${u.byDates} taksit ödenmiş sayılır`;
  const { debt } = u;
  if (debt === null) return u.byDates > 0 ? `${paid} (ilk taksit tarihine göre)` : null;
  if (debtAgrees(debt)) return `${paid} (tarihler ve kalan borç uyuşuyor)`;
  return `${paid} (ilk taksit tarihine göre); kalan borç ${full(debt.remaining)} olarak girilir`;
}

/** The two readings of a row whose dates and remaining debt disagree. */
export function readingTexts(u: UnderWay): Record<PaidReading, string> {
  const debt = u.debt!;
  const byDebt = paidByDebt(u);
  const late = u.byDates - byDebt;
  return {
    tarih: `Tarihlere göre: ${u.byDates} / ${u.count} taksit ödenmiş, kalan borç ${full(debt.scheduled!, true)}`,
    kalan:
      `Kalan borca göre: ${byDebt} / ${u.count} taksit ödenmiş, kalan borç ${full(debt.remaining)}` +
      (late > 0 ? ` · ${late} taksit gecikmiş` : ''),
  };
}
