// CSV import benchmark: a generated 5,000-row, 16-column file (about 700 KB,
// UTF-8 with a byte-order mark, every kind of row, some incomplete, repeated,
// total and masked rows among them) read the whole way: decoded, split, its
// header found and matched, every row read and sorted. Then the sorting alone
// again after the user maps a column elsewhere, as the import sheet does on
// every change of the mapping.
//
// Run from web/:   npm run bench
// or from the root: node bench/run-ts.mjs bench/import-bench.ts
//
// Last, the first 1,000 ready rows added to the benchmark portfolio twenty
// times over, as the sheet's "kaydı ekle" does in its one change of the
// state: the drafts applied, then the records of the new state compared with
// those of the old one (what the one records_write carries).
//
// Prints the median and the best of timed runs after a warm-up, in
// milliseconds; targets: whole reading ≤ 250 ms, re-sort ≤ 120 ms, adding
// 1,000 rows ≤ 150 ms.

import { trRules } from '../web/engine';
import { applyImportDrafts } from '../web/import/apply-drafts';
import { decodeImportFile } from '../web/import/decode-file';
import { findHeaderRow, headerTexts } from '../web/import/header-row';
import { matchColumns } from '../web/import/match-columns';
import { parseCsv } from '../web/import/parse-csv';
import { sortImportRows } from '../web/import/sort-rows';
import type { ColumnMapping, ImportOptions, ImportSheet } from '../web/import/types';
import { recordsFromState } from '../web/state/state-records';
import { canonicalRecords, diffRecords } from '../web/storage/record-diff';
import { benchState } from '../web/test-support/bench-portfolio';

const ROWS = 5000;
const HEADER = [
  'Tür', 'Banka', 'Ad', 'Son 4 hane', 'Limit', 'Dönem borcu', 'Asgari ödeme', 'Kesim günü', 'Son ödeme günü',
  'Kredi tutarı', 'Taksit tutarı', 'Taksit sayısı', 'İlk taksit tarihi', 'Faiz oranı', 'Kişi', 'Para birimi',
];
const BANKS = ['Türkiye İş Bankası', 'Garanti BBVA', 'Yapı ve Kredi Bankası', 'Ziraat Bankası', 'Akbank T.A.Ş.', 'QNB Finansbank'];
const PEOPLE = ['Ayşe Yılmaz', 'Mehmet Öztürk', 'Şükrü Işık', 'Gülşen Çelik', 'İsmail Ağaoğlu'];

function lira(k: number): number {
  return 1000 + ((k * 7919) % 240000);
}

function money(whole: number, k: number): string {
  return `${whole.toLocaleString('de-DE')},${String(k % 100).padStart(2, '0')}`;
}

function row(k: number): string[] {
  const bank = BANKS[k % BANKS.length]!;
  const person = PEOPLE[k % PEOPLE.length]!;
  const day = String(1 + (k % 28));
  const date = `${day.padStart(2, '0')}.${String(1 + (k % 12)).padStart(2, '0')}.2027`;
  const cells = new Array<string>(16).fill('');
  switch (k % 8) {
    case 0:
    case 1:
      Object.assign(cells, ['Kredi kartı', bank, `Bonus Platinum Ortak Kart, market ve akaryakıt harcamaları ${k}`, String(1000 + (k % 9000))]);
      cells[4] = money(lira(k) * 2, 0);
      cells[5] = money(lira(k), k);
      cells[6] = k % 16 === 0 ? '' : money(lira(k) >> 2, k);
      cells[7] = day;
      cells[8] = k % 3 === 0 ? `+${1 + (k % 20)}` : day;
      // Some banks' lists print the masked number.
      if (k % 10 === 1) cells[3] = `5555 55** **** ${String(1000 + (k % 9000))}`;
      break;
    case 2:
      Object.assign(cells, ['İhtiyaç kredisi', bank, `Konut kredisi, Kadıköy şubesi dosya numarası ${k}`]);
      cells[9] = money(lira(k) * 20, 0);
      cells[10] = money(lira(k), k);
      cells[11] = `${12 + (k % 36)} ay`;
      cells[12] = date;
      cells[13] = '%3,29';
      break;
    case 3:
      Object.assign(cells, ['Düzenli ödeme', '', `Ev kirası ve site aidatı, her ayın başında havale ${k}`]);
      cells[5] = money(lira(k), k);
      cells[8] = day;
      break;
    case 4:
      Object.assign(cells, ['Çek', bank, `Müşteri çeki, seri numarası ${k}`]);
      cells[5] = money(lira(k) * 5, 0);
      cells[12] = date;
      cells[14] = `${person} İnşaat Taahhüt Ticaret Ltd. Şti.`;
      break;
    case 5:
      Object.assign(cells, ['Kişiye borç', '', `Elden borç, düğün masrafları için ${k}`]);
      cells[5] = `${money(lira(k), k)} ${k % 20 === 5 ? 'gr' : 'TL'}`;
      cells[12] = k % 3 === 0 ? '' : date;
      cells[14] = person;
      break;
    case 6:
      // A card row without its statement day; one in five of them a total row.
      Object.assign(cells, [k % 10 === 6 ? 'Toplam' : 'Kredi kartı', bank, `Kesim günü yazılmamış kart ${k}`, '']);
      cells[5] = money(lira(k), k);
      break;
    default:
      // The card of seven rows above again: a repeated row.
      return row(k - 7);
  }
  cells[2] += ', ekstre e-postada';
  return cells;
}

