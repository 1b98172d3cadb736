// When sync passes run: 4 seconds after the last change (every change
// restarts the wait), every 60 seconds, whenever the window gains focus, and
// when asked. Passes never overlap: one asked for while another runs becomes
// a single rerun half a second after it. A sign-out moves on the generation,
// so that a pass still in flight knows its result is no longer wanted.

export const changeWaitMs = 4_000;
export const tickMs = 60_000;
export const rerunAfterMs = 500;

/** True while the generation the pass started in is still the current one. */
export type Still = () => boolean;

export class PassScheduler {
  private running = false;
  private rerunWanted = false;
  private generation = 0;
  private wait: ReturnType<typeof setTimeout> | undefined;
  private rerun: ReturnType<typeof setTimeout> | undefined;
  private tick: ReturnType<typeof setInterval> | undefined;
  private started = false;
  private readonly onFocus = () => void this.run();

  /**
   * `pass`: one pass; it handles its own failures. `canRun`: whether a pass
   * may start now (signed in, sync on, an identity held). `focusTarget`: the
   * window whose focus starts a pass.
   */
  constructor(
    private readonly pass: (still: Still) => Promise<void>,
    private readonly canRun: () => boolean,
    private readonly focusTarget: EventTarget | null = typeof window === 'undefined' ? null : window,
  ) {}

  /** Runs a pass now, or asks for one more after the running one. Resolves when this call is done. */
  async run(): Promise<void> {
    if (!this.canRun()) return;
    if (this.running) {
      this.rerunWanted = true;
      return;
    }
    this.running = true;
    const generation = this.generation;
    try {
      await this.pass(() => generation === this.generation);
    } finally {
      this.running = false;
      // A rerun asked for before a sign-out was dropped with it; one asked for
      // since belongs to the new session.
      if (this.rerunWanted) {
        this.rerunWanted = false;
        clearTimeout(this.rerun);
        this.rerun = setTimeout(() => void this.run(), rerunAfterMs);
      }
    }
  }

  /** Asks for one more pass after the running one (a change came in while it ran). */
  again(): void {
    this.rerunWanted = true;
  }

  /** The raw state changed: the wait starts over. */
  changed(): void {
    if (!this.started) return;
    clearTimeout(this.wait);
    this.wait = setTimeout(() => void this.run(), changeWaitMs);
  }

  /** Sync became possible (loaded, signed in, turned on): the triggers start, the wait first. */
  start(): void {
    if (!this.started) {
      this.started = true;
      this.tick = setInterval(() => void this.run(), tickMs);
      this.focusTarget?.addEventListener('focus', this.onFocus);
    }
    this.changed();
  }

  /** Sync stopped (signed out, turned off, unmounted): every timer is cleared. */
  stop(): void {
    this.started = false;
    clearTimeout(this.wait);
    clearTimeout(this.rerun);
    clearInterval(this.tick);
    this.wait = this.rerun = this.tick = undefined;
    this.rerunWanted = false;
    this.focusTarget?.removeEventListener('focus', this.onFocus);
  }

  /** A sign-out or account deletion: the pass in flight drops its result, a rerun asked for is dropped. */
  disown(): void {
    this.generation += 1;
    this.rerunWanted = false;
    clearTimeout(this.rerun);
    this.rerun = undefined;
  }
}
