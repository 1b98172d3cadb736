// The texts an edit form starts from: stored minor units written back the way
// the user would type them, so that saving an untouched form stores the same
// amounts again.

/** The amount ÷ scale with "," as the decimal mark, no grouping and at most `maxFraction` digits (rounded). */
function scaledText(amount: number, scale: number, maxFraction: number): string {
  const negative = amount < 0;
  let magnitude = BigInt(Math.abs(Math.trunc(amount)));
  let divisor = BigInt(scale);
  let digits = String(scale).length - 1;
  while (digits > maxFraction) {
    magnitude = (magnitude + 5n) / 10n;
    divisor /= 10n;
    digits -= 1;
  }
  const whole = magnitude / divisor;
  const fraction = digits === 0 ? '' : (magnitude % divisor).toString().padStart(digits, '0').replace(/0+$/, '');
  return `${negative ? '-' : ''}${whole}${fraction ? `,${fraction}` : ''}`;
}

/**
 * The text of a stored amount or rate in an edit form; empty for none. Rates
 * in basis points use scale 100 and so read as percent; gram gold scale 1000.
 */
export function minorToInputText(amount: number | null | undefined, scale = 100): string {
  if (amount === null || amount === undefined) return '';
  const text = scaledText(amount, scale, 6);
  // "12,345" would read back as twelve thousand three hundred and forty-five:
  // one comma before exactly three digits after one to three leading digits
  // is a thousands mark. A trailing zero keeps it a decimal mark.
  return /^-?[1-9]\d{0,2},\d{3}$/.test(text) ? `${text}0` : text;
}

/** As `minorToInputText` with at most 2 fraction digits; the card edit form's amounts and rates. */
export function minorToEditText(amount: number | null | undefined, scale = 100): string {
  if (amount === null || amount === undefined) return '';
  return scaledText(amount, scale, 2);
}
