import { describe, expect, it } from 'vitest';
import type { Payment, Statement } from '../engine';
import {
  addDebtPayment,
  addPayment,
  addRateChange,
  addReversal,
  recordStatement,
  setArchived,
  setCardBalance,
  setCardLimit,
  setGradient,
  setLoanBalance,
} from './mutations';
import type { AppState } from './store';
import { testCard as card } from '../test-support/test-fixtures';

const T = '2026-11-14';
const pay = (id: string, extra: Partial<Payment> = {}): Payment => ({
  id,
  target_type: 'obligation_item',
  target_id: 'x',
  paid_on: '2026-11-01',
  kind: 'other',
  amount: 500,
  ...extra,
});
const statement = (id: string, period_end: string | null, statement_amount: number): Statement => ({
  id,
  period_start: null,
  period_end,
  statement_amount,
  minimum_amount: null,
  due_date: null,
  entered_by: 'user',
});

function state(): AppState {
  return {
    portfolio: {
      cards: [card('k'), card('ek', 'k')],
      overdrafts: [{ account: { source_id: 'o', tax_profile: 'individual', balance: 0, terms: [], rates: [] } }],
      loans: [
        {
          id: 'l',
          principal: null,
          installment_amount: 100,
          count: 3,
          first_date: '2026-01-01',
          drawn_on: null,
          rates: [],
          balance_snapshots: [],
          early_close_fee_bp: null,
        },
      ],
      personal_debts: [{ debt: { id: 'd', unit: 'TRY', principal: 1000, open_ended: true }, payments: [{ id: 'dp1', paid_on: '2026-11-01', amount: 500 }] }],
      payments: [pay('p1')],
    },
    labels: new Map([['k', { name: 'Kart' }]]),
  };
}

describe('mutations that find nothing to change yield the same state', () => {
  const s = state();
  it.each([
    ['a payment id already there', addPayment(s, pay('p1', { amount: 9 }))],
    ['a debt payment to an unknown debt', addDebtPayment(s, 'yok', { paid_on: T, amount: 1 })],
    ['a rate change on an unknown item', addRateChange(s, { ref: 'yok', rate_monthly_bp: 1, valid_from: T, installment_amount: null }, T)],
    ['a balance on a supplementary card', setCardBalance(s, 'ek', T, 100, T)],
    ['a balance on an unknown card', setCardBalance(s, 'yok', T, 100, T)],
    ['a limit on an unknown card', setCardLimit(s, 'yok', 1, T)],
    ['a balance on an unknown loan', setLoanBalance(s, 'yok', T, 100, T)],
    ['a gradient on an item without a label', setGradient(s, 'o', 'x', T)],
    ['a statement on an unknown card', recordStatement(s, 'yok', statement('s', T, 1))],
  ])('%s', (_, next) => expect(next).toBe(s));
});

describe('payments', () => {
  it('appends payments and debt payments', () => {
    const s = addDebtPayment(addPayment(state(), pay('p2')), 'd', { id: 'dp2', paid_on: T, amount: 50 });
    expect(s.portfolio.payments!.map((p) => p.id)).toEqual(['p1', 'p2']);
    expect(s.portfolio.personal_debts![0]!.payments.map((p) => p.id)).toEqual(['dp1', 'dp2']);
  });

  it('a reversal with a debt id also takes the payment off the debt', () => {
    const reversal = pay('r1', { kind: 'reversal', amount: null, reverses: 'dp1' });
    const s = addReversal(state(), reversal, 'd');
    expect(s.portfolio.payments!.map((p) => p.id)).toEqual(['p1', 'r1']);
    expect(s.portfolio.personal_debts![0]!.payments).toEqual([]);
    expect(addReversal(state(), reversal).portfolio.personal_debts![0]!.payments).toHaveLength(1);
  });
});

