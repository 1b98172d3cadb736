// A bank named in an imported file, found in the bank catalog. Names are
// compared folded (case, Turkish letters, blanks and punctuation ignored), so
// "ING", "ing" and "İş Bankası A.Ş." find their rows, and a longer name wins
// over a shorter one it begins with ("Ziraat Katılım" is not Ziraat Bankası).

import { banks, foldTurkishWords } from '../engine';
import type { BankRow } from '../state/item-builders';

const squash = (text: string): string => foldTurkishWords(text).replace(/ /g, '');

const catalog = banks.map((bank) => ({ bank, keys: [squash(bank.name), squash(bank.chip)] }));

/** The bank of an unnamed item. */
export const FALLBACK_BANK: BankRow = Object.freeze({ id: 'diger', name: 'Banka', chip: 'Banka', color: null });

function catalogRow(input: string): BankRow | null {
  const exact = catalog.find((row) => row.keys.includes(input));
  if (exact) return exact.bank;
  let longest: { bank: BankRow; length: number } | null = null;
  for (const { bank, keys } of catalog) {
    for (const key of keys) {
      if (key !== '' && input.startsWith(key) && key.length > (longest?.length ?? 0)) longest = { bank, length: key.length };
    }
  }
  if (longest) return longest.bank;
  return catalog.find((row) => row.keys[0]!.startsWith(input))?.bank ?? null;
}

/**
 * The catalog row an exact name or short name names; else the one with the
 * longest name or short name the text begins with; else the first whose name
 * begins with the text; else a bank of the text's own.
 */
export function resolveBank(text: string | null): BankRow {
  const input = squash(text ?? '');
  if (input === '') return FALLBACK_BANK;
  const found = catalogRow(input);
  if (found) return found;
  const name = text!.trim();
  return { id: input, name, chip: name, color: null };
}
