import { describe, expect, it } from 'vitest';
import { parseAmountInput, parseRateInput, percentText } from './amount-input';

describe('parseAmountInput', () => {
  it.each([
    ['1.250,50 TL', { ok: true, value: 125050 }],
    ['₺ 1.250,505', { ok: true, value: 125051 }],
    ['0', { ok: true, value: 0 }],
    ['   ', { ok: 'empty' }],
    ['$10', { ok: false, message: 'Tutarı TL olarak gir' }],
    ['5 gr', { ok: false, message: 'Tutarı TL olarak gir' }],
    ['-5', { ok: false, message: 'Tutar eksi olamaz' }],
    ['(5)', { ok: false, message: 'Tutar eksi olamaz' }],
    ['1234567890123', { ok: false, message: 'Tutar okunamadı' }],
    ['beş lira', { ok: false, message: 'Tutar okunamadı' }],
  ])('%j', (text, result) => expect(parseAmountInput(text)).toEqual(result));
});

describe('parseRateInput', () => {
  it.each([
    ['%100', { ok: true, value: 10000 }],
    ['3,5', { ok: true, value: 350 }],
    ['4,255', { ok: true, value: 426 }],
    [' ', { ok: 'empty' }],
    ['100,01', { ok: false, message: "Oran %100'den büyük olamaz" }],
    ['-1', { ok: false, message: 'Oran okunamadı' }],
    ['1e1', { ok: false, message: 'Oran okunamadı' }],
    ['0x1F', { ok: false, message: 'Oran okunamadı' }],
  ])('%j', (text, result) => expect(parseRateInput(text)).toEqual(result));
});

describe('percentText', () => {
  it.each([
    [350, '%3,5'],
    [1000, '%10'],
    [5, '%0,05'],
    [425, '%4,25'],
    [0, '%0'],
  ])('%i', (bp, text) => expect(percentText(bp)).toBe(text));
});
