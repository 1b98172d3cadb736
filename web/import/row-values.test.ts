import { describe, expect, it } from 'vitest';
import { readImportCell } from './card-numbers';
import { readRowValues } from './row-values';
import type { ImportField, ImportKind, RowIssue, RowValues } from './types';

/** Reads one row whose mapped cells are given by field, followed by unmapped cells. */
function read(fields: Partial<Record<ImportField, string>>, unmapped: string[] = [], kind: ImportKind | null = null) {
  const keys = Object.keys(fields) as ImportField[];
  const cells = [...keys.map((key) => fields[key]!), ...unmapped];
  const mapping = Object.fromEntries(keys.map((key, column) => [key, column]));
  return readRowValues(cells, cells.map((cell) => readImportCell(cell)), mapping, { kind });
}

type Case = [string, Partial<Record<ImportField, string>>, Partial<RowValues>, RowIssue[], string[]?];

const check = (_: string, fields: Case[1], values: Case[2], issues: Case[3], unmapped: Case[4] = []): void => {
  const result = read(fields, unmapped);
  expect(result.values).toMatchObject(values);
  expect(result.issues).toEqual(issues);
};

describe('readRowValues: names and card numbers', () => {
  it.each<Case>([
    ['a card number beside a name is cut out', { name: 'Bonus 4111 1111 1111 1111' }, { name: 'Bonus', last4: '1111' }, [{ field: 'name', code: 'mixed_cell' }]],
    ['a cell of only a card number gives no name but the last four', { name: '4111111111111111' }, { name: null, last4: '1111' }, []],
    ['a Luhn-failing number in the last-4 column', { last4: '4111111111111112' }, { last4: null }, [{ field: 'last4', code: 'invalid' }], ['5555555555554444']],
    ['a Luhn-failing number elsewhere gives no last four', { name: 'Bonus' }, { last4: null }, [], ['4111111111111112']],
    ['a card number with words in the last-4 column', { last4: 'Kart 4111111111111111' }, { last4: '1111' }, [{ field: 'last4', code: 'mixed_cell' }]],
    ['the first Luhn-valid number in column order', { bank: 'Garanti' }, { last4: '4444' }, [], ['4111111111111112', '5555 5555 5555 4444', '4111111111111111']],
    ['a masked number as bank lists print it', { last4: '5555 55** **** 4444' }, { last4: '4444' }, []],
    ['five digits in the last-4 column', { last4: '12345' }, { last4: null }, [{ field: 'last4', code: 'invalid' }]],
    // A period of two dates (a Luhn-valid digit run) is no card number anywhere.
    ['two dates in the last-4 column', { last4: '01.11.2026 - 21.11.2026' }, { last4: null }, [{ field: 'last4', code: 'invalid' }]],
    ['two dates in a name', { name: 'Ekim 01.11.2026 - 21.11.2026' }, { name: 'Ekim 01.11.2026 - 21.11.2026', last4: null }, []],
    ['a date and a card number with a blank between', { name: 'Bonus 15.11.2026 4111111111111111' }, { name: 'Bonus •••• ••••', last4: null }, []],
  ])('%s', check);
});

describe('readRowValues: kind and currency', () => {
  it.each<[string, Partial<Record<ImportField, string>>, ImportKind | null, Partial<RowValues>, RowIssue[]]>([
    ['a kind named in the row wins over the chosen one', { kind: 'Kredi' }, 'card', { kind: 'loan' }, []],
    ['an empty kind cell takes the chosen kind', { kind: ' ' }, 'card', { kind: 'card' }, []],
    ['a word that names no kind', { kind: 'Diğer' }, 'card', { kind: null }, [{ field: 'kind', code: 'invalid' }]],
    ['a card number in the kind cell', { kind: 'Kart 4111111111111111' }, null, { kind: 'card' }, [{ field: 'kind', code: 'mixed_cell' }]],
    ['the currency column sets the unit', { currency: 'Dolar', amount: '1.250,5' }, null, { unit: 'USD', amount: 125050 }, []],
    ['a unit written in an amount', { amount: '12,5 gr' }, null, { unit: 'XAU_G', amount: 12500 }, []],
    // Grams are kept to the milligram: a lone comma is their decimal mark, in whichever cell the unit is named.
    ['grams with three decimals', { currency: 'Altın', amount: '37,250', principal: '2.500' }, null, { unit: 'XAU_G', amount: 37250, principal: 2500000 }, []],
    ['lira with a comma before three digits', { currency: 'TL', amount: '37,250' }, null, { unit: 'TRY', amount: 3725000 }, []],
    ['two units between currency and amounts', { currency: 'TL', amount: '100 $' }, null, { unit: 'TRY' }, [{ field: 'currency', code: 'unit_conflict' }]],
    ['an unknown currency', { currency: 'yen' }, null, { unit: 'TRY' }, [{ field: 'currency', code: 'invalid' }]],
  ])('%s', (_, fields, kind, values, issues) => {
    const result = read(fields, [], kind);
    expect(result.values).toMatchObject(values);
    expect(result.issues).toEqual(issues);
  });
});

