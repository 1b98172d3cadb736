// A submission that waits for its saves ignores further submits until it is
// done: a double press must not add the item twice.

import { useRef } from 'preact/hooks';

export function useSingleSubmit(): (run: () => Promise<void> | void) => void {
  const busy = useRef(false);
  return (run) => {
    if (busy.current) return;
    busy.current = true;
    let pending: Promise<void> | void;
    try {
      pending = run();
    } catch (err) {
      busy.current = false;
      throw err;
    }
    if (pending) {
      const done = () => {
        busy.current = false;
      };
      pending.then(done, done);
    } else {
      busy.current = false;
    }
  };
}
