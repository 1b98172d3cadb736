import { describe, expect, it } from 'vitest';
import type { RecordData } from '../engine';
import { mergeVersions } from './record-merge';

const base: RecordData = { name: 'Kira', amount: 100, terms: { day: 5, rule: 'fixed' }, tags: ['a', 'b'] };

describe('a record changed here and on another device, merged from the version both were made from', () => {
  it.each<[string, RecordData | null, RecordData | null, RecordData | null]>([
    [
      'members changed on one side each',
      { ...base, name: 'Kira (O)' },
      { ...base, amount: 200 },
      { name: 'Kira (O)', amount: 200, terms: { day: 5, rule: 'fixed' }, tags: ['a', 'b'] },
    ],
    [
      'members of one nested object changed on one side each',
      { ...base, terms: { day: 9, rule: 'fixed' } },
      { ...base, terms: { day: 5, rule: 'offset' } },
      { ...base, terms: { day: 9, rule: 'offset' } },
    ],
    ['one member changed on both sides: this device’s value', { ...base, name: 'Kira (O)' }, { ...base, name: 'Kira (N)' }, { ...base, name: 'Kira (O)' }],
    ['a list changed on both sides is one value: this device’s', { ...base, tags: ['a'] }, { ...base, tags: ['a', 'b', 'c'] }, { ...base, tags: ['a'] }],
    ['a member removed here, another added there', { name: 'Kira', terms: base.terms, tags: base.tags }, { ...base, note: 'yeni' }, { name: 'Kira', terms: base.terms, tags: base.tags, note: 'yeni' }],
    ['deleted here, edited there: the deletion wins', null, { ...base, amount: 200 }, null],
    ['edited here, deleted there: the deletion wins', { ...base, amount: 200 }, null, null],
  ])('%s', (_name, ours, theirs, merged) => {
    expect(mergeVersions(base, ours, theirs)).toEqual(merged);
  });

  it('a record made here and there under one id: this device’s members over the other’s', () => {
    expect(mergeVersions(undefined, { name: 'O', amount: 1 }, { name: 'N', note: 'n' })).toEqual({ name: 'O', amount: 1, note: 'n' });
  });
});
