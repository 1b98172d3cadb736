// Turkish words compared the way people type them: case, Turkish letters and
// punctuation do not matter ("Son Ödeme Tarihi" and "son odeme tarihi" match).

const FOLDED_LETTERS: Record<string, string> = {
  ı: 'i',
  ş: 's',
  ğ: 'g',
  ü: 'u',
  ö: 'o',
  ç: 'c',
  â: 'a',
};

export function foldTurkish(text: string): string {
  // "İ" first: a locale-free lower-casing turns it into "i" plus a combining dot.
  return text
    .replace(/İ/g, 'i')
    .toLowerCase()
    .replace(/[ışğüöçâ]/g, (ch) => FOLDED_LETTERS[ch] ?? ch)
    .replace(/[^a-z0-9]+/g, ' ')
    .trim();
}
