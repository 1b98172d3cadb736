// Decimal numbers as people write them in Turkey and elsewhere: "1.250,50",
// "1,250.50", "12,5", "(1.250)". Which mark is the decimal mark is decided from
// the text alone, never from a locale or a setting.

import { MoneyError, type Unit } from '../engine';

export interface Decimal {
  neg: boolean;
  /** Integer digits without leading zeros, at least "0". */
  int: string;
  /** Fraction digits exactly as written, possibly none. */
  frac: string;
}

const SAFE_MAX = BigInt(Number.MAX_SAFE_INTEGER);

export function parseDecimalText(text: string): Decimal | null {
  return readDecimal(text, 'grouping');
}

/**
 * What a lone "," or "." (the only mark in the text) is. "grouping": a
 * thousands mark when exactly three digits follow it and one to three digits
 * not beginning with 0 precede it, else the decimal mark. "decimal": always
 * the decimal mark, so a rate of "4,255" is 4.255 %, never 4255 %.
 * "comma-decimal": a lone comma is the decimal mark and a lone dot follows the
 * grouping rule, as in a field kept to three decimals: "37,250" grams are
 * 37.25 grams, "2.500" grams are 2500.
 */
export type LoneMark = 'grouping' | 'decimal' | 'comma-decimal';

/** The reader behind parseDecimalText, with the reading of a lone mark chosen. */
export function readDecimal(text: string, lone: LoneMark): Decimal | null {
  let s = text.replace(/[\s'\u2019]/g, '');
  let neg = false;
  if (s.length >= 2 && s.startsWith('(') && s.endsWith(')')) {
    neg = true;
    s = s.slice(1, -1);
  }
  if (s.startsWith('-')) {
    neg = true;
    s = s.slice(1);
  } else if (s.startsWith('+')) {
    s = s.slice(1);
  }
  if (!/^\d(?:[\d.,]*\d)?$/.test(s)) return null;

  const dots = count(s, '.');
  const commas = count(s, ',');
  let decimalMark: string | null = null;
  let thousandsMark: string | null = null;
  if (dots > 0 && commas > 0) {
    decimalMark = s.lastIndexOf('.') > s.lastIndexOf(',') ? '.' : ',';
    thousandsMark = decimalMark === '.' ? ',' : '.';
  } else if (dots + commas > 1) {
    thousandsMark = dots > 0 ? '.' : ',';
  } else if (dots + commas === 1) {
    const mark = dots > 0 ? '.' : ',';
    const [before = '', after = ''] = s.split(mark);
    const groupsThousands = after.length === 3 && /^[1-9]\d{0,2}$/.test(before);
    const alwaysDecimal = lone === 'decimal' || (lone === 'comma-decimal' && mark === ',');
    if (groupsThousands && !alwaysDecimal) thousandsMark = mark;
    else decimalMark = mark;
  }

  let intText = s;
  let frac = '';
  if (decimalMark !== null) {
    const at = s.lastIndexOf(decimalMark);
    intText = s.slice(0, at);
    frac = s.slice(at + 1);
  }
  if (thousandsMark !== null) {
    const groups = intText.split(thousandsMark);
    if (!groups.every((g, i) => (i === 0 ? /^[1-9]\d{0,2}$/ : /^\d{3}$/).test(g))) return null;
    intText = groups.join('');
  }
  if (!/^\d+$/.test(intText) || !/^\d*$/.test(frac)) return null;
  return { neg, int: intText.replace(/^0+(?=\d)/, ''), frac };
}

/**
 * The decimal as a count of minor units at `scale` fraction digits, rounded half
 * up on the one digit after them, the sign applied last.
 */
export function decimalToMinor(dec: Decimal, scale: number): number {
  const kept = dec.frac.slice(0, scale).padEnd(scale, '0');
  let magnitude = BigInt(dec.int + kept);
  if ((dec.frac[scale] ?? '0') >= '5') magnitude += 1n;
  if (magnitude > SAFE_MAX) throw new MoneyError('unsafe_integer');
  const value = Number(magnitude);
  return dec.neg && value !== 0 ? -value : value;
}

/** As decimalToMinor, but null for a value too large to count in minor units. */
export function decimalToMinorOrNull(dec: Decimal, scale: number): number | null {
  try {
    return decimalToMinor(dec, scale);
  } catch (err) {
    if (err instanceof MoneyError) return null;
    throw err;
  }
}

/**
 * Whether a field that reads a lone mark as `lone` says reads the text as
 * another number than a reader taking that mark for the decimal mark would:
 * "37,250" or "2.500" in a lira field, "2.500" in a gram field; never
 * "1.234,5", "1,5", "0,500", nor "37,250" in a gram field, whose comma is
 * always the decimal mark.
 */
export function hasTwoReadings(text: string, lone: LoneMark): boolean {
  const read = readDecimal(text, lone);
  const decimal = readDecimal(text, 'decimal');
  return read !== null && decimal !== null && (read.int !== decimal.int || read.frac !== decimal.frac);
}

/** Fraction digits of a unit's minor units: milligrams for gram gold, else hundredths. */
export function unitDecimals(unit: Unit): number {
  return unit === 'XAU_G' ? 3 : 2;
}

function count(text: string, ch: string): number {
  let n = 0;
  for (const c of text) if (c === ch) n += 1;
  return n;
}
