import { describe, expect, it } from 'vitest';
import { findHeaderRow, headerTexts } from './header-row';

describe('findHeaderRow', () => {
  it.each([
    ['a title line above the header', [['Kartlarım'], ['Tür', 'Banka', 'Ad', 'Limit'], ['Kart', 'Garanti', 'Bonus', '10.000']], 1],
    ['the earliest row on a tie', [['Tür', 'Banka', '1'], ['Kart', 'Garanti', '2']], 0],
    ['letters of any script count', [['1', '2', '3'], ['Ωμέγα', 'Ясно', '3']], 1],
    ['digits and marks alone are no header', [['1', '2'], ['15.11.2026', '%3,5']], null],
    ['blank cells do not count', [['Kart', '', ' '], ['a', 'b', '1']], 1],
    [
      'only the first ten rows are looked at',
      [...Array.from({ length: 10 }, () => ['1', '2']), ['Tür', 'Banka']],
      null,
    ],
  ])('%s', (_, sheet, row) => expect(findHeaderRow(sheet)).toBe(row));
});

describe('headerTexts', () => {
  it('gives the masked text of each cell of the row', () => {
    expect(headerTexts([['x'], [' Kart ', '4111 1111 1111 1111', null]], 1)).toEqual(['Kart', '•••• 1111', '']);
  });
});
