import { describe, expect, it } from 'vitest';
import type { Unit } from '../../engine';
import { errorResult, okResult, REQUIRED_MESSAGE } from './field-result';
import { collectFieldResults } from './form-errors';
import { amountToInputText, minorToEditText, minorToInputText } from './edit-text';
import { amountReadBack } from '../../text/amount-input';
import {
  checkAmountField,
  checkCountField,
  checkDateField,
  checkDayField,
  checkLast4Field,
  checkRateField,
  optionalBank,
  requireAmountField,
  requireBank,
  requireDateField,
  requireFieldText,
  requireRateField,
} from './validators';

const AMOUNT_MISREAD = 'Tutar okunamadı; örnek: 1.250,50';
const CARD_LIKE = 'Bu bir kart numarasına benziyor; tutarı yaz';

describe('field validators', () => {
  it.each([
    ['checkAmountField', () => checkAmountField(''), okResult(null)],
    ['checkAmountField', () => checkAmountField('0'), okResult(0)],
    ['checkAmountField', () => checkAmountField('1.250,50'), okResult(125050)],
    ['checkAmountField', () => checkAmountField('1250'), okResult(125000)],
    ['checkAmountField', () => checkAmountField('1.250'), okResult(125000)],
    ['checkAmountField', () => checkAmountField('1,250'), okResult(125000)],
    ['checkAmountField', () => checkAmountField('1,25'), okResult(125)],
    ['checkAmountField', () => checkAmountField('12,5'), okResult(1250)],
    ['checkAmountField', () => checkAmountField('₺300'), okResult(30000)],
    ['checkAmountField', () => checkAmountField('300 USD'), errorResult('Birim bu alanla uyuşmuyor')],
    ['checkAmountField', () => checkAmountField('(5)'), errorResult('Tutar eksi olamaz')],
    ['checkAmountField', () => checkAmountField('4111 1111 1111 1111'), errorResult(CARD_LIKE)],
    ['checkAmountField', () => checkAmountField('4111-1111-1111-1111'), errorResult(CARD_LIKE)],
    ['checkAmountField', () => checkAmountField('on lira'), errorResult(AMOUNT_MISREAD)],
    ['checkAmountField gold', () => checkAmountField('5,5', 'XAU_G'), okResult(5500)],
    ['checkAmountField gold', () => checkAmountField('5 TL', 'XAU_G'), errorResult('Birim bu alanla uyuşmuyor')],
    ['checkAmountField gold', () => checkAmountField('12 gr', 'XAU_G'), okResult(12000)],
    ['requireAmountField', () => requireAmountField(' '), errorResult(REQUIRED_MESSAGE)],
    ['requireAmountField', () => requireAmountField('0'), errorResult('Tutar sıfır olamaz')],
    ['requireAmountField', () => requireAmountField('x'), errorResult(AMOUNT_MISREAD)],
    ['checkRateField', () => checkRateField(''), okResult(null)],
    ['checkRateField', () => checkRateField('100'), okResult(10000)],
    ['checkRateField', () => checkRateField('%4,25'), okResult(425)],
    ['checkRateField', () => checkRateField('100,01'), errorResult("Oran %100'den büyük olamaz")],
    ['checkRateField', () => checkRateField('-2'), errorResult('Oran okunamadı; örnek: 4,25')],
    ['checkRateField', () => checkRateField('4,2555'), okResult(426)],
    // A lone comma in a rate is always the decimal mark (the reader's rule).
    ['checkRateField', () => checkRateField('4,255'), okResult(426)],
    ['requireRateField', () => requireRateField(''), errorResult(REQUIRED_MESSAGE)],
    ['requireRateField', () => requireRateField('0'), okResult(0)],
    ['checkDateField', () => checkDateField(''), okResult(null)],
    ['checkDateField', () => checkDateField('15.12.2026'), okResult('2026-12-15')],
    ['checkDateField', () => checkDateField('31.02.2026'), errorResult('Geçerli bir tarih seç')],
    ['checkDateField', () => checkDateField('1999-05-01'), errorResult('Geçerli bir tarih seç')],
    ['requireDateField', () => requireDateField(''), errorResult(REQUIRED_MESSAGE)],
    ['checkDayField', () => checkDayField(''), errorResult(REQUIRED_MESSAGE)],
    ['checkDayField', () => checkDayField(' 31 '), okResult(31)],
    ['checkDayField', () => checkDayField('0'), errorResult('1 ile 31 arasında bir gün yaz')],
    ['checkDayField', () => checkDayField('32'), errorResult('1 ile 31 arasında bir gün yaz')],
    ['checkDayField', () => checkDayField('0x1F'), errorResult('1 ile 31 arasında bir gün yaz')],
    ['checkDayField', () => checkDayField('1e1'), errorResult('1 ile 31 arasında bir gün yaz')],
    ['checkDayField', () => checkDayField('7.0'), errorResult('1 ile 31 arasında bir gün yaz')],
    ['checkCountField', () => checkCountField('', 120), errorResult(REQUIRED_MESSAGE)],
    ['checkCountField', () => checkCountField('0', 120), errorResult('1 ile 120 arasında bir sayı yaz')],
    ['checkCountField', () => checkCountField('121', 120), errorResult('1 ile 120 arasında bir sayı yaz')],
    ['checkCountField', () => checkCountField('481', 480), errorResult('1 ile 480 arasında bir sayı yaz')],
    ['checkCountField', () => checkCountField('1e2', 480), errorResult('1 ile 480 arasında bir sayı yaz')],
    ['checkCountField', () => checkCountField('480', 480), okResult(480)],
    ['checkCountField', () => checkCountField('600'), okResult(600)],
    ['checkLast4Field', () => checkLast4Field('4111 1111 1111 1111'), { ok: false, error: 'Tam kart numarasını istemiyoruz; yalnız son 4 haneyi yaz', tamNumara: true }],
    ['checkLast4Field', () => checkLast4Field(''), okResult(null)],
    ['checkLast4Field', () => checkLast4Field(' 1234 '), okResult('1234')],
    ['checkLast4Field', () => checkLast4Field('12345'), errorResult('Yalnız 4 rakam yaz')],
    ['checkLast4Field', () => checkLast4Field('12a4'), errorResult('Yalnız 4 rakam yaz')],
    ['requireBank', () => requireBank(''), errorResult('Bankanı seç')],
    ['requireBank', () => requireBank('nobank'), errorResult('Bankanı seç')],
    ['requireBank', () => requireBank('akbank'), okResult(expect.objectContaining({ id: 'akbank', name: 'Akbank' }))],
    ['optionalBank', () => optionalBank(''), okResult(null)],
    ['requireFieldText', () => requireFieldText('  Ali  '), okResult('Ali')],
    ['requireFieldText', () => requireFieldText('   '), errorResult(REQUIRED_MESSAGE)],
  ])('%s %#', (_name, run, expected) => {
    expect(run()).toEqual(expected);
  });
});

