// The display text of an amount: "." groups thousands, "," marks decimals,
// the minus sign is U+2212 and shows only when a non-zero digit does.

import type { Money, Unit } from './money';
import { divRound, unitInfo } from './money';

export type MoneyStyle = 'auto' | 'full' | 'compact' | 'summary';

export interface FormatMoneyOptions {
  unit?: Unit;
  style?: MoneyStyle;
  symbol?: 'prefix' | 'suffix';
  estimated?: boolean;
}

// Appended to estimated amounts; screens split rendered texts on it to style
// the mark apart.
export const estimatedSuffix = ' (yaklaşık)';

const MINUS = '\u2212';

function groupThousands(whole: bigint): string {
  return whole.toString().replace(/\B(?=(\d{3})+(?!\d))/g, '.');
}

// h hundredths as "1,5", "1,05" or "1".
function shortForm(h: bigint): string {
  const fraction = (h % 100n).toString().padStart(2, '0').replace(/0+$/, '');
  return groupThousands(h / 100n) + (fraction ? `,${fraction}` : '');
}

function compactDigits(wholeUnits: bigint): string {
  if (wholeUnits >= 1_000_000_000n) return `${shortForm(divRound(wholeUnits * 100n, 1_000_000_000n))} Mr`;
  if (wholeUnits >= 1_000_000n) {
    const h = divRound(wholeUnits * 100n, 1_000_000n);
    return h >= 100_000n ? '1 Mr' : `${shortForm(h)} Mn`;
  }
  return groupThousands(wholeUnits);
}

function digitText(magnitude: bigint, unit: Unit, style: string): string {
  const minor = BigInt(unitInfo(unit).minor);
  // Gold keeps its grams in every style: 22,5 gr is not 23 gr. Only a compact
  // text of a million grams or more is shortened.
  const keepsGrams = unit === 'XAU_G' && (style === 'summary' || magnitude < 1_000_000n * minor);
  if ((style === 'summary' || style === 'compact') && !keepsGrams) {
    const wholeUnits = divRound(magnitude, minor);
    return style === 'compact' ? compactDigits(wholeUnits) : groupThousands(wholeUnits);
  }
  const whole = groupThousands(magnitude / minor);
  const width = unit === 'XAU_G' ? 3 : 2;
  let fraction = (magnitude % minor).toString().padStart(width, '0');
  if (unit === 'XAU_G') fraction = fraction.replace(/0+$/, '');
  else if (style === 'auto' && /^0+$/.test(fraction)) fraction = '';
  return fraction ? `${whole},${fraction}` : whole;
}

export function formatMoney(amount: Money, options: FormatMoneyOptions = {}): string {
  if (!Number.isSafeInteger(amount)) throw new RangeError(`tutar güvenli tam sayı değil: ${String(amount)}`);
  const unit = options.unit ?? 'TRY';
  const info = unitInfo(unit);
  const style = options.style ?? 'auto';
  const suffix = unit === 'XAU_G' || options.symbol === 'suffix';
  const digits = digitText(BigInt(Math.abs(amount)), unit, style);
  const sign = amount < 0 && /[1-9]/.test(digits) ? MINUS : '';
  const text = suffix ? `${sign}${digits} ${info.code}` : `${sign}${info.symbol ?? ''}${digits}`;
  return options.estimated ? text + estimatedSuffix : text;
}
