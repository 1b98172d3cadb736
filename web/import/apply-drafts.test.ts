import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { trRules } from '../engine';
import { checkLoan, type LoanValues } from '../forms/items/loan-model';
import { pastScheduleOf } from '../forms/items/paid-installments-field';
import { addLoan, GRADIENT_CSS_LIST } from '../state/item-builders';
import { settlePaidInstallments } from '../state/paid-installments';
import { visibleState } from '../state/visible-state';
import { detailModel } from '../views/detail';
import { ownerIdOf } from '../state/profiles';
import type { AppState } from '../state/store';
import { applyImportDrafts } from './apply-drafts';
import { decodeImportFile } from './decode-file';
import { draftFromRow } from './drafts';
import { findHeaderRow, headerTexts } from './header-row';
import { matchColumns } from './match-columns';
import { parseCsv } from './parse-csv';
import { emptyRowValues } from './row-values';
import { importResultText } from './result-texts';
import { sortImportRows } from './sort-rows';
import type { PaidReading } from './paid-at-import';
import type { ImportDraft } from './types';
import { bankGradient } from '../state/label-gradients';

const TODAY = '2026-11-14';
const HEADER = 'Tür;Banka;Ad;Son 4 hane;Limit;Dönem borcu;Asgari ödeme;Kesim günü;Son ödeme günü;Kredi tutarı;Taksit tutarı;Taksit sayısı;İlk taksit tarihi;Faiz oranı;Kişi;Para birimi';

/** The drafts of the ready rows of a CSV body under the template's header. */
function readyDrafts(...rows: string[]): ImportDraft[] {
  const sheet = parseCsv([HEADER, ...rows].join('\n'));
  const header_row = findHeaderRow(sheet) ?? 0;
  const mapping = matchColumns(headerTexts(sheet, header_row), sheet, header_row);
  const sorted = sortImportRows(sheet, mapping, { header_row, kind: null, unit_id: 'is', today: TODAY });
  expect(sorted.incomplete).toEqual([]);
  return sorted.ready.map((r) => r.draft);
}

const withProfiles: AppState = {
  portfolio: {
    owners: [
      { id: 'kisisel', name: 'Kişisel', color: '#19b5a8' },
      { id: 'is', name: 'İş', color: '#4c7dff' },
    ],
  },
  labels: new Map(),
};

function counter(): () => string {
  let n = 0;
  return () => `id-${++n}`;
}

