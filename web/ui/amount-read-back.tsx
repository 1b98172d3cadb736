// What an amount field reads its text as, written out, while the text could be
// read as another number too: "37,250" is thirty-seven thousand lira but
// thirty-seven and a quarter grams. Shown before anything is saved.

import type { Unit } from '../engine';
import { amountReadBack } from '../text/amount-input';

/** "Okunan: ₺37.250,00" in a status line, or nothing while the text reads one way only. */
export function AmountReadBack({ text, unit = 'TRY', class: className }: { text: string; unit?: Unit; class?: string }) {
  const read = amountReadBack(text, unit);
  return read === null ? null : (
    <span class={className ? `okunan ${className}` : 'okunan'} role="status">
      {`Okunan: ${read}`}
    </span>
  );
}

/** Whether the text would show a read-back: a field's hint gives way to it. */
export function readsTwoWays(text: string, unit: Unit = 'TRY'): boolean {
  return amountReadBack(text, unit) !== null;
}
