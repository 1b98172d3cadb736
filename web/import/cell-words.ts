// Words of a cell read as a kind of item, a currency or a count, in folded
// form so that case and Turkish letters do not matter.

import { foldTurkishWords, type Unit } from '../engine';
import type { ImportKind } from './types';

// Searched in this order: "Kredi kartı" is a card, "Taksitli kredi" an
// installment, "Kredi" alone a loan.
const KIND_WORDS: ReadonlyArray<readonly [ImportKind, readonly string[]]> = [
  ['card', ['kredi karti', 'kart', 'kk', 'card', 'credit card']],
  ['overdraft', ['kmh', 'ek hesap', 'arti hesap', 'esnek hesap', 'kredili mevduat', 'overdraft']],
  ['cheque', ['cek', 'cheque', 'check']],
  ['note', ['senet', 'note']],
  ['personal_debt', ['kisi', 'kisiye borc', 'elden', 'arkadas', 'aile', 'personal']],
  ['recurring', ['duzenli', 'duzenli odeme', 'fatura', 'kira', 'abonelik', 'aidat', 'recurring']],
  ['installment', ['taksit', 'taksitli', 'installment']],
  ['loan', ['kredi', 'ihtiyac kredisi', 'konut kredisi', 'tasit kredisi', 'loan']],
];

const CURRENCY_WORDS: ReadonlyArray<readonly [Unit, readonly string[]]> = [
  ['TRY', ['tl', 'try', 'tr', 'turk lirasi', 'lira', 'ytl']],
  ['USD', ['usd', 'dolar', 'abd dolari']],
  ['EUR', ['eur', 'euro', 'avro']],
  ['XAU_G', ['xau', 'altin', 'gram', 'gram altin', 'gr']],
];

/** The first kind one of whose words stands in the text as whole words; null when none. */
export function kindFromText(text: string): ImportKind | null {
  const padded = ` ${foldTurkishWords(text)} `;
  for (const [kind, words] of KIND_WORDS) {
    if (words.some((word) => padded.includes(` ${word} `))) return kind;
  }
  return null;
}

/** The unit a whole cell names ("₺", "TL", "Dolar", "gram altın"); null for anything else. */
export function currencyFromText(text: string): Unit | null {
  const folded = foldTurkishWords(text.replace(/₺/g, 'tl').replace(/\$/g, 'usd').replace(/€/g, 'eur'));
  for (const [unit, words] of CURRENCY_WORDS) if (words.includes(folded)) return unit;
  return null;
}

const COUNT_FORM = /^(\d{1,3})(?: (?:ay|taksit|adet))?$/;

/** A count of one to three digits, optionally "ay", "taksit" or "adet" after it; null for 0 or anything else. */
export function countFromText(text: string): number | null {
  const m = COUNT_FORM.exec(foldTurkishWords(text));
  if (!m) return null;
  const count = Number(m[1]);
  return count > 0 ? count : null;
}
