// One call of a panel at a time: while it runs the panel's buttons are
// disabled; a failure's message is what the panel shows under its fields.
// The error is cleared when the next call starts. A panel that is gone when
// the call ends (a sign-out moves the sheet on) is left alone.

import { useEffect, useRef, useState } from 'preact/hooks';
import { failureText } from '../../text/failure-text';

export interface PanelCall {
  busy: boolean;
  hata: string | null;
  setHata(text: string | null): void;
  /** Runs `work` unless a call is running; resolves to whether it succeeded. */
  run(work: () => Promise<unknown>): Promise<boolean>;
}

export function usePanelCall(): PanelCall {
  const [busy, setBusy] = useState(false);
  const [hata, setHata] = useState<string | null>(null);
  const running = useRef(false);
  const live = useRef(true);
  useEffect(
    () => () => {
      live.current = false;
    },
    [],
  );

  async function run(work: () => Promise<unknown>): Promise<boolean> {
    // A second Enter before the render that disables the button.
    if (running.current) return false;
    running.current = true;
    setBusy(true);
    setHata(null);
    try {
      await work();
      return true;
    } catch (failure) {
      if (live.current) setHata(failureText(failure));
      return false;
    } finally {
      running.current = false;
      if (live.current) setBusy(false);
    }
  }

  return { busy, hata, setHata, run };
}
