// One answer to "Ne kadar ödedin?": a radio with its title, its amount, or
// why it cannot be chosen.

import { useLayoutEffect, useRef } from 'preact/hooks';
import { renderEstimated } from '../../ui/render-estimated';
import type { PayChoice } from './pay-form-model';

export interface PayOptionProps {
  value: PayChoice;
  secim: PayChoice;
  onPick: (value: PayChoice) => void;
  title: string;
  amount?: string;
  kapali?: string | undefined;
}

export function PayOption({ value, secim, onPick, title, amount = '', kapali }: PayOptionProps) {
  const radio = useRef<HTMLInputElement>(null);
  const on = secim === value;
  // The chosen answer takes the focus when the form appears; "other" leaves it to its amount field.
  useLayoutEffect(() => {
    if (on && value !== 'other') radio.current?.focus();
  }, []);
  return (
    <label class={`od-opt${on ? ' on' : ''}${kapali ? ' kapali' : ''}`}>
      <input
        ref={radio}
        type="radio"
        name="od-secim"
        value={value}
        checked={on}
        disabled={!!kapali}
        onChange={() => onPick(value)}
      />
      <span class="od-opt-title">
        {title}
        {kapali && <small class="od-opt-neden">{kapali}</small>}
      </span>
      {amount !== '' && <b class="num">{renderEstimated(amount)}</b>}
    </label>
  );
}
