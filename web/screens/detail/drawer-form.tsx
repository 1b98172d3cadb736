// What the drawer's small forms share: one refusal line at a time whose
// field takes the focus, and a save that closes the form once the state has
// answered, whether the save went through or not (a failed save is reported
// by the application's banner, not here).

import type { Ref } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { useAppActions } from '../../state/app-context';
import type { AppState } from '../../state/store';
import type { Unit } from '../../engine';
import { decimalToMinorOrNull, parseDecimalText } from '../../text/decimal-text';
import { AmountReadBack } from '../../ui/amount-read-back';
import { CancelButton } from '../../ui/modal';
import { useUnsavedInput } from '../../ui/modal-guard';
import { useFocusReturn } from './focus-return';

export interface Refusal {
  text: string;
  field: HTMLInputElement | null;
}

/**
 * `unsaved` says the form holds typed input: leaving the drawer asks first
 * until the input is handed to the save.
 */
export function useDrawerForm(onDone: () => void, unsaved: boolean) {
  const { update } = useAppActions();
  const handOver = useUnsavedInput(unsaved);
  const [refusal, setRefusal] = useState<Refusal | null>(null);
  // A second press of "Kaydet" while the first save runs would store the change twice.
  const saving = useRef(false);
  useFocusReturn();

  useEffect(() => {
    refusal?.field?.focus();
  }, [refusal]);

  return {
    refusal,
    refuse(field: HTMLInputElement | null, text: string): void {
      setRefusal({ field, text });
    },
    invalid(field: HTMLInputElement | null): boolean {
      return refusal !== null && field !== null && refusal.field === field;
    },
    async save(change: (state: AppState) => AppState): Promise<void> {
      if (saving.current) return;
      saving.current = true;
      handOver();
      setRefusal(null);
      await update(change);
      onDone();
    },
  };
}

/**
 * A lira amount typed with or without "₺" or "TL", in kuruş; null when it is
 * not a number, is negative, or is too large to count in kuruş.
 */
export function readLiraText(text: string): number | null {
  const dec = parseDecimalText(text.replace(/₺|tl/gi, '').trim());
  return dec === null || dec.neg ? null : decimalToMinorOrNull(dec, 2);
}

export interface DrawerFieldProps {
  label: string;
  inputRef: Ref<HTMLInputElement>;
  value: string;
  onValue: (value: string) => void;
  invalid: boolean;
  /** The id of the line under the fields: the refusal or the hint. */
  noteId: string;
  type?: 'text' | 'date';
  /** The latest day a date field takes. */
  max?: string;
  placeholder?: string;
  /** An amount of this unit: what it reads is said under it while the text reads two ways. */
  unit?: Unit;
}

/** A labelled input; amounts and rates bring up the decimal keyboard. */
export function DrawerField({ label, inputRef, value, onValue, invalid, noteId, type = 'text', max, placeholder, unit }: DrawerFieldProps) {
  return (
    <label class="ay-field">
      <span>{label}</span>
      <input
        ref={inputRef}
        {...(type === 'date' ? { type: 'date' as const, max } : { type: 'text' as const, inputMode: 'decimal' as const })}
        placeholder={placeholder}
        value={value}
        aria-invalid={invalid}
        aria-describedby={noteId}
        onInput={(e) => onValue(e.currentTarget.value)}
      />
      {unit && <AmountReadBack text={value} unit={unit} />}
    </label>
  );
}

/** Under the fields: the refusal, else the hint; then "Vazgeç" and "Kaydet". */
export function FormFoot({ refusal, hint, noteId, onCancel }: { refusal: Refusal | null; hint: string; noteId: string; onCancel: () => void }) {
  return (
    <>
      {refusal ? (
        <p id={noteId} class="ay-error" role="alert">
          {refusal.text}
        </p>
      ) : (
        <p id={noteId} class="ay-hint">
          {hint}
        </p>
      )}
      <div class="ay-form-actions">
        <CancelButton onCancel={onCancel} />
        <button type="submit" class="btn-primary">
          Kaydet
        </button>
      </div>
    </>
  );
}
