// Full card numbers in imported cells: found, checked and masked, so that only
// their last four digits go any further.

import { parseDateText } from '../text/date-text';
import type { Cell } from '../text/money-cell';

export interface CardHit {
  last4: string;
  luhn: boolean;
}

export interface ReadCell {
  /** The cell text with every card number replaced by its masked form. */
  text: string;
  /** One entry per card number of 13 to 19 digits, in order. */
  hits: CardHit[];
  /** The cell text without its runs of 13 or more digits, blanks collapsed, trimmed. */
  rest: string;
}

/** The trimmed text of a cell; the empty text for an empty cell. */
export function cellText(cell: Cell): string {
  return (cell ?? '').trim();
}

// A digit, then any number of (up to three separators, a digit): "5555 5555 5555 4444",
// "5555-5555-5555-4444", "15.11.2026".
const DIGIT_RUN = /\d(?:[\s./_-]{0,3}\d)*/g;
const SEPARATOR_GROUP = /[\s./_-]+/g;
const CARD_MIN_DIGITS = 13;
const CARD_MAX_DIGITS = 19;
const MASK = '\u2022\u2022\u2022\u2022';
// White space other than single blanks between words.
const SPREAD_BLANKS = /^\s|\s$|\s\s|[^\S ]/;
// Half the cells of a typical sheet are empty; they share one reading.
const EMPTY_CELL: ReadCell = Object.freeze({ text: '', hits: Object.freeze([]) as unknown as CardHit[], rest: '' });

export function maskCardNumbers(input: string): ReadCell {
  // Most cells hold too few digits for any card number; they need no search.
  if (digitCount(input) < CARD_MIN_DIGITS) return { text: input, hits: [], rest: collapseBlanks(input) };
  const hits: CardHit[] = [];
  let text = '';
  let rest = '';
  let from = 0;
  for (const match of input.matchAll(DIGIT_RUN)) {
    const run = match[0];
    const before = input.slice(from, match.index);
    from = match.index + run.length;
    const masked = maskedRun(run, hits);
    text += before + (masked ?? run);
    rest += before + (masked === null ? run : ' ');
  }
  text += input.slice(from);
  rest += input.slice(from);
  return { text, hits, rest: collapseBlanks(rest) };
}

function digitCount(text: string): number {
  let n = 0;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code >= 48 && code <= 57) n += 1;
  }
  return n;
}

function collapseBlanks(text: string): string {
  return SPREAD_BLANKS.test(text) ? text.replace(/\s+/g, ' ').trim() : text;
}

/** The masked form of a run that is a card number (noting it in hits), or null. */
function maskedRun(run: string, hits: CardHit[]): string | null {
  const digits = run.replace(/\D/g, '');
  if (digits.length < CARD_MIN_DIGITS || readsAsTwoDates(run)) return null;
  if (digits.length > CARD_MAX_DIGITS) return `${MASK} ${MASK}`;
  const last4 = digits.slice(-4);
  hits.push({ last4, luhn: luhnValid(digits) });
  return `${MASK} ${last4}`;
}

/**
 * A period written as two dates ("01.11.2026 - 30.11.2026") forms one long
 * digit run; it is a pair of dates, not a card number.
 */
function readsAsTwoDates(run: string): boolean {
  for (const gap of run.matchAll(SEPARATOR_GROUP)) {
    const at = gap.index;
    if (parseDateText(run.slice(0, at)) !== null && parseDateText(run.slice(at + gap[0].length)) !== null) return true;
  }
  return false;
}

/** The Luhn check of ISO/IEC 7812 on a text of digits. */
export function luhnValid(digits: string): boolean {
  if (!/^\d+$/.test(digits)) return false;
  let sum = 0;
  for (let i = digits.length - 1, double = false; i >= 0; i -= 1, double = !double) {
    let d = digits.charCodeAt(i) - 48;
    if (double) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
  }
  return sum % 10 === 0;
}

export function readImportCell(cell: Cell): ReadCell {
  const text = cellText(cell);
  return text === '' ? EMPTY_CELL : maskCardNumbers(text);
}
