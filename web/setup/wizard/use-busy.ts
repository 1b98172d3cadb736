// A save button's running state: set before the first await, so a second press
// in the same moment finds it and does nothing; cleared when the save settles.

import { useRef, useState } from 'preact/hooks';

export function useBusy(): [boolean, (run: () => Promise<void>) => Promise<void>] {
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  async function whileBusy(run: () => Promise<void>): Promise<void> {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await run();
    } finally {
      running.current = false;
      setBusy(false);
    }
  }
  return [busy, whileBusy];
}
