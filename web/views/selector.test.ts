import { describe, expect, it } from 'vitest';
import { callsDuring, everySelector, finished, fromScratch, selector, selectorInSteps, type Steps } from './selector';

// A selector that counts how often it works its figure out.
function counted<T>(compute: (inputs: readonly [object, string]) => T) {
  let made = 0;
  const select = selector('counted', {
    inputs: (state: object, month: string) => [state, month] as const,
    key: ([, month]) => month,
    compute: (inputs) => {
      made += 1;
      return compute(inputs);
    },
  });
  return { select, made: () => made };
}

describe('a selector', () => {
  it.each<[string, (select: (state: object, month: string) => unknown, a: object, b: object) => unknown[]]>([
    ['asked again with the very same inputs', (select, a) => [select(a, 'm1'), select(a, 'm1')]],
    ['asked for two states alive at once, turn by turn', (select, a, b) => [select(a, 'm1'), select(b, 'm1'), select(a, 'm1'), select(b, 'm1')]],
    ['asked for two keys of one state, turn by turn', (select, a) => [select(a, 'm1'), select(a, 'm2'), select(a, 'm1'), select(a, 'm2')]],
  ])('%s, works each figure out once', (_, ask) => {
    const { select, made } = counted(([state, month]) => ({ state, month }));
    const results = ask(select, { a: 1 }, { b: 2 });
    expect(made()).toBe(new Set(results).size);
  });

  it('works the figure out again for other inputs, and never holds a state for a later one that merely looks the same', () => {
    const { select, made } = counted(([state, month]) => ({ state, month }));
    const first = select({ same: true }, 'm1');
    const second = select({ same: true }, 'm1');
    expect(second).not.toBe(first);
    expect(made()).toBe(2);
  });

  it('hands its latest results of the same key to start from, the latest used first', () => {
    const starts: (readonly number[])[] = [];
    const select = selector('summed', {
      inputs: (list: readonly number[], key: string) => [list, key] as const,
      key: ([, key]) => key,
      compute: ([list], recent): number => {
        starts.push(recent.map((held) => held.value));
        return list.reduce((sum, value) => sum + value, 0);
      },
      recent: 2,
    });
    const one = [1];
    const two = [2];
    select(one, 'a');
    select(two, 'a');
    select([5], 'b');
    // Used again: it is what the next new result of its key starts from.
    select(one, 'a');
    select([3], 'a');
    expect(starts).toEqual([[], [1], [], [1, 2]]);
  });

  it('works everything out anew within `fromScratch`, and keeps nothing of it for later', () => {
    const { select, made } = counted(([state]) => ({ state }));
    const state = {};
    const held = select(state, 'm1');
    const fresh = fromScratch(() => select(state, 'm1'));
    expect(fresh).toStrictEqual(held);
    expect(fresh).not.toBe(held);
    expect(select(state, 'm1')).toBe(held);
    expect(made()).toBe(2);
  });

  it('tells what it holds without working anything out', () => {
    const { select, made } = counted(([state]) => ({ state }));
    const state = {};
    expect(select.held(state, 'm1')).toBeUndefined();
    const value = select(state, 'm1');
    expect(select.held(state, 'm1')).toBe(value);
    expect(made()).toBe(1);
  });

  it('reports every call made during some work, in the order they end, with the selector that made it', () => {
    const inner = selector('inner', { inputs: (n: number) => [n] as const, compute: ([n]) => n * 2 });
    const outer = selector('outer', { inputs: (n: number) => [inner(n)] as const, compute: ([twice]) => twice + inner(1) });
    const calls = callsDuring(() => [outer(4), outer(4)]);
    expect(calls.map((call) => [call.selector.selectorName, call.args, call.value, call.caller?.selectorName ?? null])).toEqual([
      ['inner', [4], 8, 'outer'],
      ['inner', [1], 2, 'outer'],
      ['outer', [4], 10, null],
      // Remembered: its inputs are asked again, its figure is not.
      ['inner', [4], 8, 'outer'],
      ['outer', [4], 10, null],
    ]);
    expect(everySelector()).toEqual(expect.arrayContaining([inner, outer]));
  });
});

describe('a selector worked out in steps', () => {
  let made = 0;
  const listed = selectorInSteps('listed', {
    inputs: (state: { items: readonly number[] }) => [state] as const,
    compute: function* ([state]): Steps<number[]> {
      made += 1;
      const out: number[] = [];
      for (const item of state.items) {
        out.push(item * 10);
        yield;
      }
      return out;
    },
  });

  it('keeps the figure once its steps are done, and ends at once when asked again', () => {
    const state = { items: [1, 2, 3] };
    const steps = listed.steps(state);
    steps.next();
    expect(listed.kept(state)).toBeUndefined();
    expect(finished(steps)).toEqual([10, 20, 30]);
    expect(listed.kept(state)).toEqual([10, 20, 30]);
    expect(listed.steps(state).next()).toEqual({ done: true, value: [10, 20, 30] });
    expect(listed.whole(state)).toBe(listed.kept(state));
    expect(made).toBe(1);
  });

  it('reports the calls its steps make as its own, once its last step is done', () => {
    const doubled = selector('doubled', { inputs: (n: number) => [n] as const, compute: ([n]) => n * 2 });
    const summed = selectorInSteps('summed', {
      inputs: (state: { items: readonly number[] }) => [state] as const,
      compute: function* ([state]): Steps<number> {
        let sum = 0;
        for (const item of state.items) {
          sum += doubled(item);
          yield;
        }
        return sum;
      },
    });
    const state = { items: [1, 2] };
    const calls = callsDuring(() => {
      const steps = summed.steps(state);
      steps.next();
      // Another selector asked between two steps is not the steps' own.
      doubled(7);
      finished(steps);
    });
    expect(calls.map((call) => [call.selector.selectorName, call.value, call.caller?.selectorName ?? null])).toEqual([
      ['doubled', 2, 'summed'],
      ['doubled', 14, null],
      ['doubled', 4, 'summed'],
      ['summed', 6, null],
    ]);
  });
});
