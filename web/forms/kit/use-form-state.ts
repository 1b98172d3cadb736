// The state of one form: the text of every field and the messages of the last
// submission. Values are read and checked only when the form is submitted.

import { useCallback, useRef, useState } from 'preact/hooks';
import { fieldId, type FieldErrors } from '../fields/form-errors';

export type FormValues = Record<string, string>;

export interface FieldBinding {
  id: string;
  name: string;
  value: string;
  onInput: (e: Event) => void;
  'aria-invalid': boolean | undefined;
  'aria-describedby': string;
}

export interface FormState<V extends FormValues> {
  values: V;
  errors: FieldErrors;
  /** Stores the text and removes that field's message. */
  set(key: keyof V & string, text: string): void;
  setErrors(next: FieldErrors | ((old: FieldErrors) => FieldErrors)): void;
  bind(key: keyof V & string): FieldBinding;
}

export function useFormState<V extends FormValues>(start: V | (() => V)): FormState<V> {
  const [values, setValues] = useState<V>(start);
  const [errors, setErrors] = useState<FieldErrors>({});

  const set = useCallback((key: keyof V & string, text: string) => {
    setValues((old) => (old[key] === text ? old : { ...old, [key]: text }));
    setErrors((old) => {
      if (!Object.hasOwn(old, key)) return old;
      const { [key]: _gone, ...rest } = old;
      return rest;
    });
  }, []);

  // One handler per key for the form's lifetime, so inputs are not re-bound on every keystroke.
  const handlers = useRef(new Map<string, (e: Event) => void>());
  const handlerOf = (key: string) => {
    let handler = handlers.current.get(key);
    if (!handler) {
      handler = (e: Event) => set(key, (e.currentTarget as HTMLInputElement).value);
      handlers.current.set(key, handler);
    }
    return handler;
  };

  const bind = (key: keyof V & string): FieldBinding => ({
    id: fieldId(key),
    name: key,
    value: values[key] ?? '',
    onInput: handlerOf(key),
    'aria-invalid': Object.hasOwn(errors, key) ? true : undefined,
    'aria-describedby': `${fieldId(key)}-not`,
  });

  return { values, errors, set, setErrors, bind };
}
