import { describe, expect, it } from 'vitest';
import type { Label } from './item-label';
import type { AppState } from './store';
import { testLoanDraft } from '../test-support/test-fixtures';
import {
  addCard,
  addChequeOrNote,
  addInstallment,
  addLoan,
  addOverdraft,
  addPersonalDebt,
  addRecurring,
  appendItems,
  GRADIENT_CSS_LIST,
  nextDefaultGradient,
  type CardDraft,
} from './item-builders';

const empty: AppState = { portfolio: {}, labels: new Map() };
const akbank = { id: 'akbank', name: 'Akbank', chip: 'Akbank', color: '#DC0005' };
const hsbc = { id: 'hsbc', name: 'HSBC', chip: 'HSBC', color: '#DB0011' };
const odea = { id: 'odeabank', name: 'Odeabank', chip: 'Odeabank', color: null };

const cardDraft: CardDraft = {
  id: 'k1',
  banka: akbank,
  name: 'Axess',
  statement_day: 5,
  due_rule: 'offset_days',
  due_value: 10,
  limit: 5_000_000,
  last4: '',
  rate_bp: null,
  min_payment_bp: null,
  parent_card_id: null,
  tax_profile: 'individual',
  program: null,
  network: 'visa',
};

function labelsWithGradients(n: number): Map<string, Label> {
  return new Map(Array.from({ length: n }, (_, i) => [`x${i}`, { name: `x${i}`, gradient: `g${i}` }]));
}

