// The rows of the wizard's card table: blank rows, which rows count as filled,
// the check of one row and the one change that adds every checked row.

import { bankById } from '../../engine';
import { checkAmountField, checkDayField, checkLast4Field } from '../../forms/fields/validators';
import { addCard, type CardDraft } from '../../state/item-builders';
import { setItemOwner } from '../../state/profiles';
import type { AppState } from '../../state/store';

export interface CardRowDraft {
  bank: string;
  name: string;
  last4: string;
  limit: string;
  /** Statement day. */
  day: string;
  /** Due day. */
  due: string;
  /** A profile id. */
  owner: string;
  /** "individual" or "commercial", as the add-card sheet asks it. */
  tax: string;
}

export type CardRowField = keyof CardRowDraft;

export function emptyCardRow(owner: string, tax = 'individual'): CardRowDraft {
  return { bank: '', name: '', last4: '', limit: '', day: '', due: '', owner, tax };
}

/** The profile and the kind alone do not make a row worth saving. */
export function isCardRowFilled(row: CardRowDraft): boolean {
  return [row.bank, row.name, row.last4, row.limit, row.day, row.due].some((v) => v !== '');
}

/**
 * A field of the row changed. When it was the last row's and the new value is
 * not empty, a blank row follows with the profile and kind that row had before.
 */
export function changeCardRow(rows: readonly CardRowDraft[], index: number, field: CardRowField, value: string): CardRowDraft[] {
  const before = rows[index];
  if (!before) return [...rows];
  const next = rows.map((row, k) => (k === index ? { ...row, [field]: value } : row));
  if (index === rows.length - 1 && value !== '') next.push(emptyCardRow(before.owner, before.tax));
  return next;
}

/** A row's first failing field and what to say about it. */
export interface CardRowError {
  field: CardRowField;
  message: string;
}

export type CheckedCardRow = { ok: true; draft: Omit<CardDraft, 'id'>; owner: string } | ({ ok: false } & CardRowError);

const failed = (field: CardRowField, message: string): CheckedCardRow => ({ ok: false, field, message });

export function checkCardRow(row: CardRowDraft): CheckedCardRow {
  const bank = bankById(row.bank);
  if (!bank) return failed('bank', 'Banka seç');
  const day = checkDayField(row.day);
  if (!day.ok) return failed('day', `Kesim günü: ${day.error}`);
  const due = checkDayField(row.due);
  if (!due.ok) return failed('due', `Son ödeme günü: ${due.error}`);
  const limit = checkAmountField(row.limit);
  if (!limit.ok) return failed('limit', `Limit: ${limit.error}`);
  const last4 = checkLast4Field(row.last4);
  if (!last4.ok) return failed('last4', `Son 4 hane: ${last4.error}`);
  return {
    ok: true,
    owner: row.owner,
    draft: {
      banka: bank,
      name: row.name.trim() || bank.chip,
      statement_day: day.value,
      due_rule: 'fixed_day',
      due_value: due.value,
      limit: limit.value,
      last4: last4.value,
      rate_bp: null,
      min_payment_bp: null,
      parent_card_id: null,
      tax_profile: row.tax === 'commercial' ? 'commercial' : 'individual',
      program: null,
      network: null,
    },
  };
}

export interface CardRowsCheck {
  /** Row number (from 1), field and message of every row in error, in table order. */
  errors: ({ row: number } & CardRowError)[];
  /** The filled rows, checked, in table order; empty when any row is in error. */
  ready: { draft: Omit<CardDraft, 'id'>; owner: string }[];
}

/** One bad row holds back every row. */
export function checkCardRows(rows: readonly CardRowDraft[]): CardRowsCheck {
  const errors: CardRowsCheck['errors'] = [];
  const ready: CardRowsCheck['ready'] = [];
  rows.forEach((row, k) => {
    if (!isCardRowFilled(row)) return;
    const checked = checkCardRow(row);
    if (checked.ok) ready.push({ draft: checked.draft, owner: checked.owner });
    else errors.push({ row: k + 1, field: checked.field, message: checked.message });
  });
  return { errors, ready: errors.length > 0 ? [] : ready };
}

/** Adds the checked cards in order, each under the id given beside it and, when it has one, its profile. */
export function addCardRows(state: AppState, cards: readonly { id: string; draft: Omit<CardDraft, 'id'>; owner: string }[]): AppState {
  let next = state;
  for (const { id, draft, owner } of cards) {
    next = addCard(next, { ...draft, id });
    if (owner) next = setItemOwner(next, id, owner);
  }
  return next;
}
