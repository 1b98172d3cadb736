import { describe, expect, it } from 'vitest';
import type { RecordData } from '../engine';
import type { StoredRecord } from '../state/state-records';
import { RecordOrigin, withChanges } from './record-origin';

const parsed = (text: string) => JSON.parse(text) as RecordData;

describe('withChanges: the stored record with the members this version changed', () => {
  // stored, this version's writing of it as read, its writing now → stored.
  it.each<[string, string, string, string, string]>([
    ['nothing changed', '{"a":1,"yeni":2}', '{"a":1}', '{"a":1}', '{"a":1,"yeni":2}'],
    ['a member changed', '{"a":1,"b":"x","yeni":2}', '{"a":1,"b":"x"}', '{"a":5,"b":"x"}', '{"a":5,"b":"x","yeni":2}'],
    ['a member this version no longer writes', '{"a":1,"silindi":"2026-03-01","yeni":2}', '{"a":1,"silindi":"2026-03-01"}', '{"a":1}', '{"a":1,"yeni":2}'],
    ['a member this version adds', '{"a":1}', '{"a":1}', '{"a":1,"b":null}', '{"a":1,"b":null}'],
    ['a member stored in a form of its own, unchanged', '{"a":1}', '{"a":1,"f":"monthly"}', '{"a":2,"f":"monthly"}', '{"a":2}'],
    ['an object member changed: what this version does not write in it stays', '{"o":{"x":1,"yeni":{"v":2}}}', '{"o":{"x":1}}', '{"o":{"x":3}}', '{"o":{"x":3,"yeni":{"v":2}}}'],
    ['an object member changed two levels down', '{"o":{"p":{"x":1,"yeni":2}}}', '{"o":{"p":{"x":1}}}', '{"o":{"p":{"x":4}}}', '{"o":{"p":{"x":4,"yeni":2}}}'],
    ['an object member turned into a number', '{"o":{"x":1,"yeni":2}}', '{"o":{"x":1}}', '{"o":7}', '{"o":7}'],
    ['a list changed: taken whole', '{"l":[{"x":1,"yeni":2}]}', '{"l":[{"x":1}]}', '{"l":[{"x":1},{"x":2}]}', '{"l":[{"x":1},{"x":2}]}'],
    ['a member named __proto__ kept as a member', '{"__proto__":{"v":1},"a":1}', '{"a":1}', '{"a":2}', '{"__proto__":{"v":1},"a":2}'],
  ])('%s', (_name, stored, before, after, expected) => {
    const result = withChanges(parsed(stored), parsed(before), parsed(after));
    expect(Object.getPrototypeOf(result)).toBe(Object.prototype);
    expect(result).toEqual(parsed(expected));
  });

  it('gives the stored object itself when nothing changed', () => {
    const stored = parsed('{"a":1,"yeni":2}');
    expect(withChanges(stored, { a: 1 }, { a: 1 })).toBe(stored);
  });
});

describe('RecordOrigin.over', () => {
  const record = (entity: string, id: string, data: RecordData): StoredRecord => ({ entity, id, data });
  const stored = [record('sources', 'k', { limit: 1, yeni: true }), record('statements', 'e', { amount: 5 })];
  // The state read from `stored` wrote the card, and no statement: it set that one aside.
  const origin = RecordOrigin.read(stored, () => [record('sources', 'k', { limit: 1 })]);

  it('gives the stored record where this version wrote the same, and its change where it wrote otherwise', () => {
    expect(origin.over([record('sources', 'k', { limit: 1 })])).toEqual([stored[0]]);
    expect(origin.over([record('sources', 'k', { limit: 2 })])).toEqual([record('sources', 'k', { limit: 2, yeni: true })]);
  });

  it('gives a record as it comes where nothing of it is stored, or this version did not write it from what it read', () => {
    const added = record('sources', 'yeni', { limit: 3 });
    const statement = record('statements', 'e', { amount: 6 });
    expect(origin.over([added, statement])).toEqual([added, statement]);
  });
});
