// What the add-card sheet holds and what its submission makes of it: the
// messages in focus order, or the draft of the new card.

import { type Portfolio } from '../../engine';
import type { Labels } from '../../state/item-label';
import { nextDefaultGradient, type CardDraft } from '../../state/item-builders';
import { errorResult, okResult, type FieldResult } from '../fields/field-result';
import { collectFieldResults, type FieldErrors } from '../fields/form-errors';
import {
  checkAmountField,
  checkDayField,
  checkLast4Field,
  checkRateField,
  requireBank,
} from '../fields/validators';
import { chosenProgram, PARENT_MISSING } from './card-fields';
import { bankGradient, gradientChoices } from '../../state/label-gradients';

export const CARD_FORM_START = {
  bank: '',
  name: '',
  day: '',
  rule: 'offset_days',
  offset: '10',
  fixed: '',
  limit: '',
  last4: '',
  rate: '',
  min: '',
  kind: 'main',
  parent: '',
  tax: 'individual',
  program: '',
  programOther: '',
  network: '',
  color: '',
};

export type CardFormValues = typeof CARD_FORM_START;

/** The fields inside "Diğer bilgiler". */
export const CARD_MORE_INFO_KEYS: readonly string[] = ['limit', 'last4', 'rate', 'min', 'parent'];

/** The css of the chosen swatch; else the bank's; else the next default card colour. */
export function addCardGradient(color: string, bankId: string, labels: Labels): string {
  return gradientChoices.find((g) => g.id === color)?.css ?? bankGradient(bankId) ?? nextDefaultGradient(labels);
}

/** Cards that are no one's supplementary card, by their label's name. */
export function mainCards(portfolio: Portfolio, labels: Labels, except?: string): { id: string; name: string }[] {
  return (portfolio.cards ?? [])
    .filter((c) => !c.account.parent_card_id && c.account.source_id !== except)
    .map((c) => ({ id: c.account.source_id, name: labels.get(c.account.source_id)?.name || 'Kart' }));
}

/**
 * A card's own minimum share must be above zero: a stored 0 % would make
 * every minimum of the card uncomputable. Empty means the legal rate.
 */
export function checkMinRateField(text: string): FieldResult<number | null> {
  const checked = checkRateField(text);
  return checked.ok && checked.value === 0 ? errorResult('Asgari ödeme oranı sıfır olamaz') : checked;
}

export function parentResult(kind: string, parent: string): FieldResult<string | null> {
  if (kind !== 'extra') return okResult(null);
  return parent ? okResult(parent) : errorResult(PARENT_MISSING);
}

export type CardSubmission =
  | { ok: false; errors: FieldErrors; openMore: boolean }
  | { ok: true; draft: Omit<CardDraft, 'id'> };

export function submitCardForm(v: CardFormValues, gradient: string): CardSubmission {
  const dueKey = v.rule === 'fixed_day' ? 'fixed' : 'offset';
  const checked = collectFieldResults({
    bank: requireBank(v.bank),
    day: checkDayField(v.day),
    due: checkDayField(v[dueKey]),
    limit: checkAmountField(v.limit),
    last4: checkLast4Field(v.last4),
    rate: checkRateField(v.rate),
    min: checkMinRateField(v.min),
    parent: parentResult(v.kind, v.parent),
  });
  if (!checked.ok) {
    // The due field stands above the section, but its message is focused last.
    const { due, ...others } = checked.errors;
    const errors: FieldErrors = due === undefined ? others : { ...others, [dueKey]: due };
    return { ok: false, errors, openMore: CARD_MORE_INFO_KEYS.some((k) => Object.hasOwn(errors, k)) };
  }
  const c = checked.v;
  return {
    ok: true,
    draft: {
      banka: c.bank,
      name: v.name.trim() || c.bank.name,
      statement_day: c.day,
      due_rule: v.rule === 'fixed_day' ? 'fixed_day' : 'offset_days',
      due_value: c.due,
      limit: c.limit,
      last4: c.last4,
      rate_bp: c.rate,
      min_payment_bp: c.min,
      parent_card_id: c.parent,
      tax_profile: v.tax === 'commercial' ? 'commercial' : 'individual',
      program: chosenProgram(v) || null,
      network: v.network || null,
      gradient,
    },
  };
}

/**
 * The last-4 input as the user types: a full card number is thrown away with
 * a message; otherwise the digits are kept, at most the last four.
 */
export function filterLast4(text: string): { text: string; trimmed: boolean; error: string | null } {
  const checked = checkLast4Field(text);
  if (!checked.ok && checked.tamNumara) return { text: '', trimmed: false, error: checked.error };
  const digits = text.replace(/\D/g, '');
  return { text: digits.slice(-4), trimmed: digits.length > 4, error: null };
}
