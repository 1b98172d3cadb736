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

describe('RecordOrigin.over: a record under a new id', () => {
  const record = (entity: string, id: string, data: RecordData): StoredRecord => ({ entity, id, data });
  const terms = (source: string, from: string | null, day: number): RecordData => ({ source_id: source, statement_day: day, valid_from: from });
  const rate = (kind: string, from: string | null, bp: number): RecordData => ({ target_type: 'source', target_id: 'k', kind, rate_monthly_bp: bp, valid_from: from });
  // Each stored with a member this version does not read, and written without it.
  const written = [
    record('card_terms', 'k|terms|start', terms('k', null, 5)),
    record('card_terms', 'k|terms|2026-02-01', terms('k', '2026-02-01', 6)),
    record('overdraft_terms', 'o|terms|2026-02-01', { source_id: 'o', charge_day: 1, valid_from: '2026-02-01' }),
    record('owners', 'kisisel', { name: 'Ev' }),
    record('rates', 'k|rate|contract|start', rate('contract', null, 400)),
  ];
  const origin = RecordOrigin.read(
    written.map((r, k) => ({ ...r, data: { ...r.data, yeni: k } })),
    () => written,
  );

  // What moved, the record given → what it takes of the stored records' members.
  it.each<[string, RecordOrigin, StoredRecord, RecordData]>([
    ['terms from a day between two rows: those of the row in force that day', origin, record('card_terms', 'k|terms|2026-01-15', terms('k', '2026-01-15', 7)), { yeni: 0 }],
    ['terms from a day after every row: those of the last', origin, record('card_terms', 'k|terms|2026-03-01', terms('k', '2026-03-01', 7)), { yeni: 1 }],
    [
      'terms from a day before every row: those of the first',
      origin,
      record('overdraft_terms', 'o|terms|2026-01-01', { source_id: 'o', charge_day: 2, valid_from: '2026-01-01' }),
      { yeni: 2 },
    ],
    ['terms of another card: none', origin, record('card_terms', 'x|terms|2026-03-01', terms('x', '2026-03-01', 7)), {}],
    ['a rate from another day: that of the rate before it', origin, record('rates', 'k|rate|contract|2026-03-01', rate('contract', '2026-03-01', 450)), { yeni: 4 }],
    ['a rate of another kind: none', origin, record('rates', 'k|rate|overdraft|2026-03-01', rate('overdraft', '2026-03-01', 450)), {}],
    ['a profile moved to a new id', origin.moved('owners', new Map([['kisisel', 'u1']])), record('owners', 'u1', { name: 'Ev' }), { yeni: 3 }],
    [
      'a profile moved twice, and renamed',
      origin.moved('owners', new Map([['kisisel', 'u1']])).moved('owners', new Map([['u1', 'u2']])),
      record('owners', 'u2', { name: 'İş' }),
      { yeni: 3 },
    ],
    ['a record of another entity under the moved id: none', origin.moved('owners', new Map([['kisisel', 'u1']])), record('labels', 'u1', { name: 'Ev' }), {}],
  ])('%s', (_name, from, given, kept) => {
    expect(from.over([given])).toEqual([{ ...given, data: { ...given.data, ...kept } }]);
  });
});