describe('readRowValues: amounts', () => {
  it.each<Case>([
    ['a card number in an amount', { amount: '4111 1111 1111 1111' }, { amount: null }, [{ field: 'amount', code: 'suspicious_card_number' }]],
    ['13 integer digits', { principal: '1234567890123' }, { principal: null }, [{ field: 'principal', code: 'suspicious_card_number' }]],
    ['a negative amount', { minimum: '-5' }, { minimum: null }, [{ field: 'minimum', code: 'negative' }]],
    ['an unreadable amount', { installment_amount: '12.450TL' }, { installment_amount: null }, [{ field: 'installment_amount', code: 'invalid' }]],
    ['one and a half times the limit passes', { limit: '10.000', amount: '15.000', minimum: '15.000' }, { limit: 1000000, amount: 1500000 }, []],
    ['a kuruş more is over the limit', { limit: '10.000', amount: '15.000,01', minimum: '15.001' }, { amount: 1500001 }, [
      { field: 'amount', code: 'suspicious_over_limit' },
      { field: 'minimum', code: 'suspicious_over_limit' },
    ]],
  ])('%s', check);
});

describe('readRowValues: days, dates, counts and rates', () => {
  it.each<Case>([
    ['a statement date gives its day', { statement_day: '15.11.2026' }, { statement_day: 15 }, []],
    ['an offset is no statement day', { statement_day: '+5' }, { statement_day: null }, [{ field: 'statement_day', code: 'invalid' }]],
    ['a date serial number', { statement_day: '46342' }, { statement_day: null }, [{ field: 'statement_day', code: 'invalid' }]],
    ['a due day', { due_value: '21' }, { due_rule: 'fixed_day', due_value: 21, due_date: null }, []],
    ['a due offset', { due_value: 'kesimden 10 gün sonra' }, { due_rule: 'offset_days', due_value: 10 }, []],
    ['the longest due offset a card form offers', { due_value: '+31' }, { due_rule: 'offset_days', due_value: 31 }, []],
    ['a due date', { due_value: '21.11.2026' }, { due_rule: null, due_value: null, due_date: '2026-11-21' }, []],
    ['due day 0', { due_value: '0' }, { due_rule: null }, [{ field: 'due_value', code: 'invalid' }]],
    // Offsets the card forms refuse: stored, such a card could never be edited.
    ['a due offset of 0 days', { due_value: '+0' }, { due_rule: null }, [{ field: 'due_value', code: 'invalid' }]],
    ['a due offset of 45 days', { due_value: '45 gün sonra' }, { due_rule: null }, [{ field: 'due_value', code: 'invalid' }]],
    ['a first date', { first_date: '15.12.2026' }, { first_date: '2026-12-15' }, []],
    ['a day is no first date', { first_date: '15' }, { first_date: null }, [{ field: 'first_date', code: 'invalid' }]],
    ['a count in months', { count: '24 ay' }, { count: 24 }, []],
    ['count 0', { count: '0' }, { count: null }, [{ field: 'count', code: 'invalid' }]],
    ['count 1000', { count: '1000' }, { count: null }, [{ field: 'count', code: 'invalid' }]],
    ['a rate in percent', { interest_rate: '%3,29' }, { rate_monthly_bp: 329 }, []],
    ['a rate of 100 %', { interest_rate: '100' }, { rate_monthly_bp: 10000 }, []],
    ['a negative rate', { interest_rate: '-1' }, { rate_monthly_bp: null }, [{ field: 'interest_rate', code: 'invalid' }]],
    // Also keeps a card number typed into the rate column from becoming a value.
    ['a rate above 100 %', { interest_rate: '100,01' }, { rate_monthly_bp: null }, [{ field: 'interest_rate', code: 'invalid' }]],
    ['a card number as a rate', { interest_rate: '4222222222222' }, { rate_monthly_bp: null }, [{ field: 'interest_rate', code: 'invalid' }]],
  ])('%s', check);
});
