// Typed texts → the stored entry and label, through each form's check and
// its builder, as one submission makes them.

import { describe, expect, it } from 'vitest';
import { defaultRules } from '../../engine';
import type { Label } from '../../state/item-label';
import { addChequeOrNote, addInstallment, addLoan, addOverdraft, addPersonalDebt, addRecurring } from '../../state/item-builders';
import type { AppState } from '../../state/store';
import { REQUIRED_MESSAGE } from '../fields/field-result';
import { CHEQUE_START, checkCheque } from './cheque-note-model';
import { checkInstallment, INSTALLMENT_START } from './installment-model';
import type { Checked } from './item-form';
import { checkLoan, LOAN_START } from './loan-model';
import { checkOverdraft, OVERDRAFT_START } from './overdraft-model';
import { checkPersonalDebt, DEBT_START, INSTALLMENTS_EXCEED } from './personal-debt-model';
import { checkRecurring, RECURRING_START } from './recurring-model';

const EMPTY: AppState = { portfolio: {}, labels: new Map() };
const CONTEXT = { today: '2026-11-14', rules: defaultRules };

/** The one entry and label a submission stores, or its messages. */
function stored<D>(checked: Checked<D>, build: (s: AppState, d: D & { id: string }) => AppState): unknown {
  if (!checked.ok) return { errors: checked.errors };
  const state = build(EMPTY, { ...checked.draft, id: 'x' });
  const lists = Object.values(state.portfolio) as unknown[][];
  return { entry: lists.flat()[0], label: state.labels.get('x') as Label };
}

const obligation = (fields: object) => ({ id: 'x', frequency: 'monthly', end_date: null, billed_count: null, ...fields });

describe('cheque and note form', () => {
  it.each([
    [
      'a note with its number and bank',
      { kind: 'note', amount: '1.250,50', due: '2026-12-01', party: '  Ali Veli ', number: ' A-12 ', bank: 'akbank' },
      {
        entry: obligation({ kind: 'note', name: 'Ali Veli', source_id: null, amount: 125050, first_date: '2026-12-01', count: 1 }),
        label: { name: 'Ali Veli', bank_id: 'akbank', bank: 'Akbank', color: '#DC0005', number: 'A-12' },
      },
    ],
    [
      'a cheque without the optional fields',
      { amount: '300', due: '2026-12-01', party: 'Tedarikçi' },
      {
        entry: obligation({ kind: 'cheque', name: 'Tedarikçi', source_id: null, amount: 30000, first_date: '2026-12-01', count: 1 }),
        label: { name: 'Tedarikçi' },
      },
    ],
    ['nothing filled', {}, { errors: { amount: REQUIRED_MESSAGE, due: REQUIRED_MESSAGE, party: REQUIRED_MESSAGE } }],
  ])('%s', (_name, typed, expected) => {
    expect(stored(checkCheque({ ...CHEQUE_START, ...typed }), addChequeOrNote)).toEqual(expected);
  });
});

describe('recurring payment form', () => {
  const base = { name: 'Kira', amount: '15.000', first: '2026-11-25' };
  it.each([
    [
      'a monthly payment from the bank',
      base,
      {
        entry: obligation({ kind: 'recurring', name: 'Kira', source_id: 'bank', amount: 1_500_000, first_date: '2026-11-25', count: null }),
        label: { name: 'Kira', degisken: false },
      },
    ],
    [
      'a variable quarterly bill paid by card, ending on its first date',
      { ...base, tur: 'Elektrik', degisken: '1', freq: 'quarterly', end: '2026-11-25', source: 'kart-1' },
      {
        entry: obligation({
          kind: 'recurring',
          name: 'Kira',
          source_id: 'kart-1',
          amount: 1_500_000,
          first_date: '2026-11-25',
          frequency: 'quarterly',
          count: null,
          end_date: '2026-11-25',
        }),
        label: { name: 'Kira', category: 'Elektrik', degisken: true },
      },
    ],
    ['an end a day before the first date', { ...base, end: '2026-11-24' }, { errors: { end: 'Bitiş ilk tarihten önce olamaz' } }],
    ['an unreadable first date leaves the end alone', { ...base, first: '31.02.2026', end: '2026-01-01' }, { errors: { first: 'Geçerli bir tarih seç' } }],
  ])('%s', (_name, typed, expected) => {
    expect(stored(checkRecurring({ ...RECURRING_START, ...typed }), addRecurring)).toEqual(expected);
  });
});

