import { describe, expect, it } from 'vitest';
import { matchColumns, synonymScore } from './match-columns';

describe('synonymScore', () => {
  it.each([
    ['kart numarasi', 'kart numarasi', 1013],
    ['kart', 'kart numarasi', 4],
    ['limit', 'kart limiti', 5],
    ['kart', 'kartin adi', 4],
    ['son odeme', 'son odeme tarihi', 9],
    ['son odeme', 'en son odeme', 9],
    // Words in order and next to each other only.
    ['son odeme', 'odeme son', 0],
    ['taksit sayisi', 'taksit toplam sayisi', 0],
    // A short word matches only itself; a long one takes at most three more letters.
    ['son', 'sonraki', 0],
    ['limit', 'limitimiz', 0],
  ])('%j in %j', (synonym, header, score) => expect(synonymScore(synonym, header)).toBe(score));
});

describe('matchColumns', () => {
  const TEMPLATE = [
    'Tür', 'Banka', 'Ad', 'Son 4 hane', 'Limit', 'Dönem borcu', 'Asgari ödeme', 'Kesim günü', 'Son ödeme günü',
    'Kredi tutarı', 'Taksit tutarı', 'Taksit sayısı', 'İlk taksit tarihi', 'Faiz oranı', 'Kişi', 'Para birimi',
  ];

  it('maps every template header to the field in its place', () => {
    expect(matchColumns(TEMPLATE, [TEMPLATE], 0)).toEqual({
      kind: 0, bank: 1, name: 2, last4: 3, limit: 4, amount: 5, minimum: 6, statement_day: 7, due_value: 8,
      principal: 9, installment_amount: 10, count: 11, first_date: 12, interest_rate: 13, counterparty: 14, currency: 15,
    });
  });

  it.each([
    // An exact synonym of one field beats a word that another field shares.
    ['Kart Numarası', { last4: 0 }],
    ['Kalan taksit', { count: 0 }],
    ['Borç türü', { kind: 0 }],
    ['Kartın limiti', { limit: 0 }],
    ['Notlar', {}],
  ])('%j', (header, mapping) => expect(matchColumns([header], [[header]], 0)).toEqual(mapping));

  it('gives each field one column and each column one field, highest score first', () => {
    // "Kalan borç" (1010) takes amount before "Borç" (1004); "Kart adı" (1008) takes name before "Kart" (1004).
    expect(matchColumns(['Kart', 'Kart adı', 'Borç', 'Kalan borç'], [[]], 0)).toEqual({ name: 1, amount: 3 });
  });

  const sheet = [
    ['Ad', 'Not', 'No'],
    ['Bonus', '4111 1111 1111 1112', '5555555555554444'],
    ['Axess', '', ''],
  ];
  it('takes a column of Luhn-valid card numbers as last4 whatever its header', () => {
    expect(matchColumns(sheet[0]!, sheet, 0)).toEqual({ name: 0, last4: 2 });
  });
  it('takes the lowest free column, also beyond the header', () => {
    const wide = [['Ad'], ['Bonus', 'x', '4111111111111111', '5555555555554444']];
    expect(matchColumns(wide[0]!, wide, 0)).toEqual({ name: 0, last4: 2 });
  });
  it('looks at the twenty rows after the header only', () => {
    const late = [['Ad', 'No'], ...Array.from({ length: 20 }, () => ['Bonus', '']), ['Bonus', '4111111111111111']];
    expect(matchColumns(late[0]!, late, 0)).toEqual({ name: 0 });
  });
});
