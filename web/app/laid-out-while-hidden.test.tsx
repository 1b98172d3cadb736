// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { useRef } from 'preact/hooks';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useLaidOutWhileHidden } from './laid-out-while-hidden';

// The idle moments, run by the test.
let idle: (() => void)[] = [];
const runIdle = () => {
  const waiting = idle;
  idle = [];
  for (const run of waiting) run();
};

let root: HTMLElement;
// The boxes read, in order.
let reads: Element[];

function Screen({ hidden, rows }: { hidden: boolean; rows: number }) {
  const element = useRef<HTMLDivElement>(null);
  useLaidOutWhileHidden(element, hidden);
  return (
    <div ref={element} hidden={hidden}>
      <ul>
        {Array.from({ length: rows }, (_, k) => (
          <li key={k}>{k}</li>
        ))}
      </ul>
    </div>
  );
}

async function draw(hidden: boolean, rows: number) {
  await act(async () => render(<Screen hidden={hidden} rows={rows} />, root));
  // Mutation records are delivered in a microtask.
  await Promise.resolve();
}

beforeEach(() => {
  idle = [];
  vi.stubGlobal('requestIdleCallback', (run: () => void) => idle.push(run));
  root = document.createElement('div');
  document.body.append(root);
  reads = [];
  vi.spyOn(HTMLUListElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    reads.push(this);
    return new DOMRect();
  });
});

afterEach(() => {
  render(null, root);
  root.remove();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('a screen kept hidden', () => {
  it('is laid out at the idle moment after it is hidden, and after each later change, once however many changes came', async () => {
    await draw(false, 1);
    await draw(true, 1);
    expect(reads).toEqual([]);
    runIdle();
    expect(reads).toEqual([root.querySelector('ul')]);

    await draw(true, 2);
    await draw(true, 3);
    expect(idle).toHaveLength(1);
    runIdle();
    expect(reads).toHaveLength(2);
    runIdle();
    expect(reads).toHaveLength(2);
  });

  it('is not read while shown, nor after it was shown again or taken away before the idle moment', async () => {
    await draw(false, 1);
    await draw(false, 2);
    runIdle();
    expect(reads).toEqual([]);

    await draw(true, 2);
    await draw(false, 2);
    runIdle();
    await draw(true, 3);
    await act(async () => render(null, root));
    runIdle();
    expect(reads).toEqual([]);
  });
});
