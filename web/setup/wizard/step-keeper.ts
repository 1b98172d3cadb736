// Leaving a step of the wizard. A step that holds typed input registers a
// keeper; every way out of the step (the step bar, "Geri", "İleri", "Sonra
// devam et", Escape) asks it first, so what was typed is saved rather than
// dropped, and a step whose input cannot be saved keeps the user on it.

import { createContext } from 'preact';
import { useContext, useEffect, useRef } from 'preact/hooks';

/** Resolves true when the step may be left: its input is saved, or it had none. */
export type StepKeeper = () => Promise<boolean>;

/** The keeper of the step now shown, if it has one. */
export interface StepKeeperSlot {
  current: StepKeeper | null;
}

export const StepKeeperContext = createContext<StepKeeperSlot>({ current: null });

/** Makes `keeper` (its latest version) the step's keeper while the calling component is mounted. */
export function useStepKeeper(keeper: StepKeeper): void {
  const slot = useContext(StepKeeperContext);
  const latest = useRef(keeper);
  latest.current = keeper;
  useEffect(() => {
    const registered: StepKeeper = () => latest.current();
    slot.current = registered;
    return () => {
      if (slot.current === registered) slot.current = null;
    };
  }, [slot]);
}

/** True when the step in `slot` may be left now. */
export async function mayLeaveStep(slot: StepKeeperSlot): Promise<boolean> {
  const keeper = slot.current;
  return keeper === null || (await keeper());
}
