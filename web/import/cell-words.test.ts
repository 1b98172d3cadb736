import { describe, expect, it } from 'vitest';
import { countFromText, currencyFromText, kindFromText } from './cell-words';

describe('kindFromText', () => {
  it.each([
    ['Kredi kartı', 'card'],
    ['KK', 'card'],
    ['Taksitli kredi', 'installment'],
    ['Kredi', 'loan'],
    ['İhtiyaç kredisi', 'loan'],
    ['KMH', 'overdraft'],
    ['Kredili mevduat hesabı', 'overdraft'],
    ['Çek', 'cheque'],
    ['Senet', 'note'],
    ['Kişiye borç', 'personal_debt'],
    ['Düzenli ödeme', 'recurring'],
    ['Fatura', 'recurring'],
    // Whole words only.
    ['Kartal', null],
    ['Kişiler', null],
    ['', null],
  ])('%j', (text, kind) => expect(kindFromText(text)).toBe(kind));
});

describe('currencyFromText', () => {
  it.each([
    ['₺', 'TRY'],
    ['TL', 'TRY'],
    ['Türk lirası', 'TRY'],
    ['$', 'USD'],
    ['ABD Doları', 'USD'],
    ['€', 'EUR'],
    ['Avro', 'EUR'],
    ['Gram altın', 'XAU_G'],
    ['gr', 'XAU_G'],
    ['100 TL', null],
    ['sterlin', null],
  ])('%j', (text, unit) => expect(currencyFromText(text)).toBe(unit));
});

describe('countFromText', () => {
  it.each([
    ['24', 24],
    ['24 ay', 24],
    ['24 Taksit', 24],
    ['3 adet', 3],
    ['999', 999],
    ['0', null],
    ['1000', null],
    ['24 hafta', null],
    ['12,5', null],
  ])('%j', (text, count) => expect(countFromText(text)).toBe(count));
});
