// @vitest-environment happy-dom
import type { ComponentType } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInApp, type RenderedApp } from '../test-support/render-in-app';
import { deferred } from '../test-support/test-deferred';
import { LazyView, lazyPart, type LazyPart, type PartPlace } from './lazy-part';
import { runAfterNextFrame } from '../ui/next-frame';
import { preloadWhenIdle } from './preload-parts';

function Greeting({ name }: { name: string }) {
  return <p class="greeting">Merhaba {name}</p>;
}

/** A part whose chunk arrives or fails when the test says so, each time it is asked for. */
function controlledPart() {
  const asks: ReturnType<typeof deferred<ComponentType<{ name: string }>>>[] = [];
  const part = lazyPart(() => {
    const ask = deferred<ComponentType<{ name: string }>>();
    asks.push(ask);
    return ask.promise;
  });
  return { part, asks };
}

let rendered: RenderedApp | null = null;
afterEach(() => {
  rendered?.unmount();
  rendered = null;
});

/** The element once the page shows it: a chunk settles a few turns after its promise. */
async function shown(root: HTMLElement, selector: string): Promise<HTMLElement> {
  return vi.waitFor(() => {
    const found = root.querySelector<HTMLElement>(selector);
    if (!found) throw new Error(`${selector} is not shown`);
    return found;
  });
}

async function draw(part: LazyPart<{ name: string }>, place: PartPlace) {
  rendered = await renderInApp(<LazyView part={part} props={{ name: 'Ada' }} place={place} />);
  return rendered.root;
}

describe('a lazily loaded part', () => {
  it('shows a busy area while its chunk loads, then the part with its props', async () => {
    const { part, asks } = controlledPart();
    const root = await draw(part, 'screen');
    expect(root.querySelector('.parca-yukleniyor.screen')?.getAttribute('aria-busy')).toBe('true');
    asks[0]!.resolve(Greeting);
    expect((await shown(root, '.greeting')).textContent).toBe('Merhaba Ada');
    expect(root.querySelector('.parca-yukleniyor')).toBeNull();
  });

  it('draws at once when its chunk is already loaded, and asks for it only once', async () => {
    const { part, asks } = controlledPart();
    const first = part.load();
    asks[0]!.resolve(Greeting);
    await first;
    const root = await draw(part, 'screen');
    expect(root.querySelector('.greeting')).not.toBeNull();
    await part.load();
    expect(asks).toHaveLength(1);
  });

  it.each<[PartPlace, string]>([
    ['screen', '.hata-siniri[role="alert"]'],
    ['layer', 'section.modal[role="dialog"]'],
  ])('in the %s place, says a failed chunk did not load and loads it again on "Yeniden dene"', async (place, failure) => {
    const { part, asks } = controlledPart();
    const root = await draw(part, place);
    asks[0]!.reject(new TypeError('Failed to fetch dynamically imported module'));
    const said = await shown(root, failure);
    expect(said.textContent).toContain('Bu bölüm yüklenemedi');
    const retry = [...said.querySelectorAll('button')].find((b) => b.textContent?.trim() === 'Yeniden dene')!;
    await act(async () => retry.click());
    expect(asks).toHaveLength(2);
    expect(root.querySelector('.parca-yukleniyor')).not.toBeNull();
    asks[1]!.resolve(Greeting);
    await shown(root, '.greeting');
    expect(root.querySelector(failure)).toBeNull();
  });

  it('closes the open layer from the failure dialog', async () => {
    const { part, asks } = controlledPart();
    const root = await draw(part, 'layer');
    await act(async () => rendered!.navigation().open({ type: 'import' }));
    asks[0]!.reject(new TypeError('Failed to fetch'));
    const close = await shown(root, '.modal-x');
    await act(async () => close.click());
    expect(rendered!.navigation().katman).toBeNull();
  });
});

describe('loading parts ahead of use', () => {
  /** Idle turns the test hands out itself: `nextTurn` once something waits for one. */
  const waiting: (() => void)[] = [];
  const nextTurn = async () => {
    await vi.waitFor(() => expect(waiting).not.toHaveLength(0));
    for (const run of waiting.splice(0)) run();
    await act(async () => {});
  };
  beforeEach(() => {
    waiting.length = 0;
    vi.stubGlobal('requestIdleCallback', (run: () => void) => waiting.push(run));
  });
  afterEach(() => vi.unstubAllGlobals());

  it('asks for the parts one after another from the first idle moment on, and for a failed one again when it is drawn', async () => {
    const parts = [controlledPart(), controlledPart()];
    const asked = () => parts.map((p) => p.asks.length);
    preloadWhenIdle(parts.map((p) => p.part as LazyPart<object>));
    expect(asked()).toEqual([0, 0]);
    await nextTurn();
    expect(asked()).toEqual([1, 0]);
    parts[0]!.asks[0]!.reject(new TypeError('Failed to fetch'));
    // The next part once the one loading has settled.
    await vi.waitFor(() => expect(asked()).toEqual([1, 1]));
    parts[1]!.asks[0]!.resolve(Greeting);
    await draw(parts[0]!.part, 'screen');
    expect(asked()).toEqual([2, 1]);
    expect(parts[1]!.part.loaded()).toBe(Greeting);
  });

  it.each([
    ['runs in the task posted once the next frame is drawn', false, 1],
    ['does not run once called off', true, 0],
  ])('work asked for after the next frame %s', (_, callOff, runs) => {
    const frames: (() => void)[] = [];
    const posted: (() => void)[] = [];
    vi.stubGlobal('requestAnimationFrame', (run: () => void) => frames.push(run));
    vi.stubGlobal(
      'MessageChannel',
      class {
        port1 = { onmessage: null as (() => void) | null, close() {} };
        port2 = { postMessage: () => posted.push(() => this.port1.onmessage?.()) };
      },
    );
    const work = vi.fn();
    const stop = runAfterNextFrame(work);
    if (callOff) stop();
    frames.splice(0).forEach((frame) => frame());
    expect(work).not.toHaveBeenCalled();
    posted.splice(0).forEach((task) => task());
    expect(work).toHaveBeenCalledTimes(runs);
  });

  it('asks for nothing more once called off', async () => {
    const parts = [controlledPart(), controlledPart()];
    const stop = preloadWhenIdle(parts.map((p) => p.part as LazyPart<object>));
    await nextTurn();
    stop();
    vi.useFakeTimers();
    try {
      parts[0]!.asks[0]!.resolve(Greeting);
      await act(async () => {});
      // The task the next part would be asked for in.
      await vi.runAllTimersAsync();
    } finally {
      vi.useRealTimers();
    }
    expect(parts.map((p) => p.asks.length)).toEqual([1, 0]);
  });
});

describe('a part loaded by someone else', () => {
  it('tells those waiting for it once its chunk is in, except those who called off', async () => {
    const chunk = deferred<ComponentType<object>>();
    const part = lazyPart(() => chunk.promise);
    const [kept, calledOff] = [vi.fn(), vi.fn()];
    part.whenLoaded(kept);
    part.whenLoaded(calledOff)();
    const loading = part.load();
    expect(kept).not.toHaveBeenCalled();
    chunk.resolve(() => null);
    await loading;
    expect([kept.mock.calls.length, calledOff.mock.calls.length]).toEqual([1, 0]);
  });
});
