// Typed input not yet saved, as the modal around it knows of it. A form
// tells the nearest modal while it holds such input; every way out of that
// modal (Escape, ×, a press beside it, a button that leaves the form) then
// asks before the input is thrown away.

import { createContext } from 'preact';
import { useContext, useEffect, useRef } from 'preact/hooks';

export interface LeaveGuard {
  /** Notes (or clears) unsaved input held by `holder`. */
  mark(holder: object, unsaved: boolean): void;
  /** Runs `leave` at once, or once the user confirms, while typed input would be lost. */
  leave(leave: () => void): void;
}

export const ModalGuard = createContext<LeaveGuard | null>(null);

/** Tells the modal around the caller whether the caller holds typed input not yet saved. */
export function useUnsavedInput(unsaved: boolean): void {
  const guard = useContext(ModalGuard);
  const holder = useRef({}).current;
  useEffect(() => {
    guard?.mark(holder, unsaved);
    return () => guard?.mark(holder, false);
  }, [guard, holder, unsaved]);
}

/** A way out of the modal around the caller that asks first while typed input would be lost. */
export function useLeave(): (leave: () => void) => void {
  const guard = useContext(ModalGuard);
  return (leave) => (guard ? guard.leave(leave) : leave());
}
