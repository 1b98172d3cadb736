import { describe, expect, it } from 'vitest';
import { luhnValid, maskCardNumbers, readImportCell } from './card-numbers';

describe('luhnValid', () => {
  it.each([
    ['4111111111111111', true],
    ['4111111111111112', false],
    ['378282246310005', true],
    ['4222222222222', true],
    ['79927398713', true],
    ['', false],
    ['4111 1111', false],
  ])('%j', (digits, valid) => expect(luhnValid(digits)).toBe(valid));
});

describe('maskCardNumbers', () => {
  const M = '••••';
  it.each([
    ['Bonus 4111 1111 1111 1111', `Bonus ${M} 1111`, [{ last4: '1111', luhn: true }], 'Bonus'],
    ['4111-1111-1111-1112', `${M} 1112`, [{ last4: '1112', luhn: false }], ''],
    ['4222222222222', `${M} 2222`, [{ last4: '2222', luhn: true }], ''],
    ['a 4111111111111111 b 378282246310005', `a ${M} 1111 b ${M} 0005`, [
      { last4: '1111', luhn: true },
      { last4: '0005', luhn: true },
    ], 'a b'],
    // Fewer than 13 digits: phone numbers, amounts, dates stay as written.
    ['0532 123 45 67', '0532 123 45 67', [], '0532 123 45 67'],
    ['15.11.2026', '15.11.2026', [], '15.11.2026'],
    // Four separators in a row end a run.
    ['4111 1111    1111 1111', '4111 1111    1111 1111', [], '4111 1111 1111 1111'],
    // A date and a card number with one blank between them: one run of 24 digits.
    ['15.11.2026 4111111111111111', `${M} ${M}`, [], ''],
    // A period of two dates is one 16-digit run (Luhn-valid here), but no card number.
    ['01.11.2026 - 21.11.2026', '01.11.2026 - 21.11.2026', [], '01.11.2026 - 21.11.2026'],
    ['Dönem 2026-11-01 2026-11-30', 'Dönem 2026-11-01 2026-11-30', [], 'Dönem 2026-11-01 2026-11-30'],
  ])('%j', (input, text, hits, rest) => expect(maskCardNumbers(input)).toEqual({ text, hits, rest }));

  it('reads a cell by its trimmed text', () => {
    expect(readImportCell('  4111111111111111 ')).toEqual({ text: '•••• 1111', hits: [{ last4: '1111', luhn: true }], rest: '' });
    expect(readImportCell(null)).toEqual({ text: '', hits: [], rest: '' });
  });
});
