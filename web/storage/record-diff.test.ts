import { describe, expect, it } from 'vitest';
import type { StoredRecord } from '../state/state-records';
import { diffRecords } from './record-diff';

const rec = (entity: string, id: string, data: Record<string, unknown> = {}): StoredRecord => ({ entity, id, data });

describe('diffRecords', () => {
  const cached = [
    rec('sources', 'k1', { a: 1 }),
    rec('sources', 'k2', { a: 2 }),
    rec('payments', 'p1', { amount: 5 }),
    rec('yerel', 'esitleme.durum', { v: 1 }),
    rec('labels', 'k2', { name: 'Kart' }),
  ];

  it.each<[string, StoredRecord[], StoredRecord[], { entity: string; id: string }[]]>([
    ['nothing changed', cached.slice(), [], []],
    ['changed data is sent', [rec('sources', 'k1', { a: 9 }), ...cached.slice(1)], [rec('sources', 'k1', { a: 9 })], []],
    ['a new record is sent', [...cached, rec('owners', 'o1', { name: 'Ev' })], [rec('owners', 'o1', { name: 'Ev' })], []],
    [
      'gone records are deleted, in cache order, except payments and local values',
      [rec('sources', 'k1', { a: 1 })],
      [],
      [
        { entity: 'sources', id: 'k2' },
        { entity: 'labels', id: 'k2' },
      ],
    ],
    [
      'a record added between others is sent alone',
      [...cached.slice(0, 2), rec('payments', 'p0', { amount: 1 }), ...cached.slice(2)],
      [rec('payments', 'p0', { amount: 1 })],
      [],
    ],
    ['a record gone from between others is deleted', [cached[0]!, ...cached.slice(2)], [], [{ entity: 'sources', id: 'k2' }]],
    [
      'a record changed beside one added is sent with it',
      [cached[0]!, rec('sources', 'k2', { a: 3 }), rec('owners', 'o1', {}), ...cached.slice(2)],
      [rec('sources', 'k2', { a: 3 }), rec('owners', 'o1', {})],
      [],
    ],
    ['the same records in another order are no change', cached.slice().reverse(), [], []],
    ['fresh copies of the same data are no change', cached.map((r) => ({ ...r, data: structuredClone(r.data) })), [], []],
    [
      'the same id under another entity is another record',
      [...cached, rec('labels', 'k1', { a: 1 })],
      [rec('labels', 'k1', { a: 1 })],
      [],
    ],
  ])('%s', (_name, next, upserts, deletes) => {
    expect(diffRecords(cached, next)).toEqual({ upserts, deletes });
  });

  it('settles by the text what the member-by-member look cannot', () => {
    const before = [rec('owners', 'o1', { list: [null, 1] }), rec('owners', 'o2', { list: [null, 1] })];
    const next = [rec('owners', 'o1', { list: [undefined, 1] }), rec('owners', 'o2', { list: [undefined, 2] })];
    expect(diffRecords(before, next).upserts).toEqual([rec('owners', 'o2', { list: [null, 2] })]);
  });

  it('sends nothing for a record the state lists twice, unchanged, beside one added', () => {
    // A debt's payment both stored and derived again: one copy in the run
    // that keeps its place, the other after the record added.
    const p = rec('payments', 'p', { amount: 5 });
    const added = rec('sources', 'k9', { a: 9 });
    expect(diffRecords([p, rec('sources', 'k1')], [p, rec('sources', 'k1'), added, p])).toEqual({ upserts: [added], deletes: [] });
  });

  it('never deletes a record the state still has, though the cache lists it twice', () => {
    const a = rec('sources', 'a', { x: 1 });
    expect(diffRecords([a, rec('sources', 'b'), a], [a, rec('sources', 'c')]).deletes).toEqual([{ entity: 'sources', id: 'b' }]);
  });

  it('keys records by entity and id without mixing them up', () => {
    // "a" + NUL + "b|c" and "a|b" + NUL + "c" must stay two keys.
    const before = [rec('a', 'b|c', { x: 1 })];
    expect(diffRecords(before, [rec('a|b', 'c', { x: 1 })]).deletes).toEqual([{ entity: 'a', id: 'b|c' }]);
  });
});
