// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDrawnInSteps } from './drawn-in-steps';

// An observer the test moves: `near(true)` says the list's end came near the view.
let observers: { near(value: boolean): void; disconnected: boolean }[] = [];

function List({ count, query = null, sizes }: { count: number; query?: unknown; sizes?: number[] }) {
  const steps = useDrawnInSteps(count, 'li', query, 10, 10, sizes);
  const rows = Array.from({ length: steps.shown }, (_, k) => (
    <li key={k} data-step-row>
      <button type="button">{k}</button>
    </li>
  ));
  return (
    <ul onFocusIn={steps.onFocusIn}>
      {rows}
      {steps.tail}
    </ul>
  );
}

describe('useDrawnInSteps', () => {
  const root = document.createElement('div');
  document.body.append(root);
  const drawn = () => root.querySelectorAll('[data-step-row]').length;
  const draw = (count: number, query: unknown = null) => act(() => render(<List count={count} query={query} />, root));

  beforeEach(() => {
    observers = [];
    vi.stubGlobal(
      'IntersectionObserver',
      class {
        entry: { near(value: boolean): void; disconnected: boolean };
        constructor(callback: (entries: { isIntersecting: boolean }[]) => void) {
          this.entry = { near: (value) => callback([{ isIntersecting: value }]), disconnected: false };
          observers.push(this.entry);
        }
        observe() {}
        disconnect() {
          this.entry.disconnected = true;
        }
      },
    );
  });

  afterEach(() => {
    render(null, root);
    vi.unstubAllGlobals();
  });

  it('draws a step, then a step more each time the end comes near, up to every row', async () => {
    await draw(25);
    expect([drawn(), root.querySelectorAll('.adim-sonu').length]).toEqual([10, 1]);
    await act(() => observers.at(-1)!.near(false));
    expect(drawn()).toBe(10);
    await act(() => observers.at(-1)!.near(true));
    expect(drawn()).toBe(20);
    await act(() => observers.at(-1)!.near(true));
    expect([drawn(), root.querySelectorAll('.adim-sonu').length]).toEqual([25, 0]);
    expect(observers.every((o) => o.disconnected)).toBe(true);
  });

  it('draws on when the focus reaches the last drawn rows, so Tab goes through every row', async () => {
    await draw(25);
    await act(() => root.querySelectorAll('button')[2]!.focus());
    expect(drawn()).toBe(10);
    await act(() => root.querySelectorAll('button')[9]!.focus());
    expect(drawn()).toBe(20);
    expect(document.activeElement?.textContent).toBe('9');
  });

  it('starts again from the first step for a new query', async () => {
    await draw(25, 'a');
    await act(() => observers.at(-1)!.near(true));
    expect(drawn()).toBe(20);
    await draw(25, 'ab');
    expect(drawn()).toBe(10);
  });

  it('counts what rows of their own sizes hold, and draws a row larger than a step whole', async () => {
    const sizes = [6, 6, 25, 1, 1, 1];
    await act(() => render(<List count={sizes.length} sizes={sizes} />, root));
    const steps = [drawn()];
    while (root.querySelector('.adim-sonu')) {
      await act(() => observers.at(-1)!.near(true));
      steps.push(drawn());
    }
    // 12 held after the first step of 10; then the large row alone (37), then the rest.
    expect(steps).toEqual([2, 3, 6]);
  });

  it('draws every row where nothing can tell when the end comes near', async () => {
    vi.stubGlobal('IntersectionObserver', undefined);
    await draw(25);
    expect(drawn()).toBe(25);
  });
});
