// The one gate between stored values and the page's styles. Labels and
// profiles arrive from imports, older export files and other members of a
// shared profile, so a stored gradient or colour is someone else's text: a
// `url(…)` there would paint their picture over a card face. Only the forms
// this app itself writes pass; anything else takes a neutral fallback. The
// stored values are left as they are.

import { cardGradient } from '../state/label-gradients';

const NUMBER = String.raw`\d+(?:\.\d+)?`;
const HEX6 = '#[0-9a-fA-F]{6}';

/** A reference to one of the sheet's own tokens. */
const TOKEN_REFERENCE = /^var\(--[A-Za-z0-9_-]+\)$/;
/** linear-gradient(<n>deg, #rrggbb[ <n>%], …) with at least two stops. */
const LINEAR_GRADIENT = new RegExp(
  String.raw`^linear-gradient\(\s*${NUMBER}deg(?:\s*,\s*${HEX6}(?:\s+${NUMBER}%)?){2,}\s*\)$`,
);
const BANK_COLOR = new RegExp(`^${HEX6}$`);
const PROFILE_COLOR = /^#(?:[0-9a-fA-F]{3}){1,2}$/;

export const CARD_FALLBACK = 'var(--sir-patlican)';
export const PROFILE_FALLBACK = 'var(--ink-3)';

function text(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

/** The value when it is a token reference or a plain linear gradient of hex stops, else `fallback`. */
export function safeBackground<F>(value: unknown, fallback: F): string | F {
  const v = text(value);
  return v !== null && (TOKEN_REFERENCE.test(v) || LINEAR_GRADIENT.test(v)) ? v : fallback;
}

/** A card face's background: the stored gradient after the older forms are mapped, or the default card. */
export function cardBackground(stored: unknown): string {
  return safeBackground(cardGradient(text(stored)), CARD_FALLBACK);
}

/** A bank colour ("#rrggbb"), or null, which draws the neutral badge. */
export function bankColor(value: unknown): string | null {
  const v = text(value);
  return v !== null && BANK_COLOR.test(v) ? v : null;
}

/** A profile's dot colour: "#rrggbb" or "#rgb", else the muted ink. */
export function profileColor(value: unknown): string {
  const v = text(value);
  return v !== null && PROFILE_COLOR.test(v) ? v : PROFILE_FALLBACK;
}
