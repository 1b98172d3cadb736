// Turkish case rules: "I" lowers to "ı" and "i" uppers to "İ", which the
// default locale gets wrong.

export function turkishLower(text: string): string {
  return text.toLocaleLowerCase('tr');
}

export const turkishCollator = new Intl.Collator('tr');

// The first character of the trimmed text, upper-cased; "?" for an empty one.
export function initialOf(text: string): string {
  const first = String(text ?? '').trim().codePointAt(0);
  return first === undefined ? '?' : String.fromCodePoint(first).toLocaleUpperCase('tr');
}
