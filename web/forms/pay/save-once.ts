// A form that saves once and then closes: a second press while the save is on
// its way would store the same entry twice, and a form the user closed
// meanwhile must not close whatever layer is open by then.

import { useEffect, useRef } from 'preact/hooks';

export interface SaveOnce {
  /** True for the first call only: the save may start. */
  start(): boolean;
  /** The form is still on screen. */
  shown(): boolean;
}

export function useSaveOnce(): SaveOnce {
  const saving = useRef(false);
  const shown = useRef(true);
  useEffect(
    () => () => {
      shown.current = false;
    },
    [],
  );
  return {
    start: () => {
      if (saving.current) return false;
      saving.current = true;
      return true;
    },
    shown: () => shown.current,
  };
}
