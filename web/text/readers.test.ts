import { describe, expect, it } from 'vitest';
import { foldTurkishWords, MoneyError } from '../engine';
import { parseDateText } from './date-text';
import { decimalToMinor, parseDecimalText, unitDecimals } from './decimal-text';
import { parseMoneyCell, parseRateCell } from './money-cell';

describe('foldTurkishWords', () => {
  it.each([
    ['Son Ödeme Tarihi', 'son odeme tarihi'],
    ['İlk taksit (tarih)', 'ilk taksit tarih'],
    ['İSKİ', 'iski'],
    ['  ŞUBAT–Ağustos ', 'subat agustos'],
    ['Kâr payı', 'kar payi'],
  ])('%s', (text, folded) => expect(foldTurkishWords(text)).toBe(folded));
});

describe('parseDecimalText', () => {
  it.each([
    ['1.250,50', false, '1250', '50'],
    ['1,250.50', false, '1250', '50'],
    ['1.250', false, '1250', ''],
    ['1,250', false, '1250', ''],
    ['1,25', false, '1', '25'],
    ['12,5', false, '12', '5'],
    ['0,250', false, '0', '250'],
    ['1.234.567', false, '1234567', ''],
    ['1 250,5', false, '1250', '5'],
    ['1\u00a0250\u202f000', false, '1250000', ''],
    ["1'250.75", false, '1250', '75'],
    ['(1.250)', true, '1250', ''],
    ['(-5)', true, '5', ''],
    ['-0,005', true, '0', '005'],
    ['+7', false, '7', ''],
    ['007', false, '7', ''],
    ['1234,5678', false, '1234', '5678'],
  ])('%s', (text, neg, int, frac) => expect(parseDecimalText(text)).toEqual({ neg, int, frac }));

  it.each(['', '1.23.4', '1,2.3,4', '12.34.567', '0.250.000', '.5', '5,', '1e1', '0x1F', 'abc', '--5', '1.250,50,1'])(
    '%j is unreadable',
    (text) => expect(parseDecimalText(text)).toBeNull(),
  );
});

describe('decimalToMinor', () => {
  it.each([
    ['1.234,565', 2, 123457],
    ['12,3449', 2, 1234],
    ['-0,005', 2, -1],
    ['-0,004', 2, 0],
    ['12,345', 2, 1234500],
    ['12,5', 3, 12500],
    ['1', 2, 100],
  ])('%s at scale %i', (text, scale, minor) => expect(decimalToMinor(parseDecimalText(text)!, scale)).toBe(minor));

  it('fails beyond the safe integer range', () => {
    expect(decimalToMinor({ neg: false, int: '90071992547409', frac: '91' }, 2)).toBe(Number.MAX_SAFE_INTEGER);
    expect(() => decimalToMinor({ neg: true, int: '90071992547409', frac: '92' }, 2)).toThrow(MoneyError);
  });

  it('gives gram gold three decimals', () => {
    expect([unitDecimals('XAU_G'), unitDecimals('TRY'), unitDecimals('USD')]).toEqual([3, 2, 2]);
  });
});

describe('parseMoneyCell', () => {
  it.each([
    ['12.450 TL', '12450', '', 'TRY'],
    ['₺12.450', '12450', '', 'TRY'],
    ['12.450 ytl', '12450', '', 'TRY'],
    ['100 $', '100', '', 'USD'],
    ['5 dolar', '5', '', 'USD'],
    ['€3,5', '3', '5', 'EUR'],
    ['5 gr', '5', '', 'XAU_G'],
    ['12,5 gr', '12', '5', 'XAU_G'],
    ['2 Altın', '2', '', 'XAU_G'],
    ['1.250,50', '1250', '50', null],
    ['(1.250) TL', '1250', '', 'TRY'],
  ])('%s', (text, int, frac, unit) => {
    const cell = parseMoneyCell(text);
    expect(cell).toEqual({ kind: 'ok', dec: { neg: text.startsWith('('), int, frac }, unit });
  });

  it.each([
    ['', 'empty'],
    ['   ', 'empty'],
    [null, 'empty'],
    ['12.450TL', 'invalid'],
    ['10 TL 5 USD', 'invalid'],
    ['10 TL 5 $', 'invalid'],
    ['TL', 'invalid'],
    ['on iki', 'invalid'],
    ['4111 1111 1111 1111', 'card_like'],
    ['4111-1111-1111-1111', 'card_like'],
    ['1234567890123', 'card_like'],
    ['0001234567890,12', 'ok'],
    ['123456789012', 'ok'],
  ])('%j is %s', (text, kind) => expect(parseMoneyCell(text).kind).toBe(kind));
});

describe('parseRateCell', () => {
  it.each([
    ['3,29', 329],
    ['%3,29', 329],
    ['3.29 %', 329],
    ['4,255', 426],
    ['4.255', 426],
    ['%100', 10000],
    ['425', 42500],
    ['1.250,5', 125050],
  ])('%s gives %i basis points', (text, bp) => expect(parseRateCell(text)).toBe(bp));

  it.each(['-1', '%', '', 'yüzde', '1e1', '0x1F', '99999999999999999'])('%j gives null', (text) =>
    expect(parseRateCell(text)).toBeNull(),
  );
});

describe('parseDateText', () => {
  it.each([
    ['2026-12-15', '2026-12-15'],
    ['2026-1-5', '2026-01-05'],
    ['2026-12-15T10:00', '2026-12-15'],
    ['2026-12-15 10:00:00', '2026-12-15'],
    ['15.12.26', '2026-12-15'],
    ['15/12/2026', '2026-12-15'],
    ['5-1.2026', '2026-01-05'],
    ['15 Aralık 2026', '2026-12-15'],
    ['15.Aralık.2026', '2026-12-15'],
    ['15-aralik-2026', '2026-12-15'],
    ['1 ŞUBAT 2028', '2028-02-01'],
    ['29.02.2028', '2028-02-29'],
    ['01.01.2100', '2100-01-01'],
  ])('%s', (text, iso) => expect(parseDateText(text)).toBe(iso));

  it.each(['31.02.2026', '15.12.1999', '2101-01-01', '15.13.2026', '2026-12-15x', '15 Aralik 26', '15 december 2026', ''])(
    '%j is invalid',
    (text) => expect(parseDateText(text)).toBeNull(),
  );
});
