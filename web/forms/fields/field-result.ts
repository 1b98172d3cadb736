// What checking one input gives: its typed value, or the message shown under
// the field. Checking never throws.

export type FieldResult<T> = { ok: true; value: T } | { ok: false; error: string; tamNumara?: true };

export const REQUIRED_MESSAGE = 'Bunu doldurman gerekiyor';

export function okResult<T>(value: T): FieldResult<T> {
  return { ok: true, value };
}

export function errorResult<T = never>(error: string): FieldResult<T> {
  return { ok: false, error };
}
