// Gathering the results of one submission and moving the focus to the first
// field that failed.

import type { FieldResult } from './field-result';

export type FieldErrors = Record<string, string>;

export type Collected<V> = { ok: true; v: V } | { ok: false; errors: FieldErrors };

type ValuesOf<R> = { [K in keyof R]: R[K] extends FieldResult<infer T> ? T : never };

/** The messages of the failed results in the map's key order, or every value. */
export function collectFieldResults<R extends Record<string, FieldResult<unknown>>>(results: R): Collected<ValuesOf<R>> {
  const errors: FieldErrors = {};
  const values: Record<string, unknown> = {};
  let failed = false;
  for (const [key, result] of Object.entries(results)) {
    if (result.ok) values[key] = result.value;
    else {
      errors[key] = result.error;
      failed = true;
    }
  }
  return failed ? { ok: false, errors } : { ok: true, v: values as ValuesOf<R> };
}

export function fieldId(key: string): string {
  return `ek-${key}`;
}

/**
 * Focuses the field of the first error on the next frame, so that a field in a
 * section the same submission opened has been drawn by then.
 */
export function focusFirstError(errors: FieldErrors): void {
  const first = Object.keys(errors)[0];
  if (first === undefined) return;
  requestAnimationFrame(() => document.getElementById(fieldId(first))?.focus());
}
