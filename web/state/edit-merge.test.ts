import { describe, expect, it } from 'vitest';
import {
  addChequeOrNote,
  addInstallment,
  addLoan,
  addOverdraft,
  addPersonalDebt,
  addRecurring,
  type ChequeOrNoteDraft,
  type InstallmentDraft,
  type OverdraftDraft,
  type RecurringDraft,
} from './item-builders';
import type { Label } from './item-label';
import { applyEdit, asEdit, mergeRates } from './edit-merge';
import type { AppState } from './store';
import { testLoanDraft } from '../test-support/test-fixtures';

const D = '2026-03-05';
const row = (rate_monthly_bp: number, valid_from: string | null) => ({ rate_monthly_bp, valid_from });

describe('mergeRates', () => {
  it.each([
    ['no new rows: the old ones', [row(400, null)], [], [row(400, null)]],
    ['same last rate: unchanged', [row(400, null), row(425, '2026-02-01')], [row(425, null)], [row(400, null), row(425, '2026-02-01')]],
    ['no old rows: the new ones', [], [row(425, null)], [row(425, null)]],
    ['a change: a row from the edit day', [row(400, null)], [row(425, null)], [row(400, null), row(425, D)]],
    ['a second change that day replaces the first', [row(400, null), row(425, D)], [row(450, null)], [row(400, null), row(450, D)]],
  ])('%s', (_, oldRows, newRows, merged) => expect(mergeRates(oldRows, newRows, D)).toEqual(merged));
});

const overdraft: OverdraftDraft = {
  id: 'o1',
  banka: { id: 'akbank', name: 'Akbank', chip: 'Akbank', color: '#DC0005' },
  name: 'KMH',
  limit: 1_000_000,
  used: 200_000,
  rate_bp: 400,
  charge_frequency: 'monthly',
  today: '2026-01-01',
};

function withHistory(): AppState {
  const s = addOverdraft(addPersonalDebt({ portfolio: { owners: [] }, labels: new Map() }, {
    id: 'p1',
    person: 'Ece',
    principal: 100_000,
    unit: 'TRY',
    rate_bp: null,
    vade: { kind: 'open' },
  }), overdraft);
  const [entry] = s.portfolio.overdrafts!;
  const account = {
    ...entry!.account,
    tax_profile: 'commercial' as const,
    balance_snapshots: [{ as_of: '2026-02-10', amount: 250_000, entered_by: 'bank' as const }],
    charges: [{ charge_date: '2026-01-31', computed_amount: 1000, charged_amount: 1100, capitalized: false, paid_from: null }],
  };
  const labels = new Map(s.labels).set('o1', { ...s.labels.get('o1')!, archived: true, gradient: 'var(--g)' });
  return {
    portfolio: { ...s.portfolio, overdrafts: [{ owner_id: 'firma', account, periods: [{ charge_date: '2026-01-31', period_start: null, days: 31 }] }] },
    labels,
  };
}

const editOverdraft = (changes: Partial<OverdraftDraft>, date = D) => (s: AppState) =>
  applyEdit(s, 'o1', (t) => addOverdraft(t, { ...overdraft, today: date, ...changes }), date);

