import { describe, expect, it } from 'vitest';
import { draftFromRow } from './drafts';
import { paidAtImport, paidAtImportText } from './paid-at-import';
import { emptyRowValues } from './row-values';
import type { ImportKind, RowValues } from './types';

const TODAY = '2026-11-14';

// 24 installments of ₺7.200 from 15 January: ten fell due before today.
const loan: Partial<RowValues> = { name: 'Konut', installment_amount: 720_000, count: 24, first_date: '2026-01-15' };

function draft(kind: ImportKind, values: Partial<RowValues>) {
  return draftFromRow(kind, { ...emptyRowValues(), ...values }, { unit_id: 'kisisel', today: TODAY }).draft!;
}

describe('paidAtImport', () => {
  it.each<[string, ImportKind, Partial<RowValues>, ReturnType<typeof paidAtImport>]>([
    ['a remaining debt of twelve installments', 'loan', { ...loan, amount: 8_640_000 }, { paid: 12, from: 'kalan' }],
    ['a remaining debt a few kuruş over twelve installments', 'loan', { ...loan, amount: 8_640_050 }, { paid: 12, from: 'kalan' }],
    ['a remaining debt of eleven and a half installments', 'loan', { ...loan, amount: 8_280_000 }, { paid: 12, from: 'kalan' }],
    ['a remaining debt beyond every installment', 'loan', { ...loan, amount: 20_000_000 }, { paid: 0, from: 'kalan' }],
    ['nothing left', 'loan', { ...loan, amount: 0 }, { paid: 24, from: 'kalan' }],
    ['no remaining debt: the dates', 'loan', loan, { paid: 10, from: 'tarih' }],
    ['a debt to a person in installments', 'personal_debt', { counterparty: 'Ali', principal: 900_000, installment_amount: 300_000, count: 3, first_date: '2026-09-01' }, { paid: 3, from: 'tarih' }],
    ['a loan not yet started', 'loan', { ...loan, amount: 8_640_000, first_date: '2026-12-15' }, null],
    ['a debt on one date', 'personal_debt', { counterparty: 'Ali', principal: 900_000, first_date: '2026-09-01' }, null],
    ['a cheque', 'cheque', { name: 'Çek', principal: 900_000, first_date: '2026-09-01' }, null],
  ])('%s', (_, kind, values, paid) => expect(paidAtImport(draft(kind, values), TODAY)).toEqual(paid));

  it('says what it assumed', () => {
    expect([paidAtImportText({ paid: 12, from: 'kalan' }), paidAtImportText({ paid: 10, from: 'tarih' })]).toEqual([
      '12 taksit ödenmiş sayılır (kalan borca göre)',
      '10 taksit ödenmiş sayılır (ilk taksit tarihine göre)',
    ]);
  });
});
