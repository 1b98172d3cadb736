// Small square badges beside an item's name: the bank's initial on its colour,
// or a picture of the item's kind.

import type { Label } from '../engine';
import { initialOf } from '../engine';
import { categoryVisual } from './category-visuals';
import { bankColor } from './css-values';
import { Icon } from './icon';
import { textColorOn } from './text-color';

export interface KindVisual {
  icon: string;
  bg: string;
}

export const KIND_VISUALS: Readonly<Record<string, KindVisual>> = Object.freeze({
  card: { icon: 'card', bg: 'var(--k-card)' },
  loan: { icon: 'bank', bg: 'var(--k-loan)' },
  installment: { icon: 'bank', bg: 'var(--k-loan)' },
  recurring: { icon: 'repeat', bg: 'var(--k-recurring)' },
  cheque: { icon: 'receipt', bg: 'var(--k-cheque)' },
  note: { icon: 'receipt', bg: 'var(--k-cheque)' },
  overdraft: { icon: 'wallet', bg: 'var(--k-overdraft)' },
  personal_debt: { icon: 'people', bg: 'var(--k-person)' },
});

export type BadgeVariant = 'icon' | 'on-card';

export interface BankBadgeProps {
  name: string | null | undefined;
  bankId?: string | null | undefined;
  color?: string | null | undefined;
  size?: number;
  variant?: BadgeVariant;
}

export function BankBadge({ name, bankId, color, size = 34, variant = 'icon' }: BankBadgeProps) {
  const onCard = variant === 'on-card';
  // A colour that is not a plain "#rrggbb" draws the neutral badge.
  const fill = onCard ? null : bankColor(color);
  const text = name ?? '';
  return (
    <span
      class={onCard ? 'bank-badge on-card' : fill === null ? 'bank-badge neutral' : 'bank-badge'}
      aria-hidden="true"
      data-bank-id={bankId ?? undefined}
      title={text}
      style={{
        width: `${size}px`,
        height: `${size}px`,
        fontSize: `${Math.round(size * 0.42)}px`,
        borderRadius: `${Math.round(size * 0.3)}px`,
        ...(fill !== null && { background: fill, color: textColorOn(fill) }),
      }}
    >
      {initialOf(text)}
    </span>
  );
}

export function LabelBankBadge({
  label,
  size = 34,
  variant = 'icon',
}: {
  label: Label | null | undefined;
  size?: number;
  variant?: BadgeVariant;
}) {
  if (!label?.bank) return null;
  return <BankBadge name={label.bank} bankId={label.bank_id} color={label.color} size={size} variant={variant} />;
}

export function KindBadge({ kind, label }: { kind: string; label: Label | null | undefined }) {
  if (kind === 'card' && label?.bank) return <LabelBankBadge label={label} />;
  if (kind === 'recurring') {
    const visual = categoryVisual(label?.category, label?.name);
    return (
      <span class="od-rozet" aria-hidden="true" style={{ background: visual.bg }}>
        {visual.icon(17)}
      </span>
    );
  }
  const visual = Object.hasOwn(KIND_VISUALS, kind) ? KIND_VISUALS[kind]! : KIND_VISUALS.card!;
  return (
    <span class="od-rozet" aria-hidden="true" style={{ background: visual.bg }}>
      <Icon name={visual.icon} size={17} />
    </span>
  );
}
