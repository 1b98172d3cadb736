// Turkish text as people type it and read it: case rules ("I" lowers to "ı"
// and "i" uppers to "İ", which the default locale gets wrong), the order of
// names, and words folded so that case, Turkish letters and accents do not
// matter when text is searched or matched ("Son Ödeme Tarihi" is "son odeme
// tarihi").

export function turkishLower(text: string): string {
  return text.toLocaleLowerCase('tr');
}

const FOLDED: Record<string, string> = { ı: 'i', ş: 's', ğ: 'g', ü: 'u', ö: 'o', ç: 'c' };

/** Lower case under Turkish rules, Turkish letters and accents folded, blanks collapsed; other signs kept. */
export function foldTurkish(text: string): string {
  return turkishLower(text)
    .replace(/[ışğüöç]/g, (ch) => FOLDED[ch]!)
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .replace(/\s+/g, ' ')
    .trim();
}

/** `foldTurkish` with every sign that is not a letter or a digit a blank: the words alone. */
export function foldTurkishWords(text: string): string {
  return foldTurkish(text)
    .replace(/[^a-z0-9]+/g, ' ')
    .trim();
}

// Made on first use or ahead of it: a collator loads the locale's collation
// tables, which the page's first screen never needs.
let collator: Intl.Collator | undefined;
const madeCollator = () => (collator ??= new Intl.Collator('tr'));
export const turkishCollator = {
  compare: (a: string, b: string): number => madeCollator().compare(a, b),
};

/** Loads the collation tables now, so that the first list sorted by name does not wait for them. */
export function prepareTurkishCollator(): void {
  madeCollator();
}

// The first character of the trimmed text, upper-cased; "?" for an empty one.
export function initialOf(text: string): string {
  const first = String(text ?? '').trim().codePointAt(0);
  return first === undefined ? '?' : String.fromCodePoint(first).toLocaleUpperCase('tr');
}
