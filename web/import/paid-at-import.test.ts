import { describe, expect, it } from 'vitest';
import { trRules } from '../engine';
import { draftFromRow } from './drafts';
import { needsChoice, settledAtImport, underWayAtImport, type PaidReading, type Settled } from './paid-at-import';
import { readingTexts, underWayText } from './paid-at-import-text';
import { emptyRowValues } from './row-values';
import type { ImportKind, RowValues } from './types';

const TODAY = '2026-12-17';
const context = { today: TODAY, rules: trRules };

// ₺150.000 at 3,19 % a month in 36 installments of ₺8.095,27 from 20 December
// 2025: twelve fell due before today, and they leave ₺121.591,37 of the
// principal.
const loan: Partial<RowValues> = {
  bank: 'Akbank',
  name: 'İhtiyaç',
  principal: 15_000_000,
  rate_monthly_bp: 319,
  installment_amount: 809_527,
  count: 36,
  first_date: '2025-12-20',
};

function underWay(kind: ImportKind, values: Partial<RowValues>) {
  const draft = draftFromRow(kind, { ...emptyRowValues(), ...values }, { unit_id: 'kisisel', today: TODAY }).draft!;
  return underWayAtImport(draft, context);
}

type Readings = Partial<Record<PaidReading | 'none', Settled | null>>;

/** The row waits for the user to choose a reading. */
const CHOICE = Symbol('choice');

describe('an item under way at import', () => {
  it.each<[string, ImportKind, Partial<RowValues>, string | null | typeof CHOICE, Readings]>([
    ['a remaining debt that is the principal the dates leave', 'loan', { ...loan, amount: 12_159_137 }, '12 taksit ödenmiş sayılır (tarihler ve kalan borç uyuşuyor)', { none: { paid: 12, bankRemaining: null } }],
    ['a remaining debt within a hundredth of it', 'loan', { ...loan, amount: 12_200_000 }, '12 taksit ödenmiş sayılır (tarihler ve kalan borç uyuşuyor)', { none: { paid: 12, bankRemaining: null } }],
    ['no remaining debt: the dates', 'loan', loan, '12 taksit ödenmiş sayılır (ilk taksit tarihine göre)', { none: { paid: 12, bankRemaining: null } }],
    [
      'a remaining debt nothing can check (no rate): the bank keeps its word',
      'loan',
      { ...loan, rate_monthly_bp: null, amount: 12_500_000 },
      '12 taksit ödenmiş sayılır (ilk taksit tarihine göre); kalan borç ₺125.000,00 olarak girilir',
      { none: { paid: 12, bankRemaining: 12_500_000 } },
    ],
    [
      'a remaining debt two installments behind the dates',
      'loan',
      { ...loan, amount: 12_733_727 },
      CHOICE,
      { none: null, tarih: { paid: 12, bankRemaining: null }, kalan: { paid: 10, bankRemaining: 12_733_727 } },
    ],
    [
      'a remaining debt below the schedule (paid ahead): nothing not yet due is paid',
      'loan',
      { ...loan, amount: 10_000_000 },
      CHOICE,
      { none: null, tarih: { paid: 12, bankRemaining: null }, kalan: { paid: 12, bankRemaining: 10_000_000 } },
    ],
    ['a loan not started yet', 'loan', { ...loan, first_date: '2027-01-20' }, null, { none: { paid: 0, bankRemaining: null } }],
    [
      'a debt to a person in installments',
      'personal_debt',
      { counterparty: 'Ali', principal: 900_000, installment_amount: 300_000, count: 3, first_date: '2026-10-01' },
      '3 taksit ödenmiş sayılır (ilk taksit tarihine göre)',
      { none: { paid: 3, bankRemaining: null } },
    ],
  ])('%s', (_, kind, values, text, readings) => {
    const u = underWay(kind, values)!;
    expect(needsChoice(u)).toBe(text === CHOICE);
    if (text !== CHOICE) expect(underWayText(u)).toBe(text);
    for (const [reading, settled] of Object.entries(readings)) {
      expect(settledAtImport(u, reading === 'none' ? undefined : (reading as PaidReading))).toEqual(settled);
    }
  });

  it('offers both readings of a disagreeing row in figures', () => {
    expect(readingTexts(underWay('loan', { ...loan, amount: 12_733_727 })!)).toEqual({
      tarih: 'Tarihlere göre: 12 / 36 taksit ödenmiş, kalan borç ₺121.591,37 (yaklaşık)',
      kalan: 'Kalan borca göre: 10 / 36 taksit ödenmiş, kalan borç ₺127.337,27 · 2 taksit gecikmiş',
    });
  });

  it.each<[string, ImportKind, Partial<RowValues>]>([
    ['a debt on one date', 'personal_debt', { counterparty: 'Ali', principal: 900_000, first_date: '2026-09-01' }],
    ['a cheque', 'cheque', { name: 'Çek', principal: 900_000, first_date: '2026-09-01' }],
  ])('%s has no installments to count', (_, kind, values) => expect(underWay(kind, values)).toBeNull());
});
