import { describe, expect, it } from 'vitest';
import { parseCsv, parseNumberedCsv } from './parse-csv';

describe('parseCsv: the separator', () => {
  it.each([
    ['the most pieces on the first line', 'Tür;Banka;Ad, soyad\nKart;Garanti;Bonus', [['Tür', 'Banka', 'Ad, soyad'], ['Kart', 'Garanti', 'Bonus']]],
    ['a tie goes to ";"', 'a;b,c', [['a', 'b,c']]],
    ['a tie of TAB and "," goes to TAB', 'a\tb,c', [['a', 'b,c']]],
    ['none of the three: one column', 'Kartlar\nKart', [['Kartlar'], ['Kart']]],
    ['quotes are not looked at when counting', '"a;b;c",d', [['a;b;c,d']]],
    // Split at the CR, no line would give ";" three pieces and "," would win.
    ['a lone CR does not end a counted line', 'x;y\rz;w\n,,', [['x', 'y'], ['z', 'w'], [',,']]],
    // A title line must not decide how the table below it splits.
    ['a title line above a comma file', 'Kartlarım\nTür,Banka,Ad\nKart,Garanti,Bonus', [['Kartlarım'], ['Tür', 'Banka', 'Ad'], ['Kart', 'Garanti', 'Bonus']]],
    ['a comma in a title line above a semicolon file', 'Borçlar, 2026\nTür;Banka;Ad\nKart;Garanti;Bonus', [['Borçlar, 2026'], ['Tür', 'Banka', 'Ad'], ['Kart', 'Garanti', 'Bonus']]],
    ['a blank line above a comma file', '\r\n  \r\nTür,Banka\nKart,Garanti', [['Tür', 'Banka'], ['Kart', 'Garanti']]],
  ])('%s', (_, text, rows) => expect(parseCsv(text)).toEqual(rows));
});

describe('parseCsv: fields and rows', () => {
  it.each([
    ['a quoted separator and line break stay in one field', 'a;"b;c\r\nd";e', [['a', 'b;c\r\nd', 'e']]],
    ['two quotes inside quotes give one', 'a;"say ""hi""";b', [['a', 'say "hi"', 'b']]],
    ['a quote opens a quoted stretch mid-field', 'ab"c;d"e;f', [['abc;de', 'f']]],
    ['blank and separator-only lines make no row', 'a;b\n\n ; ;\n;;\nc;d\n', [['a', 'b'], ['c', 'd']]],
    ['LF, CR LF and a lone CR each end a row', 'a;b\nc;d\r\ne;f\rg;h', [['a', 'b'], ['c', 'd'], ['e', 'f'], ['g', 'h']]],
    ['fields are not trimmed; a short row stays short', ' a ;b\nc', [[' a ', 'b'], ['c']]],
    ['a leading byte-order mark is dropped', '\uFEFFTür;Ad', [['Tür', 'Ad']]],
    ['an empty text has no rows', '', []],
  ])('%s', (_, text, rows) => expect(parseCsv(text)).toEqual(rows));
});

describe('parseNumberedCsv: the row of the file each row stands on', () => {
  it.each([
    ['one row a line', 'a;b\nc;d', [1, 2]],
    ['blank and separator-only lines take their numbers', '\r\nTür;Ad\r\n\r\n;;\r\nKart;Axess\r\n', [2, 5]],
    ['a line break inside quotes stays in its row', 'Ad;Not\n"Kira";"kat 3\r\ndaire 5"\n\nSu;x', [1, 2, 4]],
    ['a lone CR ends a row', 'a\rb\r\rc', [1, 2, 4]],
    ['a last row without a line break', 'a\n\nb', [1, 3]],
  ])('%s', (_, text, lines) => {
    const numbered = parseNumberedCsv(text);
    expect(numbered.lines).toEqual(lines);
    expect(numbered.rows).toEqual(parseCsv(text));
  });
});