describe('addCard', () => {
  it('appends the card with one open-ended terms row and its label', () => {
    const s = addCard(empty, cardDraft);
    expect(s.portfolio.cards).toEqual([
      {
        account: {
          source_id: 'k1',
          limit: 5_000_000,
          parent_card_id: null,
          tax_profile: 'individual',
          terms: [{ statement_day: 5, due_rule: 'offset_days', due_value: 10, valid_from: null }],
          statements: [],
        },
      },
    ]);
    expect(s.labels.get('k1')).toEqual({
      name: 'Axess',
      bank_id: 'akbank',
      bank: 'Akbank',
      color: '#DC0005',
      network: 'visa',
      gradient: GRADIENT_CSS_LIST[3],
    });
  });

  it('gives a rate row without a start date only when a rate is given', () => {
    const card = addCard(empty, { ...cardDraft, rate_bp: 425, min_payment_bp: 2000 }).portfolio.cards![0]!;
    expect(card.rates).toEqual([{ rate_monthly_bp: 425, valid_from: null }]);
    expect(card.account.min_payment_bp).toBe(2000);
  });

  it.each([
    ['a given gradient', { gradient: 'var(--x)' }, 0, 'var(--x)'],
    ['the bank preset', {}, 0, GRADIENT_CSS_LIST[3]],
    ['a gradient derived from the catalog colour', { banka: hsbc }, 0, /^linear-gradient\(155deg, #e64d58 0%, #DB0011 48%/],
    ['the first default without a bank colour', { banka: odea }, 0, GRADIENT_CSS_LIST[0]],
    ['the fourth default after three gradients', { banka: null }, 3, GRADIENT_CSS_LIST[3]],
    ['the first default again after thirteen', { banka: null }, 13, GRADIENT_CSS_LIST[0]],
  ])('uses %s', (_, draft, existing, gradient) => {
    const s = addCard({ portfolio: {}, labels: labelsWithGradients(existing) }, { ...cardDraft, ...draft });
    expect(s.labels.get('k1')!.gradient).toMatch(gradient as string | RegExp);
  });
});

describe('other builders', () => {
  it('overdraft: default terms from today, the limit on the label', () => {
    const s = addOverdraft(empty, {
      id: 'o1',
      banka: null,
      name: 'KMH',
      limit: 2_000_000,
      used: 150_000,
      rate_bp: 425,
      charge_frequency: 'quarterly',
      today: '2026-03-05',
    });
    expect(s.portfolio.overdrafts).toEqual([
      {
        account: {
          source_id: 'o1',
          tax_profile: 'individual',
          terms: [{ charge_frequency: 'quarterly', charge_day: 31, anchor_month: 3, valid_from: '2026-03-05' }],
          balance: 150_000,
          rates: [{ rate_monthly_bp: 425, valid_from: null }],
        },
      },
    ]);
    expect(s.labels.get('o1')).toEqual({ name: 'KMH', kmh_limit: 2_000_000 });
  });

  it.each([
    ['the drawing date', '2026-01-10', 250, [{ rate_monthly_bp: 250, valid_from: '2026-01-10', installment_amount: null }]],
    ['the first date', null, 250, [{ rate_monthly_bp: 250, valid_from: '2026-02-10', installment_amount: null }]],
    ['no row without a rate', null, null, []],
  ])('loan rate row from %s', (_, drawn_on, rate_bp, rates) => {
    const loan = addLoan(empty, { ...testLoanDraft, rate_bp, drawn_on }).portfolio.loans![0]!;
    expect(loan).toMatchObject({ frequency: 'monthly', tax_profile: 'individual', balance_snapshots: [], rates });
  });

  it('cheque: counterparty trimmed as name and label, number kept on the label', () => {
    const s = addChequeOrNote(empty, {
      id: 'c1',
      kind: 'cheque',
      amount: 500_000,
      due: '2026-12-01',
      counterparty: '  Yıldız Ltd ',
      banka: akbank,
      number: ' 0012345 ',
    });
    expect(s.portfolio.obligations![0]).toMatchObject({ kind: 'cheque', name: 'Yıldız Ltd', source_id: null, count: 1, first_date: '2026-12-01' });
    expect(s.labels.get('c1')).toEqual({ name: 'Yıldız Ltd', bank_id: 'akbank', bank: 'Akbank', color: '#DC0005', number: '0012345' });
  });

  it('installment without a card is paid from the bank', () => {
    const s = addInstallment(empty, { id: 'i1', name: 'Buzdolabı', amount: 100_000, count: 6, first_date: '2026-12-01', source_id: 'bank' });
    expect(s.portfolio.obligations![0]).toMatchObject({ kind: 'installment', source_id: 'bank', count: 6, frequency: 'monthly' });
    expect(s.labels.get('i1')).toEqual({ name: 'Buzdolabı' });
  });

  it.each([
    [null, null, undefined, { name: 'Su', degisken: false }],
    ['2027-06-30', 'Su', true, { name: 'Su', category: 'Su', degisken: true }],
  ])('recurring with end %s', (end_date, category, degisken, label) => {
    const s = addRecurring(empty, {
      id: 'r1',
      name: 'Su',
      amount: 45_000,
      frequency: 'monthly',
      first_date: '2026-12-08',
      end_date,
      source_id: 'cash',
      category,
      degisken: degisken as boolean,
    });
    expect(s.portfolio.obligations![0]).toMatchObject({ kind: 'recurring', count: null, end_date, source_id: 'cash' });
    expect(s.labels.get('r1')).toEqual(label);
  });

  it.each([
    ['open', { kind: 'open' as const }, { open_ended: true }],
    [
      'single',
      { kind: 'single' as const, date: '2027-01-15' },
      { open_ended: false, installment_amount: 300_000, count: 1, first_date: '2027-01-15', frequency: 'monthly' },
    ],
    [
      'installments',
      { kind: 'installments' as const, installment_amount: 100_000, count: 3, first_date: '2027-01-15' },
      { open_ended: false, installment_amount: 100_000, count: 3, first_date: '2027-01-15', frequency: 'monthly' },
    ],
  ])('personal debt, %s', (_, vade, schedule) => {
    const s = addPersonalDebt(empty, { id: 'p1', person: 'Ece ', principal: 300_000, unit: 'TRY', rate_bp: null, vade });
    expect(s.portfolio.personal_debts).toEqual([
      { debt: { id: 'p1', unit: 'TRY', principal: 300_000, counterparty: 'Ece ', ...schedule }, payments: [] },
    ]);
    expect(s.labels.get('p1')).toEqual({ name: 'Ece ' });
  });
});

describe('appendItems and nextDefaultGradient', () => {
  it('appends at the end, creates missing lists and replaces the label', () => {
    const start: AppState = { portfolio: { loans: [] }, labels: new Map([['a', { name: 'eski', archived: true }]]) };
    const s = appendItems(start, 'a', { name: 'yeni' }, { obligations: [] });
    expect(s.portfolio).toEqual({ loans: [], obligations: [] });
    expect(s.labels.get('a')).toEqual({ name: 'yeni' });
    expect(start.labels.get('a')).toEqual({ name: 'eski', archived: true });
  });

  it('counts every label with a gradient, whatever its kind or state', () => {
    const labels = new Map<string, Label>([
      ['a', { name: 'a', gradient: 'x', silindi: '2026-01-01' }],
      ['b', { name: 'b', gradient: '' }],
      ['c', { name: 'c', gradient: 'y', archived: true }],
    ]);
    expect(nextDefaultGradient(labels)).toBe(GRADIENT_CSS_LIST[2]);
  });
});
