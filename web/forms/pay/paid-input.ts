// What both pay forms read before they write: the payment date, never after
// today, and a typed lira amount above zero. Amounts are typed in lira only.

import { parseIsoDate, type IsoDate } from '../../engine';
import { parseAmountInput } from '../../text/amount-input';

export type Read<T> = { ok: true; value: T } | { ok: false; message: string };

export function readPaidOn(text: string, today: IsoDate): Read<IsoDate> {
  try {
    parseIsoDate(text);
  } catch {
    return { ok: false, message: 'Ödeme tarihini seç' };
  }
  if (text > today) return { ok: false, message: 'İleri tarihli ödeme girilemez' };
  return { ok: true, value: text };
}

/** `emptyMessage` is what a blank field is told. */
export function readPaidAmount(text: string, emptyMessage: string): Read<number> {
  const read = parseAmountInput(text);
  if (read.ok === 'empty') return { ok: false, message: emptyMessage };
  if (read.ok === false) return read;
  if (read.value === 0) return { ok: false, message: 'Tutar 0 olamaz' };
  return read;
}

/** Said, instead of any field, for a personal debt kept in another unit. */
export function foreignDebtNote(unit: string): string {
  // Gram gold has no code a reader knows.
  return `Bu borç ${unit === 'XAU_G' ? 'gram altın' : unit} cinsinden. Ödemesini borcun biriminde, ayrıntısından gir.`;
}
