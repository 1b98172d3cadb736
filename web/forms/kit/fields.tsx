// The field components of the forms: a labelled field with its note, an input
// with a unit suffix, a segmented control, the day-of-month stepper and the
// collapsible "Diğer bilgiler" section.

import type { ComponentChildren, InputHTMLAttributes } from 'preact';
import { fieldId } from '../fields/form-errors';
import { SmallIcon } from './icons';
import './forms.css';

export interface FormFieldProps {
  k: string;
  label: string;
  error?: string | undefined;
  hint?: ComponentChildren;
  children?: ComponentChildren;
}

export function FormField({ k, label, error, hint, children }: FormFieldProps) {
  return (
    <div class={error ? 'ek-field ek-has-err' : 'ek-field'}>
      <label class="ek-label" for={fieldId(k)}>
        {label}
      </label>
      {children}
      <FieldNote k={k} error={error} hint={hint} />
    </div>
  );
}

export function FieldNote({ k, error, hint }: { k: string; error?: string | undefined; hint?: ComponentChildren }) {
  return error ? (
    <p id={`${fieldId(k)}-not`} class="ek-note ek-err" role="alert">
      {error}
    </p>
  ) : (
    <p id={`${fieldId(k)}-not`} class="ek-note">
      {hint}
    </p>
  );
}

/**
 * A text field's note once the text is as long as the field takes: typing on
 * would change nothing, and would not say why. Else `hint`. Counted as the
 * input's maxLength counts, in UTF-16 units.
 */
export function lengthHint(text: string, max: number, hint?: ComponentChildren): ComponentChildren {
  return text.length >= max ? `En çok ${max} karakter` : hint;
}

export type SuffixInputProps = InputHTMLAttributes<HTMLInputElement> & { suffix?: string | undefined };

export function SuffixInput({ suffix, ...attributes }: SuffixInputProps) {
  return (
    <div class="ek-input">
      <input autocomplete="off" spellcheck={false} {...attributes} />
      {suffix && (
        <span class="ek-suffix" aria-hidden="true">
          {suffix}
        </span>
      )}
    </div>
  );
}

export interface SegmentOption {
  value: string;
  label: string;
  disabled?: boolean;
}

export interface SegmentedControlProps {
  k: string;
  label: string;
  value: string;
  options: readonly SegmentOption[];
  onChange(value: string): void;
}

export function SegmentedControl({ k, label, value, options, onChange }: SegmentedControlProps) {
  return (
    <fieldset class="ek-field ek-fieldset">
      <legend class="ek-label">{label}</legend>
      <div class="ek-seg" role="radiogroup">
        {options.map((option, index) => (
          <label
            key={option.value}
            class={option.value === value ? 'ek-seg-opt on' : 'ek-seg-opt'}
            aria-disabled={option.disabled ? 'true' : undefined}
          >
            <input
              type="radio"
              name={`ek-seg-${k}`}
              id={index === 0 ? fieldId(k) : undefined}
              value={option.value}
              checked={option.value === value}
              disabled={option.disabled}
              onChange={() => onChange(option.value)}
            />
            {option.label}
          </label>
        ))}
      </div>
    </fieldset>
  );
}

export interface DayStepperProps {
  k: string;
  value: string;
  onChange(text: string): void;
  invalid?: boolean | undefined;
}

/** The whole number a stepper press starts from: an empty text is 0, anything not whole is 1. */
function stepperNumber(text: string): number {
  const n = Number(text === '' ? 0 : text);
  return Number.isInteger(n) ? n : 1;
}

export function DayStepper({ k, value, onChange, invalid }: DayStepperProps) {
  const n = stepperNumber(value);
  const step = (by: number) => onChange(String(Math.min(31, Math.max(1, n + by))));
  return (
    <div class="ek-stepper">
      <span class="ek-stepper-pre">Her ayın</span>
      <button type="button" aria-label="Bir gün önce" disabled={n <= 1} onClick={() => step(-1)}>
        <SmallIcon ad="minus" />
      </button>
      <input
        id={fieldId(k)}
        name={k}
        class="num"
        inputMode="numeric"
        autocomplete="off"
        value={value}
        aria-invalid={invalid ? true : undefined}
        aria-describedby={`${fieldId(k)}-not`}
        onInput={(e) => {
          const input = e.currentTarget;
          const kept = input.value.replace(/\D/g, '').slice(0, 2);
          // The input shows what the state holds even when the state does not change.
          if (input.value !== kept) input.value = kept;
          onChange(kept);
        }}
      />
      <button type="button" aria-label="Bir gün sonra" disabled={n >= 31} onClick={() => step(1)}>
        <SmallIcon ad="plus" />
      </button>
    </div>
  );
}

export interface MoreInfoSectionProps {
  open: boolean;
  onToggle(): void;
  summary: string;
  /** Something is filled in inside: "sonra ekleyebilirsin" no longer says what is so. */
  filled?: boolean;
  children?: ComponentChildren;
}

export function MoreInfoSection({ open, onToggle, summary, filled = false, children }: MoreInfoSectionProps) {
  return (
    <section class={open ? 'ek-diger open' : 'ek-diger'}>
      <button type="button" class="ek-diger-head" aria-expanded={open} aria-controls="ek-diger-govde" onClick={onToggle}>
        <span class="ek-diger-ico">
          <SmallIcon ad="list" />
        </span>
        <span class="ek-diger-text">
          <b>Diğer bilgiler</b> <span>({summary})</span>
          {!filled && <small>sonra ekleyebilirsin</small>}
        </span>
        <span class="ek-diger-chev">
          <SmallIcon ad="right" />
        </span>
      </button>
      {open && (
        <div class="ek-diger-body" id="ek-diger-govde">
          {children}
        </div>
      )}
    </section>
  );
}
