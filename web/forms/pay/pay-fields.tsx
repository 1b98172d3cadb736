// The fields both pay forms end with: a lira amount, the payment date (never
// after today) and the one refusal line.

import { MoneyInput } from './money-input';

export function AmountField({ caption, value, onValue }: { caption: string; value: string; onValue: (text: string) => void }) {
  return (
    <label class="od-field od-other">
      <span class="od-cap">{caption}</span>
      <MoneyInput sign="₺" placeholder="0,00" value={value} focusOnAppear onValue={onValue} />
    </label>
  );
}

export function PaidOnField({ value, today, onValue }: { value: string; today: string; onValue: (date: string) => void }) {
  return (
    <label class="od-field">
      <span class="od-cap">Ödeme tarihi</span>
      <input type="date" value={value} max={today} onInput={(e) => onValue(e.currentTarget.value)} />
    </label>
  );
}

export function PayError({ message }: { message: string | null }) {
  return message ? (
    <p class="od-error" role="alert">
      {message}
    </p>
  ) : null;
}
