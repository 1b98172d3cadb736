import { describe, expect, it } from 'vitest';
import { findHeaderRow, headerTexts } from './header-row';
import { matchColumns } from './match-columns';
import { parseNumberedCsv } from './parse-csv';
import { incompleteReasonText, manualReasonText } from './row-reasons';
import { importRowKey, sortImportRows } from './sort-rows';
import type { ImportKind } from './types';

const TODAY = '2026-11-14';

/** The whole reading of a CSV text, as the import sheet drives it. */
function sortCsv(text: string, kind: ImportKind | null = null) {
  const { rows: sheet, lines } = parseNumberedCsv(text);
  const header_row = findHeaderRow(sheet) ?? 0;
  const mapping = matchColumns(headerTexts(sheet, header_row), sheet, header_row);
  return sortImportRows(sheet, mapping, { header_row, lines, kind, unit_id: 'kisisel', today: TODAY });
}

const rowsOf = (list: ReadonlyArray<{ row: number }>): number[] => list.map((entry) => entry.row);

describe('sortImportRows', () => {
  it('reads the template back: every sample row ready', () => {
    const sorted = sortCsv(
      [
        'Tür;Banka;Ad;Son 4 hane;Limit;Dönem borcu;Asgari ödeme;Kesim günü;Son ödeme günü;Kredi tutarı;Taksit tutarı;Taksit sayısı;İlk taksit tarihi;Faiz oranı;Kişi;Para birimi',
        'Kredi kartı;Garanti BBVA;ÖRNEK Bonus;1234;100.000;12.450;;11;21;;;;;;;',
        'Kredi;Ziraat Bankası;ÖRNEK İhtiyaç kredisi;;;;;;;150.000;8.500;24;15.12.2026;3,29;;',
        'Düzenli ödeme;;ÖRNEK Kira;;;15.000;;;5;;;;;;;',
        'Çek;Akbank;ÖRNEK Çek 0012;;;40.000;;;;;;;20.12.2026;;Yıldız Yapı Ltd.;',
        'Kişiye borç;;ÖRNEK Ayşe’ye borç;;;5.000;;;;;;;01.01.2027;;Ayşe;TL',
      ].join('\r\n'),
    );
    expect(sorted.ready.map((entry) => [entry.row, entry.draft.kind])).toEqual([
      [2, 'card'],
      [3, 'loan'],
      [4, 'recurring'],
      [5, 'cheque'],
      [6, 'personal_debt'],
    ]);
    expect(sorted.ready[0]!.draft).toMatchObject({ statement: { period_end: '2026-11-11', statement_amount: 1245000 } });
    expect(sorted.ready[2]!.draft).toMatchObject({ obligation: { installment_amount: 1500000, first_date: '2026-12-05' } });
  });

  it('numbers rows as the file shows them, blank lines counted and a quoted line break not', () => {
    const title = 'Kartlarım';
    const header = 'Tür;Banka;Ad;Kesim;Son ödeme;Taksit;Taksit sayısı;İlk taksit;Kişi;Tutar;Limit;Asgari;Faiz;Birim;Son 4;Anapara';
    const sorted = sortCsv(`${title}\n\n${header}\n;;;;\nKart;Akbank;"Axess\nGold";5;15\n\nKart;Akbank;Wings;5;15\nKart;Akbank;Wings;5;15\n`);
    expect(rowsOf(sorted.ready)).toEqual([5, 7]);
    expect(sorted.duplicates).toMatchObject([{ row: 8, duplicate_of: { row: 7 } }]);
  });

  it('counts no overdraft account or installment plan as ready, whatever its row holds', () => {
    const sorted = sortCsv(
      ['Tür;Banka;Ad;Tutar;Taksit;Taksit sayısı;İlk taksit', 'KMH;Akbank;Ek hesap;3.000', 'KMH;;Artı hesap', 'Taksitli;;Telefon;;1.500;6;01.12.2026', 'Kredi;;Araba;;2.000;12;01.12.2026'].join('\n'),
      'overdraft',
    );
    expect(sorted.manual.map((entry) => [entry.row, entry.kind, manualReasonText(entry.kind)])).toEqual([
      [2, 'overdraft', 'elle eklenmeli: KMH'],
      [3, 'overdraft', 'elle eklenmeli: KMH'],
      [4, 'installment', 'elle eklenmeli: karta bağlı olmayan taksit'],
    ]);
    expect(rowsOf(sorted.ready)).toEqual([5]);
    expect(sorted.incomplete).toEqual([]);
  });

  it.each([
    ['a negative balance', 'Kart;Akbank;Axess;-2.500;5;15', 'eksi tutar: Tutar / dönem borcu'],
    ['a card number beside the name', 'Kart;Akbank;Bonus 5555 5555 5555 4444;;5;', 'eksik: Son ödeme; tam kart numarası var: Ad'],
    ['a card number as the balance', 'Kart;Akbank;Axess;5555 5555 5555 4444;5;15', 'kart numarasına benziyor: Tutar / dönem borcu'],
    ['an unreadable due day, named for it only', 'Kart;Akbank;Axess;-1;5;+45', 'eksi tutar: Tutar / dönem borcu; geçersiz: Son ödeme'],
    ['a kind word that names no kind', 'Bilinmez;Akbank;Axess;;5;15', 'geçersiz: Tür'],
    ['no kind at all', ';Akbank;Axess;;5;15', 'eksik: Tür'],
    ['two units', 'Kart;Akbank;Axess;100 $;5;15;TL', 'birden çok para birimi: Para birimi'],
  ])('says why a row is not added: %s', (_, line, reason) => {
    const sorted = sortCsv(`Tür;Banka;Ad;Tutar;Kesim;Son ödeme;Birim\n${line}`);
    expect(sorted.incomplete.map(incompleteReasonText)).toEqual([reason]);
  });

  it.each([
    ['Toplam', 'total_row'],
    ['Genel toplam:', 'total_row'],
    ['TOTAL 12', 'total_row'],
  ])('a row beginning %j in any cell is a total row', (word) => {
    const sorted = sortCsv(`Tür;Banka;Ad;Kesim;Son ödeme\nKart;Akbank;${word};5;15\nKart;Akbank;;5;15`);
    expect(sorted.unreadable).toMatchObject([{ row: 2, reason: 'total_row' }]);
    expect(rowsOf(sorted.ready)).toEqual([3]);
  });

  it.each([
    ['"Toplamlar" is no total word', 'Kart;Akbank;Toplamlar;5;15', 'ready'],
    ['no bank, name, person or last four digits', 'Kart;;;5;15', 'no_identity'],
    ['a card in dollars', 'Kart;Akbank;Axess;5;15;100 $', 'unsupported_currency'],
    ['a personal debt in gram gold', 'Kişiye borç;;Ali;;;12,5 gr', 'ready'],
  ])('%s', (_, line, outcome) => {
    const sorted = sortCsv(`Tür;Banka;Ad;Kesim;Son ödeme;Tutar\n${line}`);
    if (outcome === 'ready') expect(rowsOf(sorted.ready)).toEqual([2]);
    else expect(sorted.unreadable).toMatchObject([{ row: 2, reason: outcome }]);
  });

  it('makes the later of two rows for one card a duplicate, even when the first is incomplete', () => {
    const sorted = sortCsv(
      [
        'Tür;Banka;Ad;Son 4;Kesim;Son ödeme;Asgari',
        'Kart;Garanti;Bonus;1111;5;15;100', // incomplete: a minimum without an amount
        'Kart;GARANTİ;BONUS;1111;5;15;',
        'Kart;Garanti;Bonus;2222;5;15;',
        'Kart;Garanti;Bonus;1111;;15;',
        'Kredi;Garanti;Bonus;1111;;;',
      ].join('\n'),
    );
    expect(sorted.incomplete.map((entry) => [entry.row, entry.duplicate])).toEqual([
      [2, false],
      [5, true],
      [6, false],
    ]);
    expect(sorted.duplicates.map((entry) => [entry.row, entry.duplicate_of.row])).toEqual([[3, 2]]);
    expect(rowsOf(sorted.ready)).toEqual([4]);
  });

  it('lists an incomplete row with what it lacks and the problems of its cells', () => {
    const sorted = sortCsv('Tür;Banka;Kesim;Son ödeme;Tutar\nKart;Akbank;5;+45;-3\nBilinmez;Akbank;5;15;3');
    expect(sorted.incomplete).toMatchObject([
      { row: 2, missing: ['due_value'], issues: [{ field: 'amount', code: 'negative' }, { field: 'due_value', code: 'invalid' }] },
      { row: 3, missing: ['kind'], issues: [{ field: 'kind', code: 'invalid' }] },
    ]);
  });

  it('gives the row issues and the refusals of the draft together', () => {
    const sorted = sortCsv('Tür;Kişi;Tutar;Taksit;Taksit sayısı;İlk taksit;Faiz\nKişiye borç;Ali;1.000;500;3;01.12.2026;150');
    expect(sorted.incomplete).toMatchObject([
      { row: 2, missing: [], issues: [{ field: 'interest_rate', code: 'invalid' }, { field: 'installment_amount', code: 'invalid' }] },
    ]);
  });

  it('fills in the chosen kind only where a row names none', () => {
    const sorted = sortCsv('Tür;Banka;Ad;Kesim;Son ödeme;Taksit;Taksit sayısı\nKredi;Akbank;Ev;;15;1.000;12\n;Akbank;Axess;5;15;;\nDiğer;Akbank;X;5;15;;', 'card');
    expect(sorted.ready.map((entry) => entry.draft.kind)).toEqual(['loan', 'card']);
    expect(sorted.incomplete).toMatchObject([{ row: 4, missing: ['kind'], issues: [{ field: 'kind', code: 'invalid' }] }]);
  });

  it('sorts a sheet without data rows into empty lists', () => {
    expect(sortCsv('Tür;Banka')).toEqual({ ready: [], incomplete: [], unreadable: [], duplicates: [], manual: [] });
  });

  it('lets no full card number into the values or the drafts', () => {
    const numbers = ['4111111111111111', '5555 5555 5555 4444', '4111-1111-1111-1112', '378282246310005'];
    const sorted = sortCsv(
      ['Tür;Banka;Ad;Kişi;Son 4;Tutar;Kesim;Son ödeme;Faiz', `Kart ${numbers[0]};Akbank ${numbers[1]};${numbers[2]} Axess;${numbers[3]};${numbers[1]};${numbers[0]};5;15;${numbers[3]}`].join('\n'),
    );
    const everything = JSON.stringify(sorted);
    for (const number of numbers) expect(everything).not.toContain(number.replace(/\D/g, '').slice(0, 8));
  });
});

describe('importRowKey', () => {
  it.each([
    [{ kind: 'card', bank: 'GARANTİ', name: 'Bonus', last4: '1111' }, 'card|garanti|bonus|1111'],
    [{ kind: 'card', bank: 'Garanti', name: null, last4: null }, 'card|garanti|garanti|'],
    [{ kind: 'personal_debt', bank: null, name: 'Ayşe', last4: null }, 'personal_debt||ayse|'],
  ] as const)('%j', (row, key) => expect(importRowKey(row)).toBe(key));
});
