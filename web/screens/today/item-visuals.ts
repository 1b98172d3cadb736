// The colours and pictures of payable items on Today: the dots of a day in the
// seven-day strip and the icons of the upcoming rows. Every value drawn from
// a label passes the style guard.

import type { Label } from '../../state/item-label';
import { KIND_VISUALS, type KindVisual } from '../../ui/badges';
import { categoryVisual } from '../../ui/category-visuals';
import { safeBackground } from '../../ui/css-values';
import { cardGradient, itemGradient } from '../../state/label-gradients';

const NEUTRAL = 'var(--k-neutral)';

const DOT_BY_KIND: Readonly<Record<string, string>> = Object.freeze({
  loan: 'var(--k-loan)',
  installment: 'var(--k-loan)',
  recurring: 'var(--k-recurring)',
  cheque: 'var(--k-cheque)',
  note: 'var(--k-cheque)',
  overdraft: 'var(--k-overdraft)',
  personal_debt: 'var(--k-person)',
});

/** The colour of an item's dot in the seven-day strip. */
export function itemDotColor(kind: string, label: Label | undefined): string {
  let color: string | null;
  if (kind === 'card') color = cardGradient(label?.gradient);
  else color = itemGradient(label, kind) ?? (kind === 'recurring' ? categoryVisual(label?.category, label?.name).bg : null);
  color ??= Object.hasOwn(DOT_BY_KIND, kind) ? DOT_BY_KIND[kind]! : NEUTRAL;
  return safeBackground(color, NEUTRAL);
}

/** The icon and background of a row's kind; a kind outside the table looks like a card. */
export function kindVisual(kind: string): KindVisual {
  return Object.hasOwn(KIND_VISUALS, kind) ? KIND_VISUALS[kind]! : KIND_VISUALS.card!;
}