function benchFile(): Uint8Array {
  const lines = [HEADER, ...Array.from({ length: ROWS }, (_, k) => row(k))].map((cells) => cells.join(';'));
  return new TextEncoder().encode(`\uFEFF${lines.join('\r\n')}\r\n`);
}

interface Read {
  sheet: ImportSheet;
  mapping: ColumnMapping;
  options: ImportOptions;
  counts: string;
}

function readFile(bytes: Uint8Array): Read {
  const sheet = parseCsv(decodeImportFile(bytes));
  const header_row = findHeaderRow(sheet) ?? 0;
  const mapping = matchColumns(headerTexts(sheet, header_row), sheet, header_row);
  const options: ImportOptions = { header_row, kind: null, unit_id: 'kisisel', today: '2026-11-14' };
  const sorted = sortImportRows(sheet, mapping, options);
  const counts = `${sorted.ready.length} ready, ${sorted.incomplete.length} incomplete, ${sorted.unreadable.length} unreadable, ${sorted.duplicates.length} repeated`;
  return { sheet, mapping, options, counts };
}

function figures(run: () => unknown): { median: number; best: number } {
  for (let k = 0; k < 5; k++) run();
  const times: number[] = [];
  for (let k = 0; k < 25; k++) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return { median: times[times.length >> 1]!, best: times[0]! };
}

const bytes = benchFile();
const read = readFile(bytes);
// The user moves "Asgari ödeme" off the minimum field and onto nothing.
const remapped: ColumnMapping = { ...read.mapping };
delete remapped.minimum;

const ADDED = 1000;
const drafts = sortImportRows(read.sheet, read.mapping, read.options).ready.slice(0, ADDED).map((r) => r.draft);
const portfolio = benchState(20);
const storedBefore = canonicalRecords(recordsFromState(portfolio));
let fresh = 0;
const newId = () => `00000000-0000-4000-8000-${String(++fresh).padStart(12, '0')}`;

const whole = figures(() => readFile(bytes));
const resort = figures(() => sortImportRows(read.sheet, remapped, read.options));
const apply = figures(() => applyImportDrafts(portfolio, drafts, 'kisisel', newId, { today: read.options.today, rules: trRules }));
const applyAndDiff = figures(() => {
  const { state } = applyImportDrafts(portfolio, drafts, 'kisisel', newId, { today: read.options.today, rules: trRules });
  return diffRecords(storedBefore, canonicalRecords(recordsFromState(state)));
});
const ms = (value: number): string => value.toFixed(1).padStart(6);

console.log('');
console.log(`CSV import: ${ROWS} rows × ${HEADER.length} columns, ${(bytes.length / 1024).toFixed(0)} KB (${read.counts})`);
console.log(`decode, split, match and sort  ${ms(whole.median)} ms  (best ${ms(whole.best)})  target ≤ 250`);
console.log(`re-sort after a mapping change ${ms(resort.median)} ms  (best ${ms(resort.best)})  target ≤ 120`);
console.log(`add ${drafts.length} ready rows to the 20× portfolio`);
console.log(`  applyImportDrafts            ${ms(apply.median)} ms  (best ${ms(apply.best)})  target ≤ 150`);
console.log(`  with the records to write    ${ms(applyAndDiff.median)} ms  (best ${ms(applyAndDiff.best)})`);
