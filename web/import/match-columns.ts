// Columns to import fields by their headers, and a column of full card
// numbers to the last-4 field whatever its header says.

import { foldTurkishWords } from '../engine';
import { readImportCell } from './card-numbers';
import { HEADER_SYNONYMS } from './header-synonyms';
import { IMPORT_FIELD_KEYS, type ColumnMapping, type ImportSheet } from './types';

// An exact header beats any partial one.
const EXACT_BONUS = 1000;
// Rows after the header searched for a column of card numbers.
const CARD_SCAN_ROWS = 20;
// A synonym word this long may stand for a longer header word ("limit" for
// "limiti"), by at most a few letters of suffix.
const PREFIX_MIN_LENGTH = 4;
const PREFIX_MAX_SUFFIX = 3;

interface Candidate {
  column: number;
  field: number;
  score: number;
}

export function matchColumns(headers: readonly string[], sheet: ImportSheet, headerRow: number): ColumnMapping {
  const candidates: Candidate[] = [];
  headers.forEach((header, column) => {
    const folded = foldTurkishWords(header);
    if (folded === '') return;
    IMPORT_FIELD_KEYS.forEach((key, field) => {
      const score = Math.max(0, ...HEADER_SYNONYMS[key].map((synonym) => synonymScore(synonym, folded)));
      if (score > 0) candidates.push({ column, field, score });
    });
  });
  candidates.sort((a, b) => b.score - a.score || a.column - b.column || a.field - b.field);

  const mapping: ColumnMapping = {};
  const taken = new Set<number>();
  for (const { column, field } of candidates) {
    const key = IMPORT_FIELD_KEYS[field]!;
    if (mapping[key] !== undefined || taken.has(column)) continue;
    mapping[key] = column;
    taken.add(column);
  }
  if (mapping.last4 === undefined) {
    const column = cardNumberColumn(sheet, headerRow, headers.length, taken);
    if (column !== null) mapping.last4 = column;
  }
  return mapping;
}

/**
 * 1000 plus the synonym's length for an exact header; the synonym's length
 * when its words match, in order, consecutive words of the header; else 0.
 */
export function synonymScore(synonym: string, foldedHeader: string): number {
  if (synonym === foldedHeader) return EXACT_BONUS + synonym.length;
  const want = synonym.split(' ');
  const have = foldedHeader.split(' ');
  for (let start = 0; start + want.length <= have.length; start += 1) {
    if (want.every((word, k) => wordMatches(word, have[start + k]!))) return synonym.length;
  }
  return 0;
}

function wordMatches(synonymWord: string, headerWord: string): boolean {
  if (synonymWord === headerWord) return true;
  return (
    synonymWord.length >= PREFIX_MIN_LENGTH &&
    headerWord.startsWith(synonymWord) &&
    headerWord.length - synonymWord.length <= PREFIX_MAX_SUFFIX
  );
}

/** The lowest free column in which a row soon after the header holds a Luhn-valid card number. */
function cardNumberColumn(sheet: ImportSheet, headerRow: number, headerLength: number, taken: ReadonlySet<number>): number | null {
  const rows = sheet.slice(headerRow + 1, headerRow + 1 + CARD_SCAN_ROWS);
  const width = Math.max(headerLength, ...rows.map((row) => row.length));
  for (let column = 0; column < width; column += 1) {
    if (taken.has(column)) continue;
    if (rows.some((row) => readImportCell(row[column]).hits.some((hit) => hit.luhn))) return column;
  }
  return null;
}
