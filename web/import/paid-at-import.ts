// A loan, or a debt to a person in installments, that was already under way
// when it was imported: how many of its installments count as paid, as the
// form's "Ödenmiş taksit" counts them. The remaining debt of the row, when it
// gives one, tells how many installments are left; otherwise the
// installments that fell due before today count as paid on their due dates.

import { scheduleDate, type IsoDate } from '../engine';
import { installmentsDueBefore } from '../state/paid-installments';
import type { ImportDraft } from './types';

export interface PaidAtImport {
  paid: number;
  /** What the count was read from: the row's remaining debt, or the schedule's dates. */
  from: 'kalan' | 'tarih';
}

/**
 * The installments an imported draft starts with paid; null for a draft of
 * another kind, or one whose schedule has not started.
 */
export function paidAtImport(draft: ImportDraft, today: IsoDate): PaidAtImport | null {
  if (draft.kind !== 'loan' && draft.kind !== 'personal_debt') return null;
  const { first_date, count, installment_amount, open_ended } = draft.obligation;
  if (open_ended || first_date === null || count === null || installment_amount === null || first_date >= today) return null;
  const remaining = draft.balance?.amount ?? null;
  if (draft.kind === 'loan' && remaining !== null && installment_amount > 0) {
    // The installments left hold the remaining debt: as many as it takes to
    // pay it, allowing a hundredth of one installment for rounding.
    const left = Math.ceil((100 * remaining - installment_amount) / (100 * installment_amount));
    return { paid: count - Math.min(count, Math.max(0, left)), from: 'kalan' };
  }
  const dates: IsoDate[] = [];
  for (let k = 0; k < count; k++) dates.push(scheduleDate(first_date, 'monthly', k));
  return { paid: installmentsDueBefore(dates, today), from: 'tarih' };
}

/** The preview's word on what it assumed: "12 taksit ödenmiş sayılır (kalan borca göre)". */
export function paidAtImportText({ paid, from }: PaidAtImport): string {
  return `${paid} taksit ödenmiş sayılır (${from === 'kalan' ? 'kalan borca göre' : 'ilk taksit tarihine göre'})`;
}
