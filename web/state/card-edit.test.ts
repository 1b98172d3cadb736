import { describe, expect, it } from 'vitest';
import { editCard, type CardEdit } from './card-edit';
import type { AppState } from './store';
import { testCard as card } from '../test-support/test-fixtures';

const T = '2026-11-14';
const state = (): AppState => ({ portfolio: { cards: [card('k'), card('ek', 'k')] }, labels: new Map([['k', { name: 'Kart' }]]) });

describe('editCard', () => {
  const edit: CardEdit = {
    statement_day: 5,
    due_rule: 'offset_days',
    due_value: 10,
    limit: 200_000,
    tax_profile: 'individual',
    min_payment_bp: null,
    parent_card_id: null,
    inactive: false,
    name: 'Yeni ad',
    gradient: 'var(--g)',
    bank_id: 'akbank',
    bank: 'Akbank',
    last4: '',
  };

  it('an unknown card changes nothing', () => {
    const s = state();
    expect(editCard(s, 'yok', edit, T)).toBe(s);
  });

  it('same terms add no row; a change adds one from the day, replacing that day’s row', () => {
    const start = state();
    const same = editCard(start, 'k', edit, T);
    expect(same.portfolio.cards![0]!.account.terms).toBe(start.portfolio.cards![0]!.account.terms);
    const once = editCard(same, 'k', { ...edit, statement_day: 12 }, T);
    const twice = editCard(once, 'k', { ...edit, statement_day: 15, due_rule: 'fixed_day', due_value: 1 }, T);
    expect(twice.portfolio.cards![0]!.account.terms).toEqual([
      { statement_day: 5, due_rule: 'offset_days', due_value: 10, valid_from: null },
      { statement_day: 15, due_rule: 'fixed_day', due_value: 1, valid_from: T },
    ]);
  });

  it('a card without terms gets one open-ended row', () => {
    const s = state();
    const bare = { ...s, portfolio: { cards: [{ account: { ...s.portfolio.cards![0]!.account, terms: [] } }] } };
    expect(editCard(bare, 'k', edit, T).portfolio.cards![0]!.account.terms).toEqual([
      { statement_day: 5, due_rule: 'offset_days', due_value: 10, valid_from: null },
    ]);
  });

  it('takes the account fields and label fields; empty label texts remove the key', () => {
    const s = editCard(state(), 'k', { ...edit, inactive: true, min_payment_bp: 500 }, T);
    const back = editCard(s, 'k', { ...edit, bank_id: null, bank: '' }, T);
    expect(s.portfolio.cards![0]!.account).toMatchObject({ limit: 200_000, inactive: true, min_payment_bp: 500 });
    expect(back.portfolio.cards![0]!.account).not.toHaveProperty('inactive');
    expect(back.portfolio.cards![0]!.account).not.toHaveProperty('min_payment_bp');
    expect(s.labels.get('k')).toEqual({ name: 'Yeni ad', gradient: 'var(--g)', bank_id: 'akbank', bank: 'Akbank', updated_at: T });
    expect(back.labels.get('k')).toEqual({ name: 'Yeni ad', gradient: 'var(--g)', updated_at: T });
  });
});