describe('editing an overdraft account', () => {
  it('keeps its place, profile, history and the terms of past months', () => {
    const before = withHistory();
    const after = editOverdraft({ name: 'Ek hesap' })(before);
    const [debt, entry] = [after.portfolio.personal_debts, after.portfolio.overdrafts![0]!];
    expect(debt).toBe(before.portfolio.personal_debts);
    expect(entry.owner_id).toBe('firma');
    expect(entry.periods).toEqual(before.portfolio.overdrafts![0]!.periods);
    expect(entry.account.charges).toEqual(before.portfolio.overdrafts![0]!.account.charges);
    expect(entry.account.terms).toEqual([{ charge_frequency: 'monthly', charge_day: 31, anchor_month: null, valid_from: '2026-01-01' }]);
    expect(entry.account.tax_profile).toBe('commercial');
    expect(entry.account.rates).toEqual([row(400, null)]);
    expect(entry.account.balance_snapshots).toEqual([{ as_of: '2026-02-10', amount: 250_000, entered_by: 'bank' }]);
  });

  it('adds terms from the edit day when the frequency changes, once a day', () => {
    const once = editOverdraft({ charge_frequency: 'yearly' })(withHistory());
    const twice = editOverdraft({ charge_frequency: 'quarterly' })(once);
    expect(twice.portfolio.overdrafts![0]!.account.terms).toEqual([
      { charge_frequency: 'monthly', charge_day: 31, anchor_month: null, valid_from: '2026-01-01' },
      { charge_frequency: 'quarterly', charge_day: 31, anchor_month: 3, valid_from: D },
    ]);
  });

  it('records a changed balance as one snapshot of the day, in date order, and a changed rate from the day', () => {
    const s = editOverdraft({ used: 300_000, rate_bp: 450 })(editOverdraft({ used: 280_000 }, '2026-02-01')(withHistory()));
    const account = editOverdraft({ used: 310_000, rate_bp: 450 })(s).portfolio.overdrafts![0]!.account;
    expect(account.balance_snapshots).toEqual([
      { as_of: '2026-02-01', amount: 280_000, entered_by: 'user' },
      { as_of: '2026-02-10', amount: 250_000, entered_by: 'bank' },
      { as_of: D, amount: 310_000, entered_by: 'user' },
    ]);
    expect(account.rates).toEqual([row(400, null), row(450, D)]);
  });

  it('lays the new label over the old one: marks kept, removed bank fields gone', () => {
    const label = editOverdraft({ banka: null, limit: 900_000 })(withHistory()).labels.get('o1');
    expect(label).toEqual({ name: 'KMH', kmh_limit: 900_000, archived: true, gradient: 'var(--g)', updated_at: D });
  });
});

const loan = testLoanDraft;

describe('editing other items', () => {
  it('a loan keeps later rate changes, snapshots, paid count and the terms its form lacks; the first rate follows the form', () => {
    const s = addLoan({ portfolio: {}, labels: new Map() }, loan);
    const stored = {
      ...s.portfolio.loans![0]!,
      frequency: 'quarterly' as const,
      tax_profile: 'commercial' as const,
      early_close_fee_bp: 200,
      rates: [...s.portfolio.loans![0]!.rates, { rate_monthly_bp: 300, valid_from: '2026-06-01', installment_amount: 110_000 }],
      balance_snapshots: [{ as_of: '2026-05-01', amount: 700_000, entered_by: 'bank' as const }],
      paid_count: 3,
    };
    const edited = applyEdit({ ...s, portfolio: { loans: [stored] } }, 'l1', (t) => addLoan(t, { ...loan, rate_bp: 240 }), D);
    expect(edited.portfolio.loans).toEqual([
      {
        ...stored,
        rates: [
          { rate_monthly_bp: 240, valid_from: '2026-01-10', installment_amount: null },
          { rate_monthly_bp: 300, valid_from: '2026-06-01', installment_amount: 110_000 },
        ],
      },
    ]);
  });

  it('an obligation keeps its billed count, a personal debt its payments', () => {
    const cheque = { id: 'c1', kind: 'note' as const, amount: 100, due: '2026-04-01', counterparty: 'A', banka: null, number: null };
    const debt = { id: 'p1', person: 'Ece', principal: 100_000, unit: 'TRY' as const, rate_bp: null, vade: { kind: 'open' as const } };
    const s = addPersonalDebt(addChequeOrNote({ portfolio: {}, labels: new Map() }, cheque), debt);
    const stored: AppState = {
      ...s,
      portfolio: {
        obligations: [{ ...s.portfolio.obligations![0]!, billed_count: 1 }],
        personal_debts: [{ ...s.portfolio.personal_debts![0]!, payments: [{ paid_on: '2026-02-01', amount: 5000 }] }],
      },
    };
    const edited = asEdit('p1', (t) => addPersonalDebt(t, { ...debt, principal: 90_000 }), D)(
      asEdit('c1', (t) => addChequeOrNote(t, { ...cheque, amount: 200 }), D)(stored),
    );
    expect(edited.portfolio.obligations![0]).toMatchObject({ amount: 200, billed_count: 1 });
    expect(edited.portfolio.personal_debts![0]).toMatchObject({ debt: { principal: 90_000 }, payments: [{ amount: 5000 }] });
  });

  it('an id that no longer exists adds the item; no id is a plain add', () => {
    const add = (t: AppState) => addLoan(t, loan);
    const empty: AppState = { portfolio: {}, labels: new Map() };
    expect(applyEdit(empty, 'l1', add, D)).toEqual(add(empty));
    expect(asEdit(null, add, D)).toBe(add);
  });

  it('an operation that appends nothing to the list leaves the state as it was', () => {
    const s = addLoan({ portfolio: {}, labels: new Map() }, loan);
    expect(applyEdit(s, 'l1', (t) => t, D)).toBe(s);
  });
});

