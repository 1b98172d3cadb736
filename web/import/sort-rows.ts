// Every data row of a sheet sorted into ready, incomplete, unreadable,
// repeated and by-hand rows, each with its row number as the user sees it in
// the file. Ready means the import adds it: nothing else is counted ready.

import { foldTurkishWords } from '../engine';
import { cellText, readImportCell } from './card-numbers';
import { draftFromRow } from './drafts';
import { isManualKind } from './manual-kinds';
import { readRowValues } from './row-values';
import type { ColumnMapping, ImportKind, ImportOptions, ImportRow, ImportSheet, RowValues, SortedImport, UnreadableReason } from './types';

const TOTAL_WORDS = ['genel toplam', 'ara toplam', 'toplam', 'total', 'grand total', 'sum'];
// Every total word holds "toplam", "total" or "sum"; a cell without the
// letters that fold to one of them is passed over without folding it.
const TOTAL_LETTERS = /[tT][oOöÖ](?:[pP][lL][aAâÂ][mM]|[tT][aAâÂ][lL])|[sSşŞ][uUüÜ][mM]/;

function isTotalRow(cells: ImportRow): boolean {
  return cells.some((cell) => {
    if (cell === null || cell === undefined || !TOTAL_LETTERS.test(cell)) return false;
    const folded = foldTurkishWords(cellText(cell));
    return TOTAL_WORDS.some((word) => folded === word || folded.startsWith(`${word} `));
  });
}

function unreadableReason(cells: ImportRow, values: RowValues): UnreadableReason | null {
  if (isTotalRow(cells)) return 'total_row';
  if (values.bank === null && values.name === null && values.counterparty === null && values.last4 === null) return 'no_identity';
  if (values.unit !== 'TRY' && values.kind !== null && values.kind !== 'personal_debt') return 'unsupported_currency';
  return null;
}

/** The key that makes two rows the same item: kind, folded bank, folded name (else bank) and last four digits. */
export function importRowKey(row: { kind: ImportKind; bank: string | null; name: string | null; last4: string | null }): string {
  const bank = foldTurkishWords(row.bank ?? '');
  const name = foldTurkishWords(row.name ?? row.bank ?? '');
  return [row.kind, bank, name, row.last4 ?? ''].join('|');
}

export function sortImportRows(sheet: ImportSheet, mapping: ColumnMapping, options: ImportOptions): SortedImport {
  const sorted: SortedImport = { ready: [], incomplete: [], unreadable: [], duplicates: [], manual: [] };
  // Key to the row that first had it: the first row of a kind claims its key
  // whether it turns out ready or not.
  const claimed = new Map<string, number>();
  for (let index = options.header_row + 1; index < sheet.length; index += 1) {
    const cells = sheet[index]!;
    const row = options.lines?.[index] ?? index + 1;
    const reads = cells.map(readImportCell);
    const { values, issues } = readRowValues(cells, reads, mapping, options);

    const reason = unreadableReason(cells, values);
    if (reason !== null) {
      sorted.unreadable.push({ row, values, reason });
      continue;
    }

    const { kind } = values;
    // Whatever such a row holds or lacks, it goes to the forms, and a
    // second one with its key is no repeat of anything the import adds.
    if (kind !== null && isManualKind(kind)) {
      sorted.manual.push({ row, values, kind });
      continue;
    }
    const { draft, missing, issues: draftIssues } =
      kind === null ? { draft: null, missing: ['kind' as const], issues: [] } : draftFromRow(kind, values, options);
    let firstRow: number | undefined;
    if (kind !== null) {
      const key = importRowKey({ kind, bank: values.bank, name: values.name ?? values.counterparty, last4: values.last4 });
      firstRow = claimed.get(key);
      if (firstRow === undefined) claimed.set(key, row);
    }

    if (draft === null || issues.length > 0) {
      sorted.incomplete.push({ row, values, missing, issues: [...issues, ...draftIssues], duplicate: firstRow !== undefined });
    } else if (firstRow !== undefined) {
      sorted.duplicates.push({ row, values, draft, duplicate_of: { row: firstRow } });
    } else {
      sorted.ready.push({ row, values, draft });
    }
  }
  return sorted;
}
