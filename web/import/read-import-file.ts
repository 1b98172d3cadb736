// A file the user chose in the import sheet, read by its name's ending: the
// older edition's JSON export, a spreadsheet saved as CSV (any other ending),
// or an Excel workbook, which is not read but answered with how to save it
// as CSV. Files over 5 MB are refused before a byte is read.

import { decodeImportFile } from './decode-file';
import { isLegacyExport, type LegacyExport } from './legacy-export';
import { parseCsv } from './parse-csv';
import type { ImportSheet } from './types';

export const IMPORT_FILE_LIMIT = 5 * 1024 * 1024;

export const FILE_TEXTS = {
  excel: "Excel dosyasını Excel'de 'Farklı kaydet → CSV (noktalı virgülle ayrılmış)' ile kaydedip onu seç.",
  tooLarge: 'Dosya çok büyük; en çok 5 MB okunur.',
  unreadable: 'Dosya okunamadı.',
  notJson: 'JSON dosyası okunamadı.',
  notLegacy: 'Bu dosya eski uygulamanın (Quindle sürümü) verisi değil.',
  noRows: 'Dosyada veri satırı bulunamadı.',
} as const;

export type ChosenFile =
  | { tur: 'eski'; export: LegacyExport }
  | { tur: 'tablo'; sheet: ImportSheet }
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
  const sheet = parseCsv(decodeImportFile(bytes));
  return sheet.length < 2 ? { tur: 'hata', metin: FILE_TEXTS.noRows } : { tur: 'tablo', sheet };
}
