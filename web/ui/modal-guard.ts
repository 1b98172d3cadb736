// Typed input not yet saved, as the modal around it knows of it. A form
// tells the nearest modal while it holds such input; every way out of that
// modal (Escape, ×, a press beside it, a button that leaves the form) then
// asks before the input is thrown away.

import { createContext } from 'preact';
import { useCallback, useContext, useEffect, useRef } from 'preact/hooks';

export interface LeaveGuard {
  /** Notes (or clears) unsaved input held by `holder`. */
  mark(holder: object, unsaved: boolean): void;
  /** Runs `leave` at once, or once the user confirms, while typed input would be lost. */
  leave(leave: () => void): void;
}

export const ModalGuard = createContext<LeaveGuard | null>(null);

/**
 * Tells the modal around the caller whether the caller holds typed input not
 * yet saved. The function returned says the input has been handed to a save:
 * from then on it is no longer the caller's to lose, so leaving does not ask.
 * It clears the mark at once, not after the next paint, since the save shows
 * its result before it ends and a way out may be taken in between.
 */
export function useUnsavedInput(unsaved: boolean): () => void {
  const guard = useContext(ModalGuard);
  const holder = useRef({}).current;
  const handedOver = useRef(false);
  useEffect(() => {
    guard?.mark(holder, unsaved && !handedOver.current);
    return () => guard?.mark(holder, false);
  }, [guard, holder, unsaved]);
  return useCallback(() => {
    handedOver.current = true;
    guard?.mark(holder, false);
  }, [guard, holder]);
}

/** A way out of the modal around the caller that asks first while typed input would be lost. */
export function useLeave(): (leave: () => void) => void {
  const guard = useContext(ModalGuard);
  return (leave) => (guard ? guard.leave(leave) : leave());
}
