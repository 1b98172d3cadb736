// A file the user chose in the import sheet, read by its name's ending: the
// older edition's JSON export, a spreadsheet saved as CSV (any other ending),
// or an Excel workbook, which is not read but answered with how to save it
// as CSV. Files over 5 MB are refused before a byte is read; a sheet wider or
// with a longer cell than any list of payables needs is refused once split,
// before a cell is matched or read, so such a file cannot freeze the page.

import { decodeImportFile } from './decode-file';
import { isLegacyExport, type LegacyExport } from './legacy-export';
import { parseNumberedCsv, type NumberedRows } from './parse-csv';
import type { ImportSheet } from './types';

export const IMPORT_FILE_LIMIT = 5 * 1024 * 1024;
/** The widest sheet read: the template has 16 columns. */
export const IMPORT_COLUMN_LIMIT = 100;
/** The longest cell read, in characters. */
export const IMPORT_CELL_LIMIT = 1000;

export const FILE_TEXTS = {
  excel: "Excel dosyasını Excel'de 'Farklı kaydet → CSV (noktalı virgülle ayrılmış)' ile kaydedip onu seç.",
  tooLarge: 'Dosya çok büyük; en çok 5 MB okunur.',
  unreadable: 'Dosya okunamadı.',
  notJson: 'JSON dosyası okunamadı.',
  notLegacy: 'Bu dosya eski uygulamanın (Quindle sürümü) verisi değil.',
  noRows: 'Dosyada veri satırı bulunamadı.',
  tooManyColumns: `Dosyada çok fazla sütun var; en çok ${IMPORT_COLUMN_LIMIT} sütun okunur.`,
} as const;

export const cellTooLongText = (row: number): string =>
  `Çok uzun bir hücre var (satır ${row}); bir hücrede en çok 1.000 karakter okunur.`;

export type ChosenFile =
  | { tur: 'eski'; export: LegacyExport }
  | { tur: 'tablo'; sheet: ImportSheet; lines: readonly number[] }
  | { tur: 'hata'; metin: string };

export interface FileLike {
  name: string;
  size: number;
  arrayBuffer(): Promise<ArrayBuffer>;
}

function readJson(bytes: ArrayBuffer): ChosenFile {
  let value: unknown;
  try {
    // Strict UTF-8; a leading byte-order mark is dropped.
    value = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  } catch {
    return { tur: 'hata', metin: FILE_TEXTS.notJson };
  }
  if (value === null) return { tur: 'hata', metin: FILE_TEXTS.notJson };
  return isLegacyExport(value) ? { tur: 'eski', export: value } : { tur: 'hata', metin: FILE_TEXTS.notLegacy };
}

export async function readImportFile(file: FileLike): Promise<ChosenFile> {
  const name = file.name.toLowerCase();
  if (name.endsWith('.xls') || name.endsWith('.xlsx')) return { tur: 'hata', metin: FILE_TEXTS.excel };
  if (file.size > IMPORT_FILE_LIMIT) return { tur: 'hata', metin: FILE_TEXTS.tooLarge };
  let bytes: ArrayBuffer;
  try {
    bytes = await file.arrayBuffer();
  } catch {
    return { tur: 'hata', metin: FILE_TEXTS.unreadable };
  }
  if (name.endsWith('.json')) return readJson(bytes);
  const read = parseNumberedCsv(decodeImportFile(bytes));
  if (read.rows.length < 2) return { tur: 'hata', metin: FILE_TEXTS.noRows };
  return fitSheet(read);
}

// Blank fields past the last column read are dropped (a spreadsheet saves a
// row with as many separators as its widest row has); a row with text beyond
// it, or a cell longer than the limit, refuses the file.
function fitSheet({ rows, lines }: NumberedRows): ChosenFile {
  for (let r = 0; r < rows.length; r++) {
    const row = rows[r]!;
    if (row.length > IMPORT_COLUMN_LIMIT) {
      if (row.slice(IMPORT_COLUMN_LIMIT).some((field) => field.trim() !== '')) {
        return { tur: 'hata', metin: FILE_TEXTS.tooManyColumns };
      }
      row.length = IMPORT_COLUMN_LIMIT;
    }
    if (row.some((field) => field.length > IMPORT_CELL_LIMIT)) return { tur: 'hata', metin: cellTooLongText(lines[r]!) };
  }
  return { tur: 'tablo', sheet: rows, lines };
}
