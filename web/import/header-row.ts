// Which row of a sheet names the columns: title lines and blank-ish rows may
// stand above it.

import { cellText, readImportCell } from './card-numbers';
import type { ImportSheet } from './types';

const HEADER_SEARCH_ROWS = 10;
const LETTER = /\p{L}/u;

/**
 * Among the first rows, the one with the most cells holding a letter (the
 * earliest on a tie); null when none of them holds a letter.
 */
export function findHeaderRow(sheet: ImportSheet): number | null {
  let best: number | null = null;
  let bestCount = 0;
  sheet.slice(0, HEADER_SEARCH_ROWS).forEach((row, index) => {
    const count = row.filter((cell) => LETTER.test(cellText(cell))).length;
    if (count > bestCount) {
      best = index;
      bestCount = count;
    }
  });
  return best;
}

/** The header texts of a row, card numbers masked. */
export function headerTexts(sheet: ImportSheet, rowIndex: number): string[] {
  return (sheet[rowIndex] ?? []).map((cell) => readImportCell(cell).text);
}
