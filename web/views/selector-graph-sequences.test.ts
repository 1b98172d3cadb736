// The oracle of the derived-figure layer over sequences of changes: each
// change made on the state the last one left, so that lists and rows start
// from those of a state that itself started from an earlier one, and now and
// then a state met before taken up again.

import { describe, it } from 'vitest';
import { expectFromNothing, figures } from '../test-support/screen-figures';
import { changes, fixtures, type Case } from '../test-support/state-changes';

// The same pseudo-random picks for every run.
function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

describe('one change after another, each on the state the last one left', () => {
  // Lists and rows start from those of the state before: a series of changes
  // to different items, each seen, none kept from before it.
  const series = [
    'a payment on a card period',
    'a card renamed',
    'a loan installment marked paid',
    'a statement entered',
    'a profile renamed',
    'a payment on a plan charged to a card',
    'a bill renamed',
    'a variable bill paid this month',
    'a loan rate row edited',
    'a profile added and a card given to it',
    'a payment reversed',
  ];
  const byName = new Map(changes);

  it.each(fixtures)('%s', (_, base) => {
    let c = base;
    figures(c);
    for (const name of series) {
      c = byName.get(name)!(c);
      expectFromNothing(c, name);
    }
  }, 120_000);

  // Changes drawn at random from every kind, now and then a state met
  // before taken up again and changed from there.
  const STEPS = 24;
  it.each(fixtures.map(([name, c], k): [string, Case, number] => [name, c, k + 1]))('%s, in a generated order', (_, base, seed) => {
    const random = seeded(seed);
    const met: Case[] = [base];
    let c = base;
    figures(c);
    for (let step = 1; step <= STEPS; step++) {
      let name: string;
      if (met.length > 2 && random() < 0.15) {
        const k = Math.floor(random() * met.length);
        c = met[k]!;
        name = `back to the state of step ${k}`;
      } else {
        // A change that has nothing to change any more (a bill deleted
        // before, then to be renamed) is drawn again.
        let next: Case | null = null;
        name = '';
        while (next === null) {
          const [changeName, change] = changes[Math.floor(random() * changes.length)]!;
          try {
            next = change(c);
            name = changeName;
          } catch {
            next = null;
          }
        }
        c = next;
      }
      met.push(c);
      expectFromNothing(c, `step ${step}: ${name}`);
    }
  }, 240_000);
});
