// The top of a pay form: the item's badge, its name over a small line, and
// what is left to pay.

import type { Label } from '../../engine';
import { KindBadge } from '../../ui/badges';
import { renderEstimated } from '../../ui/render-estimated';

export interface PayHeadProps {
  kind: string;
  label: Label | undefined;
  name: string;
  sub: string;
  caption: string;
  amount: string;
  missing?: boolean;
}

export function PayHead({ kind, label, name, sub, caption, amount, missing = false }: PayHeadProps) {
  return (
    <div class="od-head">
      <KindBadge kind={kind} label={label} />
      <div class="od-head-main">
        <b title={name}>{name}</b>
        <small title={sub}>{sub}</small>
      </div>
      <div class="od-head-amt">
        <small>{caption}</small>
        <b class={missing ? 'num od-missing' : 'num'}>{renderEstimated(amount)}</b>
      </div>
    </div>
  );
}
