import { describe, expect, it } from 'vitest';
import {
  cellTooLongText,
  FILE_TEXTS,
  IMPORT_CELL_LIMIT,
  IMPORT_COLUMN_LIMIT,
  IMPORT_FILE_LIMIT,
  readImportFile,
  type FileLike,
} from './read-import-file';

const encode = (text: string) => new TextEncoder().encode(text);

function file(name: string, bytes: Uint8Array | string): FileLike {
  const data = typeof bytes === 'string' ? encode(bytes) : bytes;
  return { name, size: data.length, arrayBuffer: async () => data.slice().buffer };
}

/** A file that must not be read. */
function unread(name: string, size: number): FileLike {
  return {
    name,
    size,
    arrayBuffer: () => {
      throw new Error('read');
    },
  };
}

const CSV = 'Tür;Banka;Ad;Kesim;Son ödeme\nKart;Akbank;Axess;5;15\n';

describe('readImportFile', () => {
  it.each([
    ['Kartlar.XLSX', unread('Kartlar.XLSX', 10), FILE_TEXTS.excel],
    ['an old workbook over the limit', unread('eski.xls', 50 * IMPORT_FILE_LIMIT), FILE_TEXTS.excel],
    ['a CSV of 6 MB', unread('büyük.csv', 6 * 1024 * 1024), FILE_TEXTS.tooLarge],
    ['a JSON of 6 MB', unread('yedek.json', 6 * 1024 * 1024), FILE_TEXTS.tooLarge],
    ['a header row only', file('boş.csv', 'Tür;Banka;Ad\r\n'), FILE_TEXTS.noRows],
    ['an empty file', file('boş.txt', ''), FILE_TEXTS.noRows],
    ['cards as an object', file('eski.json', '{"cards": {"a": 1}}'), FILE_TEXTS.notLegacy],
    ['a list', file('eski.json', '[{"cards": []}]'), FILE_TEXTS.notLegacy],
    ['the value null', file('eski.JSON', 'null'), FILE_TEXTS.notJson],
    ['text that is not JSON', file('eski.json', '{cards: []}'), FILE_TEXTS.notJson],
    ['JSON that is not UTF-8', file('eski.json', new Uint8Array([0x7b, 0x22, 0xfe, 0x22, 0x3a, 0x31, 0x7d])), FILE_TEXTS.notJson],
    ['a file that cannot be read', { name: 'a.csv', size: 3, arrayBuffer: () => Promise.reject(new Error('gone')) }, FILE_TEXTS.unreadable],
  ])('%s: the file error', async (_, chosen, text) => {
    expect(await readImportFile(chosen)).toEqual({ tur: 'hata', metin: text });
  });

  // Each under the 5 MB limit, and each once froze the page.
  const wide = (columns: number) => `${new Array<string>(columns).fill('S').join(';')}\nKart;Akbank\n`;
  it.each([
    ['a million columns', wide(1_000_000), FILE_TEXTS.tooManyColumns],
    ['one column too many', wide(IMPORT_COLUMN_LIMIT + 1), FILE_TEXTS.tooManyColumns],
    ['a cell of 4.5 MB', `Tür;Ad\nKart;${'x'.repeat(4_500_000)}\n`, cellTooLongText(2)],
    ['a cell one character too long', `Tür;Ad\nKart;Axess\nKart;${'x'.repeat(IMPORT_CELL_LIMIT + 1)}\n`, cellTooLongText(3)],
    ['a long cell below a blank line, named by its row in the file', `Tür;Ad\n\nKart;${'x'.repeat(IMPORT_CELL_LIMIT + 1)}\n`, cellTooLongText(3)],
  ])('%s: refused with why', async (_, text, error) => {
    expect(await readImportFile(file('büyük.csv', text))).toEqual({ tur: 'hata', metin: error });
  });

  it('reads a sheet at the limits, blank columns past them dropped', async () => {
    const cell = 'x'.repeat(IMPORT_CELL_LIMIT);
    const chosen = await readImportFile(file('sınır.csv', `${wide(IMPORT_COLUMN_LIMIT)}Kart;${cell}${';'.repeat(5000)}\n`));
    const sheet = chosen.tur === 'tablo' ? chosen.sheet : [];
    expect(sheet.map((row) => row.length)).toEqual([IMPORT_COLUMN_LIMIT, 2, IMPORT_COLUMN_LIMIT]);
    expect(sheet[2]![1]).toBe(cell);
  });

  it.each([['liste.csv'], ['liste.TXT'], ['liste'], ['liste.tsv']])('%s is read as CSV', async (name) => {
    expect(await readImportFile(file(name, CSV))).toMatchObject({
      tur: 'tablo',
      sheet: [['Tür', 'Banka', 'Ad', 'Kesim', 'Son ödeme'], ['Kart', 'Akbank', 'Axess', '5', '15']],
      lines: [1, 2],
    });
  });

  it('reads an older export through UTF-8, byte-order mark and all', async () => {
    const chosen = await readImportFile(file('quindle.json', `\uFEFF{"cards": [{"id": "k", "nickname": "Şık"}], "owners": []}`));
    expect(chosen).toEqual({ tur: 'eski', export: { cards: [{ id: 'k', nickname: 'Şık' }], owners: [] } });
  });
});
