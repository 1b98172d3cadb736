// The texts an edit form starts from: stored minor units written back the way
// the user would type them, so that saving an untouched form stores the same
// amounts again.

import type { Unit } from '../../engine';
import { unitDecimals } from '../../text/decimal-text';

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

/** The text of a stored rate in basis points in an edit form, as percent ("4,25"); empty for none. */
export function minorToInputText(amount: number | null | undefined, scale = 100): string {
  if (amount === null || amount === undefined) return '';
  return scaledText(amount, scale, 6);
}

/** As `minorToInputText` with at most 2 fraction digits; the card edit form's minimum rate. */
export function minorToEditText(amount: number | null | undefined, scale = 100): string {
  if (amount === null || amount === undefined) return '';
  return scaledText(amount, scale, 2);
}

/**
 * The text of a stored amount of `unit` in an edit form, thousands grouped as
 * the screens write them ("23.855,15", "12,345" grams); empty for none. A
 * whole amount of a thousand or more carries its decimals ("2.500,00"), so
 * that its one group mark cannot be taken for a decimal mark.
 */
export function amountToInputText(amount: number | null | undefined, unit: Unit = 'TRY'): string {
  if (amount === null || amount === undefined) return '';
  const decimals = unitDecimals(unit);
  const scale = 10n ** BigInt(decimals);
  const magnitude = BigInt(Math.abs(Math.trunc(amount)));
  const whole = (magnitude / scale).toString().replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  let fraction = (magnitude % scale).toString().padStart(decimals, '0');
  // Grams keep only the digits they need; lira, dollars and euros both or none.
  if (unit === 'XAU_G') fraction = fraction.replace(/0+$/, '');
  else if (/^0+$/.test(fraction)) fraction = '';
  if (fraction === '' && magnitude >= 1000n * scale) fraction = unit === 'XAU_G' ? '0' : '00';
  return `${amount < 0 ? '-' : ''}${whole}${fraction ? `,${fraction}` : ''}`;
}