describe('edit texts read back to the stored amount', () => {
  it.each([
    [2_385_515, 'TRY', '23.855,15'],
    [125_050, 'TRY', '1.250,50'],
    // A whole amount keeps its decimals, or its one dot would read two ways.
    [250_000, 'TRY', '2.500,00'],
    [12_000_000, 'EUR', '120.000,00'],
    [12_500, 'TRY', '125'],
    [1, 'TRY', '0,01'],
    [99_999_999, 'USD', '999.999,99'],
    [12_345, 'XAU_G', '12,345'],
    [999_999, 'XAU_G', '999,999'],
    [1_001, 'XAU_G', '1,001'],
    [1_234_567, 'XAU_G', '1.234,567'],
    [2_500_000, 'XAU_G', '2.500,0'],
    [345, 'XAU_G', '0,345'],
    [5_500, 'XAU_G', '5,5'],
    [5_000, 'XAU_G', '5'],
  ] as const)('%i of %s is %s', (amount, unit: Unit, text) => {
    expect(amountToInputText(amount, unit)).toBe(text);
    expect(checkAmountField(text, unit)).toEqual(okResult(amount));
    expect(amountReadBack(text, unit)).toBeNull();
  });

  it.each([
    [425, '4,25'],
    [10000, '100'],
    [5, '0,05'],
    [0, '0'],
  ])('rate %i bp is %s', (bp, text) => {
    expect(minorToInputText(bp, 100)).toBe(text);
    expect(checkRateField(text)).toEqual(okResult(bp));
  });

  it('leaves a missing value empty and writes the card form with at most two digits', () => {
    expect([minorToInputText(null), amountToInputText(undefined, 'XAU_G'), minorToEditText(null)]).toEqual(['', '', '']);
    expect([minorToEditText(2050), minorToEditText(12345, 1000)]).toEqual(['20,5', '12,35']);
  });
});

describe('an amount typed into a field of each unit', () => {
  // What a lira, dollar or euro field stores and says it read, then what a
  // gram field does; null where the text reads one way only. In grams a
  // comma is the decimal mark: gold is kept to the milligram.
  const typed = [
    ['37,250', 3_725_000, '37.250,00', 37_250, null],
    ['5,125', 512_500, '5.125,00', 5_125, null],
    ['1.234,5', 123_450, null, 1_234_500, null],
    ['1,5', 150, null, 1_500, null],
    ['2.500', 250_000, '2.500,00', 2_500_000, '2.500 gr'],
    ['0,500', 50, null, 500, null],
  ] as const;
  const shownIn: Record<Unit, (digits: string) => string> = {
    TRY: (digits) => `₺${digits}`,
    USD: (digits) => `${digits} USD`,
    EUR: (digits) => `${digits} EUR`,
    XAU_G: (text) => text,
  };
  const cases = typed.flatMap(([text, minor, read, grams, gramsRead]) => [
    ...(['TRY', 'USD', 'EUR'] as const).map((unit) => [text, unit, minor, read && shownIn[unit](read)] as const),
    [text, 'XAU_G', grams, gramsRead] as const,
  ]);

  it.each(cases)('%s in %s stores %i and reads back %j', (text, unit: Unit, stored, readBack) => {
    expect(checkAmountField(text, unit)).toEqual(okResult(stored));
    expect(amountReadBack(text, unit)).toBe(readBack);
  });
});

describe('collectFieldResults', () => {
  it('gives the failed keys in the map order, or every value', () => {
    expect(collectFieldResults({ a: errorResult('x'), b: okResult(1), c: errorResult('y') })).toEqual({ ok: false, errors: { a: 'x', c: 'y' } });
    expect(collectFieldResults({ a: okResult(null), b: okResult('t') })).toEqual({ ok: true, v: { a: null, b: 't' } });
  });
});