describe('recordStatement', () => {
  it('a month entered again keeps the first id and takes the new amounts; undated ones append', () => {
    let s = recordStatement(state(), 'k', statement('a', '2026-11-05', 1000));
    s = recordStatement(s, 'k', statement('b', '2026-11-06', 2000), { rate_monthly_bp: 400, valid_from: '2026-11-06' });
    s = recordStatement(s, 'k', statement('c', null, 300));
    s = recordStatement(s, 'k', statement('d', null, 400));
    const entry = s.portfolio.cards![0]!;
    expect(entry.account.statements.map((x) => [x.id, x.statement_amount])).toEqual([
      ['a', 2000],
      ['c', 300],
      ['d', 400],
    ]);
    expect(entry.rates).toEqual([{ rate_monthly_bp: 400, valid_from: '2026-11-06' }]);
    expect(s.labels.get('k')!.ekstreler).toBeUndefined();
  });

  it('writes the history entry only with a label and a date', () => {
    const st = { ...statement('a', '2026-11-05', 1000), minimum_amount: 200 };
    const s = recordStatement(state(), 'k', st, null, T);
    expect(s.labels.get('k')!.ekstreler).toEqual([
      { period_end: '2026-11-05', statement_amount: 1000, minimum_amount: 200, due_date: null, entered_at: T },
    ]);
    expect(recordStatement(state(), 'ek', st, null, T).labels.has('ek')).toBe(false);
  });
});

describe('item mutations', () => {
  it('rate changes go to the card, the account or the loan, touching the label', () => {
    const change = (ref: string, installment_amount: number | null) => ({ ref, rate_monthly_bp: 300, valid_from: T, installment_amount });
    let s = addRateChange(state(), change('k', 5), T);
    s = addRateChange(s, change('o', 5), T);
    s = addRateChange(s, change('l', 90), T);
    s = addRateChange(s, change('l', null), T);
    expect(s.portfolio.cards![0]!.rates).toEqual([{ rate_monthly_bp: 300, valid_from: T }]);
    expect(s.portfolio.overdrafts![0]!.account.rates).toEqual([{ rate_monthly_bp: 300, valid_from: T }]);
    expect(s.portfolio.loans![0]!.rates).toEqual([
      { rate_monthly_bp: 300, valid_from: T, installment_amount: 90 },
      { rate_monthly_bp: 300, valid_from: T, installment_amount: null },
    ]);
    expect(s.labels.get('o')).toEqual({ name: 'o', updated_at: T });
  });

  it("one balance snapshot a day, appended at the end: a card's as the user enters it, a loan's as its bank reports it", () => {
    let s = setCardBalance(state(), 'k', '2026-11-10', 100, T);
    s = setCardBalance(s, 'k', '2026-11-01', 50, T);
    s = setCardBalance(s, 'k', '2026-11-10', 120, T);
    s = setLoanBalance(s, 'l', '2026-11-10', 200, T);
    s = setLoanBalance(s, 'l', '2026-11-10', 190, T);
    expect(s.portfolio.cards![0]!.account.balance_snapshots).toEqual([
      { as_of: '2026-11-01', amount: 50, entered_by: 'user' },
      { as_of: '2026-11-10', amount: 120, entered_by: 'user' },
    ]);
    expect(s.portfolio.loans![0]!.balance_snapshots).toEqual([{ as_of: '2026-11-10', amount: 190, entered_by: 'bank' }]);
    expect(s.labels.get('l')).toEqual({ name: 'l', updated_at: T });
  });

  it('limits, archive marks and gradients', () => {
    let s = setCardLimit(state(), 'ek', 5000, T);
    s = setArchived(s, 'o', true, T);
    s = setGradient(s, 'k', 'var(--g)', T);
    expect(s.portfolio.cards![1]!.account.limit).toBe(5000);
    expect(s.labels.get('o')).toEqual({ name: 'o', archived: true, updated_at: T });
    expect(s.labels.get('k')).toEqual({ name: 'Kart', gradient: 'var(--g)', updated_at: T });
  });
});
