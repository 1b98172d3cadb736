import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../test-support/test-deferred';
import { PassScheduler, type Still } from './pass-scheduler';

// Passes that end when the test says so; each remembers whether its
// generation was still current when it ended.
function passes() {
  const runs: { end: () => void; still: Still }[] = [];
  const pass = (still: Still) => {
    const done = deferred();
    runs.push({ end: () => done.resolve(), still });
    return done.promise;
  };
  return { runs, pass };
}

let allowed: boolean;
let focus: EventTarget;

beforeEach(() => {
  vi.useFakeTimers();
  allowed = true;
  focus = new EventTarget();
});

afterEach(() => {
  vi.useRealTimers();
});

function scheduler() {
  const p = passes();
  const s = new PassScheduler(p.pass, () => allowed, focus);
  return { ...p, s };
}

describe('PassScheduler', () => {
  it('starts one pass 4 s after the last of ten quick changes', async () => {
    const { runs, s } = scheduler();
    s.start();
    for (let k = 0; k < 10; k++) {
      s.changed();
      await vi.advanceTimersByTimeAsync(300);
    }
    await vi.advanceTimersByTimeAsync(3_699);
    expect(runs).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(runs).toHaveLength(1);
  });

  it('runs every 60 s and on focus, and never two at once: one asked for meanwhile runs 500 ms after', async () => {
    const { runs, s } = scheduler();
    s.start();
    await vi.advanceTimersByTimeAsync(4_000);
    expect(runs).toHaveLength(1);
    focus.dispatchEvent(new Event('focus'));
    void s.run();
    expect(runs).toHaveLength(1);
    runs[0]!.end();
    await vi.advanceTimersByTimeAsync(499);
    expect(runs).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(runs).toHaveLength(2);
    runs[1]!.end();
    await vi.advanceTimersByTimeAsync(60_000 - 4_500 - 1);
    expect(runs).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(runs).toHaveLength(3);
    runs[2]!.end();
    await vi.advanceTimersByTimeAsync(0);
    focus.dispatchEvent(new Event('focus'));
    await vi.advanceTimersByTimeAsync(0);
    expect(runs).toHaveLength(4);
  });

  it('does nothing while a pass may not run', async () => {
    const { runs, s } = scheduler();
    allowed = false;
    s.start();
    await s.run();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(runs).toHaveLength(0);
  });

  it('clears every timer when stopped', async () => {
    const { runs, s } = scheduler();
    s.start();
    s.stop();
    s.changed();
    focus.dispatchEvent(new Event('focus'));
    await vi.advanceTimersByTimeAsync(120_000);
    expect(runs).toHaveLength(0);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('disowns the pass in flight and drops the rerun asked for before a sign-out, not one asked for after', async () => {
    const { runs, s } = scheduler();
    void s.run();
    void s.run();
    s.disown();
    expect(runs[0]!.still()).toBe(false);
    runs[0]!.end();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(runs).toHaveLength(1);

    void s.run();
    s.disown();
    void s.run();
    runs[1]!.end();
    await vi.advanceTimersByTimeAsync(500);
    expect(runs).toHaveLength(3);
    expect(runs[2]!.still()).toBe(true);
  });
});
