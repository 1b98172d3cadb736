// The fields both pay forms end with: a lira amount, the payment date (never
// after today) and the one refusal line, with what the user typed into them.

import { useState } from 'preact/hooks';
import { AmountReadBack } from '../../ui/amount-read-back';
import { MoneyInput } from './money-input';

export interface PayEntryState {
  amountText: string;
  date: string;
  error: string | null;
  /** An amount was typed or the date changed: leaving the form asks first. */
  typed: boolean;
  /** Editing the amount or the date clears the refusal shown. */
  setAmountText: (text: string) => void;
  setDate: (date: string) => void;
  setError: (message: string) => void;
}

/** No amount, today's date and no refusal, to start. */
export function usePayEntry(today: string): PayEntryState {
  const [entry, setEntry] = useState({ amountText: '', date: today, error: null as string | null });
  return {
    ...entry,
    typed: entry.amountText.trim() !== '' || entry.date !== today,
    setAmountText: (amountText) => setEntry((old) => ({ ...old, amountText, error: null })),
    setDate: (date) => setEntry((old) => ({ ...old, date, error: null })),
    setError: (error) => setEntry((old) => ({ ...old, error })),
  };
}

export function AmountField({ caption, value, onValue }: { caption: string; value: string; onValue: (text: string) => void }) {
  return (
    <label class="od-field od-other">
      <span class="od-cap">{caption}</span>
      <MoneyInput sign="₺" placeholder="0,00" value={value} focusOnAppear onValue={onValue} />
      <AmountReadBack text={value} />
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
