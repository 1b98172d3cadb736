// The last four digits of a card as people and bank lists write them: "1234",
// "**** 1234", "•••• 1234", "5555 55** **** 4444".

// Exactly four digits, with nothing or only mask characters before them.
const MASKED_PREFIX_FORM = /^[\s*xX•·.-]*(\d{4})$/;
// A partly masked number: digits, separators and mask characters only, ending
// in a group of exactly four digits.
const PARTLY_MASKED_FORM = /^[\d\s./_*xX•·-]*[\s./_*xX•·-](\d{4})$/;
const MASK_MARK = /[*xX•]/;
// With this many digits the text is a full card number, not a masked one.
const FULL_NUMBER_DIGITS = 13;

export function last4FromText(text: string): string | null {
  const s = text.trim();
  const plain = MASKED_PREFIX_FORM.exec(s);
  if (plain) return plain[1]!;
  const partly = PARTLY_MASKED_FORM.exec(s);
  if (partly && MASK_MARK.test(s) && s.replace(/\D/g, '').length < FULL_NUMBER_DIGITS) return partly[1]!;
  return null;
}
