// The card edit sheet's start values, read once from the stored card, and
// what its submission makes of them.

import type { VisibleState } from '../../state/shown-state';
import { bankById, monthOf, programsOf, termsForMonth, type IsoDate } from '../../engine';
import type { CardEdit } from '../../state/card-edit';
import type { Label } from '../../state/item-label';
import { findCard } from '../../state/mutations';
import { collectFieldResults, type FieldErrors } from '../fields/form-errors';
import { amountToInputText, minorToEditText } from '../fields/edit-text';
import { checkAmountField, checkDayField, checkLast4Field } from '../fields/validators';
import { chosenProgram, OTHER_PROGRAM, PARENT_MISSING } from './card-fields';
import { checkMinRateField } from './card-form-model';
import { cardGradient, gradientChoices } from '../../state/label-gradients';

export interface EditCardValues {
  [key: string]: string;
  bank: string;
  program: string;
  programOther: string;
  network: string;
  color: string;
  name: string;
  last4: string;
  limit: string;
  day: string;
  rule: string;
  offset: string;
  fixed: string;
  tax: string;
  min: string;
  kind: string;
  parent: string;
  use: string;
}

/** The sheet's texts for the card, or null when the card is not in the state. */
export function editCardValues(state: VisibleState, cardId: string, today: IsoDate): EditCardValues | null {
  const found = findCard(state.portfolio, cardId);
  if (!found) return null;
  const account = found[1].account;
  const label: Partial<Label> = state.labels.get(cardId) ?? {};
  const terms = termsForMonth(account, monthOf(today));
  const program = label.program ?? '';
  const foreignProgram = program !== '' && !programsOf(label.bank_id).includes(program);
  const stored = cardGradient(label.gradient);
  const rule = terms?.due_rule ?? 'offset_days';
  const dueValue = terms?.due_value;
  return {
    bank: label.bank_id ?? '',
    program: foreignProgram ? OTHER_PROGRAM : program,
    programOther: foreignProgram ? program : '',
    network: label.network ?? '',
    color: gradientChoices.find((g) => g.css === stored)?.id ?? '',
    name: label.name ?? '',
    last4: label.last4 ?? '',
    limit: amountToInputText(account.limit),
    day: terms ? String(terms.statement_day) : '',
    rule,
    offset: rule === 'offset_days' && dueValue != null ? String(dueValue) : '10',
    fixed: rule === 'fixed_day' && dueValue != null ? String(dueValue) : '',
    tax: account.tax_profile ?? 'individual',
    min: minorToEditText(account.min_payment_bp),
    kind: account.parent_card_id ? 'extra' : 'main',
    parent: account.parent_card_id ?? '',
    use: account.inactive ? 'inactive' : 'active',
  };
}

/** The chosen swatch; else the stored gradient as it is; else the first preset. */
export function editCardGradient(color: string, label: Partial<Label> | undefined): string {
  return gradientChoices.find((g) => g.id === color)?.css ?? label?.gradient ?? gradientChoices[0]!.css;
}

export type EditCardSubmission = { ok: false; errors: FieldErrors } | { ok: true; edit: CardEdit };

export function submitEditCard(v: EditCardValues, label: Partial<Label> | undefined, gradient: string): EditCardSubmission {
  const fixed = v.rule === 'fixed_day';
  const checked = collectFieldResults({
    day: checkDayField(v.day),
    due: checkDayField(fixed ? v.fixed : v.offset),
    limit: checkAmountField(v.limit),
    last4: checkLast4Field(v.last4),
    min: checkMinRateField(v.min),
  });
  if (!checked.ok) return checked;
  // The parent's message comes alone, once everything else passes.
  if (v.kind === 'extra' && !v.parent) return { ok: false, errors: { parent: PARENT_MISSING } };
  const c = checked.v;
  const bank = bankById(v.bank);
  const name = v.name.trim() || bank?.name || label?.name || 'Kart';
  return {
    ok: true,
    edit: {
      ...(bank
        ? { bank_id: bank.id, bank: bank.name, color: bank.color }
        : { bank_id: null, bank: label?.bank ?? null, color: null }),
      program: chosenProgram(v) || null,
      network: v.network || null,
      gradient,
      name,
      last4: c.last4,
      limit: c.limit,
      min_payment_bp: c.min,
      statement_day: c.day,
      due_rule: fixed ? 'fixed_day' : 'offset_days',
      due_value: c.due,
      tax_profile: v.tax === 'commercial' ? 'commercial' : 'individual',
      parent_card_id: v.kind === 'extra' ? v.parent : null,
      inactive: v.use === 'inactive',
    },
  };
}
