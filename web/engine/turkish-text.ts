// Turkish case rules: "I" lowers to "ı" and "i" uppers to "İ", which the
// default locale gets wrong.

export function turkishLower(text: string): string {
  return text.toLocaleLowerCase('tr');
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
