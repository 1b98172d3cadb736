// Editing a card in place. Its statements, snapshots and rates are its own
// history, so only the terms that change get a new row, from the edit day.

import { monthOf, termsForMonth, type CardAccount, type CardTerms, type DueRule, type IsoDate, type TaxProfile } from '../engine';
import type { Label } from './item-label';
import { findCard, replaceAt } from './mutations';
import type { AppState } from './store';

export interface CardEdit {
  statement_day: number;
  due_rule: DueRule;
  due_value: number;
  limit: number | null;
  tax_profile: TaxProfile;
  min_payment_bp: number | null;
  parent_card_id: string | null;
  inactive: boolean;
  name: string;
  gradient: string;
  bank_id?: string | null;
  bank?: string | null;
  color?: string | null;
  program?: string | null;
  network?: string | null;
  last4?: string | null;
}

const OPTIONAL_LABEL_FIELDS = ['bank_id', 'bank', 'color', 'program', 'network', 'last4'] as const;

export function editCard(state: AppState, cardId: string, edit: CardEdit, changed: IsoDate): AppState {
  const found = findCard(state.portfolio, cardId);
  if (!found) return state;
  const [index, entry] = found;

  const { inactive: _wasInactive, min_payment_bp: _oldMin, ...kept } = entry.account;
  const account: CardAccount = {
    ...kept,
    terms: editedTerms(entry.account, edit, changed),
    limit: edit.limit,
    tax_profile: edit.tax_profile,
    parent_card_id: edit.parent_card_id,
    ...(edit.min_payment_bp !== null ? { min_payment_bp: edit.min_payment_bp } : {}),
    ...(edit.inactive ? { inactive: true } : {}),
  };

  const label: Label = { ...(state.labels.get(cardId) ?? { name: cardId }), name: edit.name, gradient: edit.gradient, updated_at: changed };
  for (const field of OPTIONAL_LABEL_FIELDS) {
    const value = edit[field];
    if (value) label[field] = value;
    else delete label[field];
  }

  return {
    portfolio: { ...state.portfolio, cards: replaceAt(state.portfolio.cards!, index, { ...entry, account }) },
    labels: new Map(state.labels).set(cardId, label),
  };
}

function editedTerms(account: CardAccount, edit: CardEdit, changed: IsoDate): readonly CardTerms[] {
  const inForce = termsForMonth(account, monthOf(changed));
  const unchanged =
    inForce &&
    inForce.statement_day === edit.statement_day &&
    inForce.due_rule === edit.due_rule &&
    inForce.due_value === edit.due_value;
  if (unchanged) return account.terms;
  const row = { statement_day: edit.statement_day, due_rule: edit.due_rule, due_value: edit.due_value };
  if (account.terms.length === 0) return [{ ...row, valid_from: null }];
  return [...account.terms.filter((t) => t.valid_from !== changed), { ...row, valid_from: changed }];
}
