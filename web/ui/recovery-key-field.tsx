// The recovery-key text field of the open-failure screen and the restore panel.
// The host normalises what is typed, so the text goes out as it is.

import { useEffect, useRef } from 'preact/hooks';

let fields = 0;

export function RecoveryKeyField(props: {
  value: string;
  onInput(value: string): void;
  onEnter(): void;
  focus?: boolean;
}) {
  const input = useRef<HTMLInputElement>(null);
  const id = useRef(`kurtarma-anahtari-${++fields}`).current;
  useEffect(() => {
    if (props.focus) input.current?.focus();
  }, []);
  return (
    <>
      <label for={id}>Kurtarma anahtarı</label>
      <input
        id={id}
        ref={input}
        type="text"
        value={props.value}
        placeholder="XXXX-XXXX-XXXX-XXXX-XXXX-XXXX"
        autocomplete="off"
        autocapitalize="off"
        spellcheck={false}
        maxLength={40}
        onInput={(e) => props.onInput(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            props.onEnter();
          }
        }}
      />
    </>
  );
}
