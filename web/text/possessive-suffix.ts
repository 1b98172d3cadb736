// The possessive ending after a number as Turkish speaks it: "%82'si",
// "Ayın 3'ü". The ending follows the vowel of the last spoken word, so it
// goes by the last digit, by the tens for a round number, and "yüz" for 100.

const BY_LAST_DIGIT = ["", "'i", "'si", "'ü", "'ü", "'i", "'sı", "'si", "'i", "'u"] as const;
const BY_TENS = ["", "'u", "'si", "'u", "'ı", "'si", "'ı", "'i", "'i", "'ı"] as const;

/** For a whole number from 0 to 100; 0 reads "sıfır" and takes "'ı". */
export function possessiveSuffix(n: number): string {
  if (!Number.isInteger(n) || n < 0 || n > 100) throw new RangeError(`iyelik eki için sayı 0 ile 100 arasında olmalı: ${n}`);
  if (n === 100) return "'ü";
  if (n === 0) return "'ı";
  const last = n % 10;
  return last === 0 ? BY_TENS[n / 10]! : BY_LAST_DIGIT[last]!;
}
