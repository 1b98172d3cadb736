// One labelled field of the statement form: the control, then its message
// after a refused save, else its hint.

import type { ComponentChildren } from 'preact';

export interface OdFieldProps {
  id: string;
  label: string;
  error?: string | undefined;
  hint?: ComponentChildren;
  children?: ComponentChildren;
}

export function OdField({ id, label, error, hint, children }: OdFieldProps) {
  return (
    <div class="od-field">
      <label for={id}>{label}</label>
      {children}
      {error ? (
        <small class="od-error" role="alert">
          {error}
        </small>
      ) : hint ? (
        <small class="od-hint">{hint}</small>
      ) : null}
    </div>
  );
}
