import { useEffect, useRef } from 'preact/hooks';

/** A ref for a field that takes the focus as soon as it is drawn. */
export function useFocusOnMount<T extends HTMLElement>() {
  const ref = useRef<T>(null);
  useEffect(() => ref.current?.focus(), []);
  return ref;
}
