// A typed amount or rate: the sign inside the start of the field, a decimal
// keyboard, and the focus when it first appears if asked.

import { useLayoutEffect, useRef } from 'preact/hooks';

export interface MoneyInputProps {
  id?: string;
  /** "₺" or "%". */
  sign: string;
  placeholder: string;
  value: string;
  invalid?: boolean;
  /** Take the focus when the field appears (never again while it stays). */
  focusOnAppear?: boolean;
  onValue: (text: string) => void;
}

export function MoneyInput({ id, sign, placeholder, value, invalid = false, focusOnAppear = false, onValue }: MoneyInputProps) {
  const input = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => {
    if (focusOnAppear) input.current?.focus();
  }, []);
  return (
    <span class="od-money">
      <i aria-hidden="true">{sign}</i>
      <input
        ref={input}
        id={id}
        type="text"
        inputMode="decimal"
        placeholder={placeholder}
        autoComplete="off"
        value={value}
        aria-invalid={invalid ? 'true' : undefined}
        onInput={(e) => onValue(e.currentTarget.value)}
      />
    </span>
  );
}
