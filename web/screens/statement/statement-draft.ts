// What the statement form holds while the user types, and what one press of
// "Kaydet" makes of it: every field's message at once, or the statement record
// and the rate row to store.

import type { IsoDate, RateRow, Statement } from '../../engine';
import { parseAmountInput, parseRateInput } from '../../text/amount-input';

export type StatementField = 'cut' | 'due' | 'amount' | 'min' | 'rate';

/** The fields in the order the form draws them: the first with a message takes the focus. */
export const STATEMENT_FIELDS: readonly StatementField[] = ['cut', 'due', 'amount', 'min', 'rate'];

/** The element id of each field's input. */
export const STATEMENT_INPUT_IDS: Readonly<Record<StatementField, string>> = {
  cut: 'od-cut',
  due: 'od-due',
  amount: 'od-amount',
  min: 'od-min',
  rate: 'od-rate',
};

export type StatementErrors = Partial<Record<StatementField, string>>;

export interface StatementDraft {
  cut: string;
  due: string;
  amountText: string;
  minText: string;
  /** Null while the rate field is closed. */
  rateText: string | null;
}

export interface StatementCard {
  /** The card has terms of its own, so a due date equal to the suggested one need not be stored. */
  ownTerms: boolean;
  /** The rate in force today. */
  rate_bp: number | null;
}

export type StatementSubmission =
  | { ok: false; errors: StatementErrors }
  | { ok: true; statement: Statement; rate: RateRow | null };

export function firstFieldInError(errors: StatementErrors): StatementField | null {
  return STATEMENT_FIELDS.find((field) => errors[field] !== undefined) ?? null;
}

/**
 * Reads the draft. `suggestedDue` is the due date the card's rule gives the
 * cut; `id` the new statement's id; `today` the first day a new rate holds.
 */
export function submitStatement(
  card: StatementCard,
  draft: StatementDraft,
  suggestedDue: IsoDate | null,
  id: string,
  today: IsoDate,
): StatementSubmission {
  const errors: StatementErrors = {};
  if (draft.cut === '') errors.cut = 'Kesim tarihini seç';

  const amount = parseAmountInput(draft.amountText);
  if (amount.ok === 'empty') errors.amount = 'Dönem borcunu yaz';
  else if (amount.ok === false) errors.amount = amount.message;

  const minimum = parseAmountInput(draft.minText);
  if (minimum.ok === false) errors.min = minimum.message;

  if (draft.due === '') errors.due = 'Son ödeme tarihini seç';
  else if (draft.cut !== '' && draft.due < draft.cut) errors.due = 'Son ödeme kesimden önce olamaz';

  let rate: number | null = null;
  if (draft.rateText !== null) {
    const read = parseRateInput(draft.rateText);
    if (read.ok === false) errors.rate = read.message;
    else if (read.ok === true) rate = read.value;
  }

  if (firstFieldInError(errors) !== null || amount.ok !== true) return { ok: false, errors };
  const statement: Statement = {
    id,
    period_start: null,
    period_end: draft.cut,
    statement_amount: amount.value,
    minimum_amount: minimum.ok === true ? minimum.value : null,
    // A card with its own terms works the suggested date out again by itself.
    due_date: card.ownTerms && draft.due === suggestedDue ? null : draft.due,
    entered_by: 'user',
  };
  const newRate = rate !== null && rate !== card.rate_bp ? { rate_monthly_bp: rate, valid_from: today } : null;
  return { ok: true, statement, rate: newRate };
}
