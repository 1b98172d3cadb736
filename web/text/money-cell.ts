// Reading one typed or imported amount or rate: currency marks, card numbers
// pasted into an amount field, percent signs.

import type { Unit } from '../engine';
import { decimalToMinorOrNull, readDecimal, type Decimal, type LoneMark } from './decimal-text';

/** A cell of typed or imported text; missing or blank text is an empty cell. */
export type Cell = string | null | undefined;

export type MoneyCell =
  | { kind: 'empty' }
  | { kind: 'invalid' }
  | { kind: 'card_like' }
  | { kind: 'ok'; dec: Decimal; unit: Unit | null };

// In the order the units are searched. Symbols count anywhere; words only when
// they stand alone, so "12.450TL" is not read as lira.
const UNIT_MARKS: ReadonlyArray<{ unit: Unit; symbols: string[]; words: string[] }> = [
  { unit: 'TRY', symbols: ['₺'], words: ['TL', 'TRY', 'YTL'] },
  { unit: 'USD', symbols: ['$'], words: ['USD', 'dolar'] },
  { unit: 'EUR', symbols: ['€'], words: ['EUR', 'euro', 'avro'] },
  { unit: 'XAU_G', symbols: [], words: ['gr', 'gram', 'g', 'altın', 'altin', 'XAU'] },
];

const UNIT_PATTERNS = UNIT_MARKS.map(({ unit, symbols, words }) => {
  const alternatives = [
    ...symbols.map(escapeRegExp),
    ...words.map((w) => `(?<![A-Za-z0-9_])${escapeRegExp(w)}(?![A-Za-z0-9_])`),
  ];
  return { unit, pattern: new RegExp(alternatives.join('|'), 'gi') };
});

// A card number holds 13 or more digits; amounts that long are never meant.
const CARD_DIGITS = 13;

/**
 * The cell's amount and the unit written in it. `lone` says what a lone mark
 * is (see LoneMark); an amount of a unit kept to the milligram is read with
 * `loneMarkOf` its unit.
 */
export function parseMoneyCell(cell: Cell, lone: LoneMark = 'grouping'): MoneyCell {
  const text = withoutUnitMarks(cell);
  if (text === null) return { kind: 'empty' };
  if (text.units.length > 1) return { kind: 'invalid' };
  const dec = readDecimal(text.rest, lone);
  if (dec === null) {
    const rest = text.rest.trim();
    const digits = rest.replace(/\D/g, '').length;
    return /^[\d\s./_-]*$/.test(rest) && digits >= CARD_DIGITS ? { kind: 'card_like' } : { kind: 'invalid' };
  }
  if (dec.int.length >= CARD_DIGITS) return { kind: 'card_like' };
  return { kind: 'ok', dec, unit: text.units[0] ?? null };
}

/** A typed amount of this unit: in grams, kept to the milligram, a lone comma is the decimal mark. */
export function loneMarkOf(unit: Unit): LoneMark {
  return unit === 'XAU_G' ? 'comma-decimal' : 'grouping';
}

/** The cell's text with every unit mark blanked out, and the units marked; null for an empty cell. */
export function withoutUnitMarks(cell: Cell): { rest: string; units: Unit[] } | null {
  let text = (cell ?? '').trim();
  if (text === '') return null;

  const units: Unit[] = [];
  for (const { unit, pattern } of UNIT_PATTERNS) {
    const replaced = text.replace(pattern, ' ');
    if (replaced !== text) units.push(unit);
    text = replaced;
  }
  return { rest: text, units };
}

/** A monthly rate written in percent, as basis points; null when unreadable or negative. */
export function parseRateCell(cell: Cell): number | null {
  const dec = readDecimal((cell ?? '').replace(/%/g, ''), 'decimal');
  return dec === null || dec.neg ? null : decimalToMinorOrNull(dec, 2);
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}