describe('personal debt form', () => {
  const debt = (fields: object) => ({ entry: { debt: { id: 'x', counterparty: 'Ayşe', ...fields }, payments: [] }, label: { name: 'Ayşe' } });
  it.each([
    [
      '1000 in three installments of 400 (the last is 200)',
      { person: 'Ayşe', amount: '1000', vade: 'installments', inst: '400', count: '3', first: '2026-12-01' },
      debt({ unit: 'TRY', principal: 100_000, open_ended: false, installment_amount: 40_000, count: 3, first_date: '2026-12-01', frequency: 'monthly' }),
    ],
    [
      '1000 in three installments of 500',
      { person: 'Ayşe', amount: '1000', vade: 'installments', inst: '500', count: '3', first: '2026-12-01' },
      { errors: { inst: INSTALLMENTS_EXCEED } },
    ],
    [
      'gram gold on one date, with a rate',
      { person: 'Ayşe', amount: '5,5', unit: 'XAU_G', date: '2027-01-10', rate: '2' },
      debt({ unit: 'XAU_G', principal: 5500, open_ended: false, installment_amount: 5500, count: 1, first_date: '2027-01-10', frequency: 'monthly', interest_rate_bp: 200 }),
    ],
    ['gram gold written in lira', { person: 'Ayşe', amount: '5 TL', unit: 'XAU_G', date: '2027-01-10' }, { errors: { amount: 'Birim bu alanla uyuşmuyor' } }],
    [
      'open-ended, whatever the hidden fields hold',
      { person: 'Ayşe', amount: '250 $', unit: 'USD', vade: 'open', date: 'dün', inst: 'x', count: '999' },
      debt({ unit: 'USD', principal: 25_000, open_ended: true }),
    ],
    [
      'installments: only their fields are read, in order',
      { vade: 'installments', date: 'dün', count: '241' },
      { errors: { person: REQUIRED_MESSAGE, amount: REQUIRED_MESSAGE, inst: REQUIRED_MESSAGE, count: '1 ile 240 arasında bir sayı yaz', first: REQUIRED_MESSAGE } },
    ],
  ])('%s', (_name, typed, expected) => {
    expect(stored(checkPersonalDebt({ ...DEBT_START, ...typed }, CONTEXT), addPersonalDebt)).toEqual(expected);
  });
});

describe('overdraft form', () => {
  it.each([
    [
      'nothing used and no interest, charged quarterly',
      { bank: 'garanti', limit: '20.000', used: '0', rate: '0', freq: 'quarterly' },
      {
        entry: {
          account: {
            source_id: 'x',
            tax_profile: 'individual',
            terms: [{ charge_frequency: 'quarterly', charge_day: 31, anchor_month: 3, valid_from: '2026-11-14' }],
            balance: 0,
            rates: [{ rate_monthly_bp: 0, valid_from: null }],
          },
        },
        label: { name: 'Garanti BBVA KMH', bank_id: 'garanti', bank: 'Garanti BBVA', color: '#00843D', kmh_limit: 2_000_000 },
      },
    ],
    ['an empty used amount', { bank: 'garanti', limit: '20.000', used: ' ', rate: '4,25' }, { errors: { used: 'Kullanmıyorsan 0 yaz' } }],
    // Copied from the bank's negative balance: the message gives the amount to type.
    ['a used amount with a minus', { bank: 'garanti', limit: '20.000', used: '-12.500', rate: '4,25' }, { errors: { used: 'Eksi işareti olmadan yaz: 12.500' } }],
    ['a used amount in parentheses', { bank: 'garanti', limit: '20.000', used: '(12.500)', rate: '4,25' }, { errors: { used: 'Eksi işareti olmadan yaz: 12.500' } }],
    ['nothing filled', {}, { errors: { bank: 'Bankanı seç', limit: REQUIRED_MESSAGE, used: 'Kullanmıyorsan 0 yaz', rate: REQUIRED_MESSAGE } }],
  ])('%s', (_name, typed, expected) => {
    expect(stored(checkOverdraft({ ...OVERDRAFT_START, ...typed }, CONTEXT.today), addOverdraft)).toEqual(expected);
  });
});

describe('loan form', () => {
  const typed = { bank: 'isbank', amount: '8.500', first: '2026-12-20', count: '24' };
  it.each([
    [
      'without the optional details',
      typed,
      {
        entry: {
          id: 'x',
          principal: null,
          installment_amount: 850_000,
          count: 24,
          first_date: '2026-12-20',
          frequency: 'monthly',
          drawn_on: null,
          tax_profile: 'individual',
          rates: [],
          balance_snapshots: [],
          early_close_fee_bp: null,
        },
        label: { name: 'İş Bankası kredisi', bank_id: 'isbank', bank: 'İş Bankası', color: '#013682' },
      },
    ],
    ['481 installments', { ...typed, count: '481' }, { errors: { count: '1 ile 480 arasında bir sayı yaz' } }],
    ['an unreadable drawn date', { ...typed, name: 'Konut', rate: '2,5', drawn: 'geçen yıl' }, { errors: { drawn: 'Geçerli bir tarih seç' } }],
  ])('%s', (_name, values, expected) => {
    expect(stored(checkLoan({ ...LOAN_START, ...values }), addLoan)).toEqual(expected);
  });

  it('starts the rate from the drawn date', () => {
    const result = stored(checkLoan({ ...LOAN_START, ...typed, rate: '2,5', principal: '150.000', drawn: '2026-11-20' }), addLoan);
    expect(result).toMatchObject({ entry: { principal: 15_000_000, drawn_on: '2026-11-20', rates: [{ rate_monthly_bp: 250, valid_from: '2026-11-20' }] } });
  });
});

describe('installment form', () => {
  it.each([
    [
      'a purchase on a card',
      { name: ' Buzdolabı ', amount: '2.500', count: '6', first: '2026-12-05', source: 'kart-1' },
      {
        entry: obligation({ kind: 'installment', name: 'Buzdolabı', source_id: 'kart-1', amount: 250_000, first_date: '2026-12-05', count: 6 }),
        label: { name: 'Buzdolabı' },
      },
    ],
    ['121 installments', { name: 'Buzdolabı', amount: '2.500', count: '121', first: '2026-12-05' }, { errors: { count: '1 ile 120 arasında bir sayı yaz' } }],
  ])('%s', (_name, typed, expected) => {
    expect(stored(checkInstallment({ ...INSTALLMENT_START, ...typed }), addInstallment)).toEqual(expected);
  });
});
