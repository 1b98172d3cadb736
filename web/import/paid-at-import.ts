// A loan, or a debt to a person in installments, that was already under way
// when it was imported: how many of its installments count as paid.
//
// The installments due before today count as paid on their due dates, as the
// loan form's "Ödenmiş taksit" counts them. A loan row may also say what is
// left of it ("Kalan borç"): that is the principal still owed, the figure the
// loan form and the drawer call "Kalan borç", not the installments left. The
// loan's own schedule (drawn amount, rate, installment) tells which
// installment leaves that principal. When it is the one the dates say, the row
// is read as the form reads the same loan; when not, the preview shows both
// readings and the user chooses. No reading pays an installment that is not
// due yet: a payment is never dated on the day of the import.

import {
  calcContext,
  deviatesOverOnePercent,
  loanState,
  personalDebtItems,
  type AppContext,
  type LoanState,
  type Money,
  type Portfolio,
} from '../engine';
import { loanFromDraft, personalDebtFromDraft, type LoanDraft } from '../state/item-builders';
import { importedLoanDraft } from './loan-draft';
import type { ImportDraft } from './types';

/** What a row's remaining debt says of its loan. */
export interface DebtReading {
  /** The row's remaining debt. */
  remaining: Money;
  /**
   * The principal the schedule leaves once the installments due before today
   * are paid; null when the row gives no drawn amount or rate to work it out.
   */
  scheduled: Money | null;
  /** The installments after which the schedule leaves the row's remaining debt (within 1 %); null when none does. */
  paid: number | null;
}

export interface UnderWay {
  count: number;
  /** The installments due before today. */
  byDates: number;
  /** Present for a loan row that gives its remaining debt. */
  debt: DebtReading | null;
}

/** Which reading the user chose for a row whose dates and remaining debt disagree. */
export type PaidReading = 'tarih' | 'kalan';

/** What is stored for an imported item under way. */
export interface Settled {
  paid: number;
  /** The remaining principal to keep as the bank's figure, or null. */
  bankRemaining: Money | null;
}

/** A debt reading that the dates confirm; one that cannot be checked confirms nothing. */
export function debtAgrees(debt: DebtReading): boolean {
  return debt.scheduled !== null && !deviatesOverOnePercent(debt.remaining, debt.scheduled);
}

/** The dates and the remaining debt of the row disagree: the user must choose. */
export function needsChoice(u: UnderWay): boolean {
  return u.debt !== null && u.debt.scheduled !== null && !debtAgrees(u.debt);
}

// The loan as the import adds it, walked from its first installment; null
// when the engine refuses its schedule (a rate without a tax row).
function scheduleOf(loanDraft: LoanDraft, context: AppContext, portfolio: Portfolio): LoanState | null {
  try {
    return loanState({ ...loanFromDraft(loanDraft), paid_count: 0 }, calcContext(portfolio, context), []);
  } catch {
    return null;
  }
}

// The principal left after each number of installments paid, 0 to count;
// null when the schedule cannot say (no drawn amount, no rate).
function principalLeft(loanDraft: LoanDraft, schedule: LoanState): Money[] | null {
  if (loanDraft.principal === null || schedule.rows.length === 0) return null;
  return [loanDraft.principal, ...schedule.rows.map((row) => row.closing)];
}

function nearest(left: readonly Money[], remaining: Money): number | null {
  let best: number | null = null;
  left.forEach((amount, paid) => {
    if (deviatesOverOnePercent(remaining, amount)) return;
    if (best === null || Math.abs(amount - remaining) < Math.abs(left[best]! - remaining)) best = paid;
  });
  return best;
}

/**
 * The installments the remaining debt's reading pays: those it says are paid,
 * but none not yet due (what was paid ahead stays in the bank's figure).
 */
export function paidByDebt({ byDates, debt }: UnderWay): number {
  const paid = debt?.paid ?? null;
  return paid !== null && paid < byDates ? paid : byDates;
}

/**
 * How far an imported draft is paid; null for a draft of another kind, or a
 * debt whose schedule holds no installment at all.
 */
export function underWayAtImport(draft: ImportDraft, context: AppContext, portfolio: Portfolio = {}): UnderWay | null {
  const { today } = context;
  if (draft.kind === 'loan') {
    const loanDraft = importedLoanDraft(draft.obligation, 'onizleme');
    const schedule = loanDraft && scheduleOf(loanDraft, context, portfolio);
    if (!loanDraft || !schedule) return null;
    const byDates = schedule.items.filter((item) => item.due_date < today).length;
    const remaining = draft.balance?.amount ?? null;
    if (remaining === null) return { count: loanDraft.count, byDates, debt: null };
    const left = principalLeft(loanDraft, schedule);
    const debt = { remaining, scheduled: left?.[byDates] ?? null, paid: left ? nearest(left, remaining) : null };
    return { count: loanDraft.count, byDates, debt };
  }
  if (draft.kind !== 'personal_debt') return null;
  const { first_date, count, installment_amount, open_ended, principal, unit } = draft.obligation;
  if (open_ended || first_date === null || count === null || installment_amount === null || principal === null) return null;
  const entry = personalDebtFromDraft({
    id: 'onizleme',
    person: '',
    principal,
    unit,
    rate_bp: null,
    vade: { kind: 'installments', installment_amount, count, first_date },
  });
  try {
    const items = personalDebtItems(entry.debt, [], [], calcContext(portfolio, context));
    return { count, byDates: items.filter((i) => i.due_date < today).length, debt: null };
  } catch {
    return null;
  }
}

/**
 * What is stored for an item under way, given the user's choice where the
 * row's dates and remaining debt disagree; null while that choice is missing.
 * The debt's reading keeps the row's figure as the bank's remaining principal,
 * and pays only installments due before today: an installment it counts as
 * paid that is not due yet was paid ahead, which the bank's figure holds.
 */
export function settledAtImport(u: UnderWay, choice: PaidReading | undefined): Settled | null {
  const { byDates, debt } = u;
  if (debt === null || debtAgrees(debt)) return { paid: byDates, bankRemaining: null };
  // Nothing to check the figure against: it is the only word on what is left.
  if (debt.scheduled === null) return { paid: byDates, bankRemaining: debt.remaining };
  if (choice === 'tarih') return { paid: byDates, bankRemaining: null };
  if (choice === 'kalan') return { paid: paidByDebt(u), bankRemaining: debt.remaining };
  return null;
}