describe('the edited label', () => {
  const cheque: ChequeOrNoteDraft = { id: 'c1', kind: 'cheque', amount: 100, due: '2026-04-01', counterparty: 'A', banka: null, number: '111' };
  const plan: InstallmentDraft = { id: 'i1', name: 'Mobilya', amount: 100, count: 3, first_date: '2026-04-01', source_id: 'bank' };
  const bill: RecurringDraft = {
    id: 'r1',
    name: 'Su',
    amount: 100,
    frequency: 'monthly',
    first_date: '2026-04-01',
    end_date: null,
    source_id: 'cash',
    category: 'Su',
    degisken: true,
  };
  const base = addRecurring(addInstallment(addChequeOrNote(addLoan({ portfolio: {}, labels: new Map() }, loan), cheque), plan), bill);
  const akbank = { id: 'akbank', name: 'Akbank', chip: 'Akbank', color: '#DC0005' };

  it.each<[string, string, Label, (t: AppState) => AppState, Label]>([
    [
      'an installment keeps a category its form does not show',
      'i1',
      { name: 'Mobilya', category: 'Alışveriş' },
      (t) => addInstallment(t, { ...plan, name: 'Koltuk' }),
      { name: 'Koltuk', category: 'Alışveriş' },
    ],
    [
      'a loan loses a bank the user removed, keeps its archive mark',
      'l1',
      { name: 'Kredi', bank_id: 'akbank', bank: 'Akbank', color: '#DC0005', archived: true },
      (t) => addLoan(t, loan),
      { name: 'Kredi', archived: true },
    ],
    [
      'a cheque takes a new bank and number',
      'c1',
      { name: 'A', number: '111' },
      (t) => addChequeOrNote(t, { ...cheque, banka: akbank, number: '222' }),
      { name: 'A', bank_id: 'akbank', bank: 'Akbank', color: '#DC0005', number: '222' },
    ],
    [
      'a cheque loses a number the user cleared',
      'c1',
      { name: 'A', number: '111' },
      (t) => addChequeOrNote(t, { ...cheque, number: null }),
      { name: 'A' },
    ],
    [
      'a bill loses a removed category, keeps its card colour',
      'r1',
      { name: 'Su', category: 'Su', degisken: true, gradient: 'var(--g)' },
      (t) => addRecurring(t, { ...bill, category: null, degisken: false }),
      { name: 'Su', degisken: false, gradient: 'var(--g)' },
    ],
  ])('%s', (_, id, before, add, after) => {
    const s = { ...base, labels: new Map(base.labels).set(id, before) };
    expect(applyEdit(s, id, add, D).labels.get(id)).toEqual({ ...after, updated_at: D });
  });
});
