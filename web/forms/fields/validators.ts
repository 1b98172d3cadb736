// The field validators of the add and edit forms. Each takes the text of one
// input and gives its typed value or the message shown under the field.

import { bankById, MoneyError, type Bank, type IsoDate, type Unit } from '../../engine';
import { parseDateText } from '../../text/date-text';
import { decimalToMinor, unitDecimals } from '../../text/decimal-text';
import { MAX_RATE_BP } from '../../text/amount-input';
import { loneMarkOf, parseMoneyCell, parseRateCell } from '../../text/money-cell';
import { errorResult, okResult, REQUIRED_MESSAGE, type FieldResult } from './field-result';

const RATE_UNREADABLE = 'Oran okunamadı; örnek: 4,25';

export const NEGATIVE_MESSAGE = 'Tutar eksi olamaz';

export function checkAmountField(text: string, unit: Unit = 'TRY'): FieldResult<number | null> {
  const cell = parseMoneyCell(text, loneMarkOf(unit));
  switch (cell.kind) {
    case 'empty':
      return okResult(null);
    case 'card_like':
      return errorResult('Bu bir kart numarasına benziyor; tutarı yaz');
    case 'invalid':
      return errorResult('Tutar okunamadı; örnek: 1.250,50');
  }
  if (cell.unit !== null && cell.unit !== unit) return errorResult('Birim bu alanla uyuşmuyor');
  if (cell.dec.neg) return errorResult(NEGATIVE_MESSAGE);
  try {
    return okResult(decimalToMinor(cell.dec, unitDecimals(unit)));
  } catch (err) {
    if (err instanceof MoneyError) return errorResult('Tutar çok büyük');
    throw err;
  }
}

export function requireAmountField(text: string, unit: Unit = 'TRY'): FieldResult<number> {
  const checked = checkAmountField(text, unit);
  if (!checked.ok) return checked;
  if (checked.value === null) return errorResult(REQUIRED_MESSAGE);
  if (checked.value === 0) return errorResult('Tutar sıfır olamaz');
  return okResult(checked.value);
}

export function checkRateField(text: string): FieldResult<number | null> {
  if (text.trim() === '') return okResult(null);
  const bp = parseRateCell(text);
  if (bp === null) return errorResult(RATE_UNREADABLE);
  if (bp > MAX_RATE_BP) return errorResult("Oran %100'den büyük olamaz");
  return okResult(bp);
}

export function requireRateField(text: string): FieldResult<number> {
  const checked = checkRateField(text);
  if (!checked.ok) return checked;
  return checked.value === null ? errorResult(REQUIRED_MESSAGE) : okResult(checked.value);
}

export function checkDateField(text: string): FieldResult<IsoDate | null> {
  if (text.trim() === '') return okResult(null);
  const date = parseDateText(text);
  return date === null ? errorResult('Geçerli bir tarih seç') : okResult(date);
}

export function requireDateField(text: string): FieldResult<IsoDate> {
  const checked = checkDateField(text);
  if (!checked.ok) return checked;
  return checked.value === null ? errorResult(REQUIRED_MESSAGE) : okResult(checked.value);
}

/**
 * Digits only: a number reader would also take "0x1F" (31), "1e1" (10) or
 * "7.0", none of which anyone types as a day or a count.
 */
function wholeNumberIn(text: string, min: number, max: number): number | null {
  const t = text.trim();
  if (!/^\d{1,6}$/.test(t)) return null;
  const n = Number(t);
  return n >= min && n <= max ? n : null;
}

export function checkDayField(text: string): FieldResult<number> {
  if (text.trim() === '') return errorResult(REQUIRED_MESSAGE);
  const day = wholeNumberIn(text, 1, 31);
  return day === null ? errorResult('1 ile 31 arasında bir gün yaz') : okResult(day);
}

export function checkCountField(text: string, max = 600): FieldResult<number> {
  if (text.trim() === '') return errorResult(REQUIRED_MESSAGE);
  const count = wholeNumberIn(text, 1, max);
  return count === null ? errorResult(`1 ile ${max} arasında bir sayı yaz`) : okResult(count);
}

/** A card number holds 13 or more digits; we never take one. */
const FULL_CARD_DIGITS = 13;

export function checkLast4Field(text: string): FieldResult<string | null> {
  if (text.replace(/\D/g, '').length >= FULL_CARD_DIGITS) {
    return { ok: false, error: 'Tam kart numarasını istemiyoruz; yalnız son 4 haneyi yaz', tamNumara: true };
  }
  const t = text.trim();
  if (t === '') return okResult(null);
  return /^\d{4}$/.test(t) ? okResult(t) : errorResult('Yalnız 4 rakam yaz');
}

export function requireBank(id: string): FieldResult<Bank> {
  const bank = bankById(id);
  return bank ? okResult(bank) : errorResult('Bankanı seç');
}

export function optionalBank(id: string): FieldResult<Bank | null> {
  return okResult(bankById(id) ?? null);
}

export function requireFieldText(text: string): FieldResult<string> {
  const t = text.trim();
  return t === '' ? errorResult(REQUIRED_MESSAGE) : okResult(t);
}
