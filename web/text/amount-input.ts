// What the user types into an amount or a rate field of a dialog, read into
// kuruş or basis points with the message the field shows when it cannot be,
// and what an amount was read as when its text could be read two ways.

import { formatMoney, MoneyError, type Unit } from '../engine';
import { decimalToMinor, decimalToMinorOrNull, hasTwoReadings, unitDecimals } from './decimal-text';
import { loneMarkOf, parseMoneyCell, parseRateCell, withoutUnitMarks } from './money-cell';

export type InputResult = { ok: 'empty' } | { ok: false; message: string } | { ok: true; value: number };

/** Rates above 100 % a month are refused everywhere. */
export const MAX_RATE_BP = 10000;

export function parseAmountInput(text: string): InputResult {
  const cell = parseMoneyCell(text);
  if (cell.kind === 'empty') return { ok: 'empty' };
  if (cell.kind !== 'ok') return { ok: false, message: 'Tutar okunamadı' };
  if (cell.unit !== null && cell.unit !== 'TRY') return { ok: false, message: 'Tutarı TL olarak gir' };
  if (cell.dec.neg) return { ok: false, message: 'Tutar eksi olamaz' };
  try {
    return { ok: true, value: decimalToMinor(cell.dec, 2) };
  } catch (err) {
    if (err instanceof MoneyError) return { ok: false, message: 'Tutar çok büyük' };
    throw err;
  }
}

export function parseRateInput(text: string): InputResult {
  if (text.trim() === '') return { ok: 'empty' };
  const bp = parseRateCell(text);
  if (bp === null) return { ok: false, message: 'Oran okunamadı' };
  if (bp > MAX_RATE_BP) return { ok: false, message: "Oran %100'den büyük olamaz" };
  return { ok: true, value: bp };
}

/** A non-negative rate in basis points as a percent text: 350 → "%3,5", 1000 → "%10". */
export function percentText(bp: number): string {
  const whole = Math.trunc(bp / 100);
  const hundredths = String(bp % 100).padStart(2, '0').replace(/0+$/, '');
  return hundredths === '' ? `%${whole}` : `%${whole},${hundredths}`;
}

/**
 * The amount a field of `unit` reads from the text, written out in full
 * ("₺37.250,00", "2.500 gr", "5.125,00 USD"), when the text could be read as
 * another number too; null when it cannot, or is not an amount of that unit.
 */
export function amountReadBack(text: string, unit: Unit): string | null {
  const lone = loneMarkOf(unit);
  const marked = withoutUnitMarks(text);
  if (marked === null || !hasTwoReadings(marked.rest, lone)) return null;
  const cell = parseMoneyCell(text, lone);
  if (cell.kind !== 'ok' || cell.dec.neg || (cell.unit !== null && cell.unit !== unit)) return null;
  const amount = decimalToMinorOrNull(cell.dec, unitDecimals(unit));
  return amount === null ? null : formatMoney(amount, { unit, style: 'full', symbol: unit === 'TRY' ? 'prefix' : 'suffix' });
}
