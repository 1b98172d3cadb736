import { describe, expect, it } from 'vitest';
import { storableRecord } from './storable-record';

const nested = (levels: number): unknown => {
  let value: unknown = 1;
  for (let k = 1; k < levels; k++) value = [value];
  return { a: value };
};

describe('a record the vault would take', () => {
  it.each<[string, string, string, unknown, boolean]>([
    ['a plain record', 'sources', 'kart', { type: 'card' }, true],
    ['an id of 200 bytes', 'sources', 'ğ'.repeat(100), {}, true],
    ['an id of 202 bytes', 'sources', 'ğ'.repeat(101), {}, false],
    ['an empty entity', '', 'kart', {}, false],
    ['a bell in the id', 'sources', 'ka\u0007rt', {}, false],
    ['a C1 control in the entity', 'sour\u0085ces', 'kart', {}, false],
    ['an emoji in the id', 'sources', 'kart-😀', {}, true],
    ['half an emoji in the id', 'sources', 'kart-\ud83d', {}, false],
    ['half an emoji in a value', 'sources', 'kart', { name: 'a\ude00' }, false],
    ['half an emoji in a member name', 'sources', 'kart', { ['\ud83d']: 1 }, false],
    ['data that is a list', 'sources', 'kart', [1], false],
    ['data that is null', 'sources', 'kart', null, false],
    ['data nested 124 deep', 'sources', 'kart', nested(124), true],
    ['data nested 125 deep', 'sources', 'kart', nested(125), false],
    ['data of more than 1 MiB', 'sources', 'kart', { t: 'x'.repeat(1 << 20) }, false],
  ])('%s', (_name, entity, id, data, taken) => {
    expect(storableRecord(entity, id, data)).toBe(taken);
  });
});
