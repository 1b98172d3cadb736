// The product's wording of dates, amounts, rates and exchange rates. Every
// screen builds its texts from these, so the wording and rounding here are the
// wording everywhere.

import {
  addDays,
  daysBetween,
  formatMoney,
  fxRateOn,
  monthOf,
  parseIsoDate,
  weekdayOf,
  type AmountStatus,
  type Frequency,
  type IsoDate,
  type Portfolio,
  type Totals,
  type Unit,
} from '../engine';

export const monthNames = [
  'Ocak',
  'Şubat',
  'Mart',
  'Nisan',
  'Mayıs',
  'Haziran',
  'Temmuz',
  'Ağustos',
  'Eylül',
  'Ekim',
  'Kasım',
  'Aralık',
] as const;

export const monthShortNames = ['Oca', 'Şub', 'Mar', 'Nis', 'May', 'Haz', 'Tem', 'Ağu', 'Eyl', 'Eki', 'Kas', 'Ara'] as const;

/** Sunday first, as weekdayOf counts. */
export const weekdayNames = ['Pazar', 'Pazartesi', 'Salı', 'Çarşamba', 'Perşembe', 'Cuma', 'Cumartesi'] as const;

export const weekdayShortNames = ['Paz', 'Pzt', 'Sal', 'Çar', 'Per', 'Cum', 'Cmt'] as const;

export const frequencyNames: Readonly<Record<Frequency, string>> = Object.freeze({
  weekly: 'Haftalık',
  monthly: 'Aylık',
  quarterly: '3 ayda bir',
  yearly: 'Yıllık',
});

/** The frequency's name; an unknown frequency is shown as its own word. */
export function frequencyName(frequency: string): string {
  return Object.hasOwn(frequencyNames, frequency) ? frequencyNames[frequency as Frequency] : frequency;
}

// Every date a screen writes follows one rule: a date in the year of `today`
// goes without its year, any other carries it ("15 Oca 2027" in December).

/** " 2027" when the date falls outside today's year, else nothing. */
export function otherYearSuffix(date: IsoDate, today: IsoDate): string {
  return date.slice(0, 4) === today.slice(0, 4) ? '' : ` ${parseIsoDate(date).y}`;
}

/** "Cumartesi, 14 Kasım"; "Cuma, 15 Ocak 2027" from another year. */
export function longDateText(date: IsoDate, today: IsoDate): string {
  const { m, d } = parseIsoDate(date);
  return `${weekdayNames[weekdayOf(date)]}, ${d} ${monthNames[m - 1]}${otherYearSuffix(date, today)}`;
}

/** "14 Kas"; "15 Oca 2027" from another year. */
export function shortDateText(date: IsoDate, today: IsoDate): string {
  const { m, d } = parseIsoDate(date);
  return `${d} ${monthShortNames[m - 1]}${otherYearSuffix(date, today)}`;
}

/**
 * A cheque's or note's due date as written on it and, when it falls on a
 * closed day, the business day it is paid on: "1 Oca 2027, ödeme 4 Oca 2027".
 */
export function chequeDueText(written: IsoDate | null, due: IsoDate, today: IsoDate): string {
  const paid = shortDateText(due, today);
  return written === null || written === due ? paid : `${shortDateText(written, today)}, ödeme ${paid}`;
}

/**
 * An amount as a list shows it: in its own unit first when the item is kept
 * in dollars, euros or gold, then in lira ("1.775,45 USD · ₺76.646 (yaklaşık)").
 */
export function unitThenLiraText(unitText: string | undefined, lira: string): string {
  return unitText ? `${unitText} · ${lira}` : lira;
}

export function weekdayShort(date: IsoDate): string {
  return weekdayShortNames[weekdayOf(date)]!;
}

/** The short month name of a month ("2026-11") or a date ("2026-11-14"). */
export function monthShort(monthOrDate: string): string {
  return monthShortNames[Number(monthOf(monthOrDate).slice(5, 7)) - 1] ?? '';
}

/** "Bugün", "Yarın", or the whole days from `from` to `to` ("-3 gün" for the past). */
export function daysUntilText(from: IsoDate, to: IsoDate): string {
  if (to === from) return 'Bugün';
  if (to === addDays(from, 1)) return 'Yarın';
  return `${daysBetween(from, to)} gün`;
}

function isEstimated(status: AmountStatus): boolean {
  return status === 'estimated' || status === 'unverified';
}

/** A list or card amount: compact, with the estimate mark; "Tutar eksik" when unknown. */
export function amountText(amount: number | null, status: AmountStatus): string {
  if (amount === null) return 'Tutar eksik';
  return formatMoney(amount, { style: 'compact', estimated: isEstimated(status) });
}

/** An amount in a total: whole lira, with the estimate mark. */
export function summaryAmountText(amount: number, status: AmountStatus): string {
  return formatMoney(amount, { style: 'summary', estimated: isEstimated(status) });
}

export function totalText(totals: Totals): string {
  return formatMoney(totals.total, { style: 'summary', estimated: totals.estimated_part > 0 });
}

/** A total in a list or a grid cell: compact, estimated when any part of it is. */
export function totalAmountText(totals: Totals): string {
  return amountText(totals.total, totals.estimated_part > 0 ? 'estimated' : 'exact');
}

/**
 * An amount in its own unit as it is kept, the unit written after the number:
 * "12 gr", "500 USD", "1.250,50 EUR". A foreign amount is owed to the cent (or
 * the milligram), and a sum of such texts has to add up for the reader.
 */
export function unitAmountText(amount: number, unit: Unit): string {
  return formatMoney(amount, { unit, style: 'auto', symbol: 'suffix' });
}

// Made on first use or ahead of it, as the page's first screen shows no rate.
let percentFormat: Intl.NumberFormat | undefined;
const madePercentFormat = () => (percentFormat ??= new Intl.NumberFormat('tr-TR', { maximumFractionDigits: 2 }));

/** "%4,25", "%10" */
export function ratePercentText(bp: number): string {
  return `%${madePercentFormat().format(bp / 100)}`;
}

/** Loads the number format's locale data now, so that the first rate shown does not wait for it. */
export function prepareRateFormat(): void {
  madePercentFormat();
}

const FX_PREFIXES = new Map<string, string>([
  ['USD', '1 USD'],
  ['EUR', '1 EUR'],
  ['XAU_G', '1 gr altın'],
]);

/** "1 USD = ₺41,50 · 13 Kas", or null for lira or when no rate is in force on that date. */
export function fxRateText(portfolio: Portfolio, unit: Unit, date: IsoDate): string | null {
  if (unit === 'TRY') return null;
  const rate = fxRateOn(portfolio.fx_rates ?? [], unit, date);
  if (!rate) return null;
  const prefix = FX_PREFIXES.get(unit) ?? `1 ${unit}`;
  return `${prefix} = ${formatMoney(rate.rate_try, { style: 'full' })} · ${shortDateText(rate.as_of, date)}`;
}