describe('applyImportDrafts', () => {
  it('adds each kind through its builder and gives every item the chosen profile', () => {
    const drafts = readyDrafts(
      'Kredi kartı;ING;;;50.000;;;3;13.11.2026;;;;;;;',
      'Kredi kartı;Yapı Kredi;World;;;8.000,50;400;28;+10;;;;;;;',
      'Kredi;;Araba;;;;;;;;2.000;12;01.12.2026;;;',
      'Senet;;;;;;;;;7.500;;;05.01.2027;;Usta Mobilya;',
      'Kişiye borç;;;;;;;;;9.000;3.000;3;01.12.2026;;Mehmet;',
      'Kişiye borç;;;;;2.000;;;;;;;;;Ali;',
    );
    const { state, eklenen, atlanan } = applyImportDrafts(withProfiles, drafts, 'is', counter(), { today: TODAY, rules: trRules });
    expect([eklenen, atlanan]).toEqual([6, 0]);
    const p = state.portfolio;

    const [ing, world] = p.cards!;
    // A due date instead of a due day: ten days after the statement; no amount, no statement.
    expect(ing!.account).toMatchObject({ limit: 5_000_000, statements: [], terms: [{ due_rule: 'offset_days', due_value: 10 }] });
    expect(state.labels.get(ing!.account.source_id)).toMatchObject({ name: 'ING', bank_id: 'ing' });
    expect(world!.account.statements).toEqual([
      {
        id: 'id-3',
        period_start: null,
        period_end: '2026-10-28',
        statement_amount: 800_050,
        minimum_amount: 40_000,
        due_date: null,
        entered_by: 'import',
      },
    ]);
    expect(state.labels.get('id-4')).toMatchObject({ name: 'Araba', bank_id: 'diger', bank: 'Banka' });
    expect(p.obligations).toMatchObject([{ kind: 'note', name: 'Usta Mobilya', amount: 750_000, first_date: '2027-01-05' }]);
    expect(p.personal_debts!.map((e) => e.debt)).toMatchObject([
      { counterparty: 'Mehmet', principal: 900_000, installment_amount: 300_000, count: 3, first_date: '2026-12-01' },
      { counterparty: 'Ali', principal: 200_000, open_ended: true },
    ]);
    const ids = ['id-1', 'id-2', 'id-4', 'id-5', 'id-6', 'id-7'];
    expect(ids.map((id) => ownerIdOf(p, id))).toEqual(ids.map(() => 'is'));
    // Each item's last change is the day it came in, not "unknown".
    expect(ids.map((id) => state.labels.get(id)?.updated_at)).toEqual(ids.map(() => TODAY));
  });

  it('leaves overdraft accounts and installment plans to the forms, should a draft of theirs reach it', () => {
    const values = { ...emptyRowValues(), bank: 'Akbank', name: 'Telefon', installment_amount: 150_000, count: 6, first_date: '2026-12-01' };
    const manual = (['overdraft', 'installment'] as const).map((kind) => draftFromRow(kind, values, { unit_id: 'kisisel', today: TODAY }).draft!);
    const applied = applyImportDrafts(withProfiles, [manual[0]!, ...readyDrafts('Düzenli ödeme;;Aidat;;;750;;;10;;;;;;;'), manual[1]!], 'kisisel', counter(), { today: TODAY, rules: trRules });
    expect([applied.eklenen, applied.atlanan]).toEqual([1, 2]);
    expect(applied.state.portfolio.overdrafts).toBeUndefined();
    expect(applied.state.portfolio.obligations).toMatchObject([{ kind: 'recurring', name: 'Aidat', source_id: 'bank' }]);
    expect(importResultText(applied)).toBe('1 kayıt eklendi, 2 kayıt (KMH ya da karta bağlı olmayan taksit) elle eklenmeli.');
  });

  it('walks the default card colours on from those the portfolio holds, as one card after another would', () => {
    const coloured: AppState = {
      ...withProfiles,
      labels: new Map([
        ['a', { name: 'A', gradient: GRADIENT_CSS_LIST[0] }],
        ['b', { name: 'B', gradient: GRADIENT_CSS_LIST[5] }],
        ['c', { name: 'C' }],
      ]),
    };
    const drafts = readyDrafts('Kart;Moda Kooperatifi;Bir;;;;;5;15;;;;;;;', 'Kart;Garanti;İki;;;;;5;15;;;;;;;', 'Kart;Kent Kart;Üç;;;;;5;15;;;;;;;');
    const { state } = applyImportDrafts(coloured, drafts, 'kisisel', counter(), { today: TODAY, rules: trRules });
    expect(['id-1', 'id-2', 'id-3'].map((id) => state.labels.get(id)!.gradient)).toEqual([
      GRADIENT_CSS_LIST[2],
      bankGradient('garanti'),
      GRADIENT_CSS_LIST[4],
    ]);
    expect([...state.labels.keys()]).toEqual(['a', 'b', 'c', 'id-1', 'id-2', 'id-3']);
  });

  describe('an item already under way', () => {
    // The loan of a bank's file, typed into the loan form on the same day.
    const DAY = '2026-12-17';
    const context = { today: DAY, rules: trRules };
    const typed: LoanValues = {
      bank: 'akbank',
      name: 'İhtiyaç Kredisi',
      amount: '8.095,27',
      first: '2025-12-20',
      count: '36',
      rate: '3,19',
      principal: '150.000,00',
      drawn: '',
    };

    function typedLoan(): AppState {
      const checked = checkLoan(typed);
      if (!checked.ok) throw new Error('the typed loan is refused');
      const added = addLoan(withProfiles, { ...checked.draft, id: 'elle' });
      // What the form's "Ödenmiş taksit" starts at, and saves when left alone.
      const paid = pastScheduleOf({ first: typed.first, count: typed.count }, DAY)!.dueBefore;
      return settlePaidInstallments(added, 'elle', paid, context, counter());
    }

    /** What the drawer says of a loan: installments paid, principal left, the next payment. */
    function loanFigures(state: AppState, id: string) {
      const m = detailModel(visibleState(state), id, context)!;
      const fact = (label: string) => m.info.find((row) => row.label === label)?.value;
      return { taksitler: fact('Taksitler'), kalan: fact('Kalan borç'), next: m.next && { due: m.next.due, overdue: m.next.overdue } };
    }

    function bankFile(choice: PaidReading | null) {
      const sheet = parseCsv(decodeImportFile(new Uint8Array(readFileSync(new URL('./fixtures/bank-loans.csv', import.meta.url)))));
      const header_row = findHeaderRow(sheet) ?? 0;
      const mapping = matchColumns(headerTexts(sheet, header_row), sheet, header_row);
      const sorted = sortImportRows(sheet, mapping, { header_row, kind: 'loan', unit_id: 'kisisel', today: DAY });
      expect(sorted.incomplete).toEqual([]);
      const drafts = sorted.ready.map((r) => r.draft);
      const choices = new Map(choice === null ? [] : [[drafts[1]!, choice] as const]);
      return applyImportDrafts(withProfiles, drafts, 'kisisel', counter(), context, choices).state;
    }

    it("reads the remaining debt of a bank's file as the principal left, as the loan form and the drawer do", () => {
      const state = bankFile(null);
      const [agreeing] = state.portfolio.loans!;
      expect(loanFigures(state, agreeing!.id)).toEqual(loanFigures(typedLoan(), 'elle'));
      expect(loanFigures(state, agreeing!.id)).toEqual({
        taksitler: '12 / 36 ödendi',
        kalan: '₺121.591,37 (yaklaşık)',
        next: { due: '2026-12-21', overdue: false },
      });
    });

    it.each<[string, PaidReading | null, ReturnType<typeof loanFigures>]>([
      ['the dates chosen: as typed', 'tarih', { taksitler: '12 / 36 ödendi', kalan: '₺121.591,37 (yaklaşık)', next: { due: '2026-12-21', overdue: false } }],
      ['nothing chosen: the dates', null, { taksitler: '12 / 36 ödendi', kalan: '₺121.591,37 (yaklaşık)', next: { due: '2026-12-21', overdue: false } }],
      ["the remaining debt chosen: two installments late, the bank's figure", 'kalan', { taksitler: '10 / 36 ödendi', kalan: '₺127.337,27', next: { due: '2026-10-20', overdue: true } }],
    ])('a row whose dates and remaining debt disagree, %s', (_, choice, figures) => {
      const state = bankFile(choice);
      expect(loanFigures(state, state.portfolio.loans![1]!.id)).toEqual(figures);
    });

    it('pays only what fell due, on its due date, never on the day of the import', () => {
      for (const choice of ['tarih', 'kalan'] as const) {
        expect(bankFile(choice).portfolio.payments!.filter((p) => p.paid_on >= DAY)).toEqual([]);
      }
      const debt = readyDrafts('Kişiye borç;;;;;;;;;9.000;3.000;3;01.09.2026;;Mehmet;');
      const { state } = applyImportDrafts(withProfiles, debt, 'kisisel', counter(), { today: TODAY, rules: trRules });
      expect(state.portfolio.personal_debts![0]!.payments.map((p) => [p.item_number, p.amount, p.paid_on])).toEqual([
        [1, 300_000, '2026-09-01'],
        [2, 300_000, '2026-10-01'],
        [3, 300_000, '2026-11-01'],
      ]);
    });
  });

  it('adds nothing and keeps the state for no drafts', () => {
    const applied = applyImportDrafts(withProfiles, [], 'kisisel', counter(), { today: TODAY, rules: trRules });
    expect(applied.state).toBe(withProfiles);
    expect(importResultText(applied)).toBe('0 kayıt eklendi.');
  });
});
