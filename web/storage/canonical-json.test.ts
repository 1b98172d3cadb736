import { describe, expect, it } from 'vitest';
import { canonicalForm, canonicalJson, canonicalText, sameCanonical } from './canonical-json';

describe('canonicalJson', () => {
  it.each([
    ['sorts keys at every depth', { b: 1, a: { d: [{ z: 1, y: 2 }], c: null } }, '{"a":{"c":null,"d":[{"y":2,"z":1}]},"b":1}'],
    ['drops absent members', { a: 1, b: undefined, c: { d: undefined } }, '{"a":1,"c":{}}'],
    ['writes absent list items as null', [1, undefined, 'x'], '[1,null,"x"]'],
    ['keeps list order', [3, 1, 2], '[3,1,2]'],
    ['orders by code unit, not locale', { b: 1, B: 2, ç: 3, c: 4 }, '{"B":2,"b":1,"c":4,"ç":3}'],
    ['leaves scalars alone', 'metin', '"metin"'],
    ['keeps null', null, 'null'],
  ])('%s', (_name, value, text) => expect(canonicalText(value)).toBe(text));

  it('treats reordered keys, added absent members and absent items as no change', () => {
    const stored = canonicalText({ id: 'a', list: [null, 2], extra: null });
    expect(canonicalText({ list: [undefined, 2], extra: null, id: 'a', gone: undefined })).toBe(stored);
  });

  it('keeps a "__proto__" key as an ordinary member', () => {
    const value = JSON.parse('{"__proto__":{"x":1},"a":2}');
    const canonical = canonicalJson(value) as Record<string, unknown>;
    expect(Object.getPrototypeOf(canonical)).toBe(Object.prototype);
    expect(JSON.stringify(canonical)).toBe('{"__proto__":{"x":1},"a":2}');
  });
});

describe('canonicalForm', () => {
  it.each<[string, unknown]>([
    ['data parsed from canonical JSON', JSON.parse('{"a":[1,{"b":null,"c":"x"}],"d":{"__proto__":{"x":1}}}')],
    ['a scalar', 'metin'],
    ['an empty list', []],
  ])('keeps %s as it is', (_name, value) => {
    expect(canonicalForm(value)).toBe(value);
  });

  it.each<[string, unknown]>([
    ['keys out of order deep inside', { a: [{ c: 1, b: 2 }] }],
    ['an absent member', { a: 1, b: undefined }],
    ['an absent list item', { a: [1, undefined] }],
    ['a hole in a list', { a: [1, , 2] }],
    ['an object that is not plain', { a: new (class Row { x = 1; })() }],
  ])('copies a value with %s, leaving it unchanged', (_name, value) => {
    const before = structuredClone(value);
    const form = canonicalForm(value);
    expect(form).not.toBe(value);
    expect(JSON.stringify(form)).toBe(canonicalText(value));
    expect(value).toEqual(before);
  });
});

describe('sameCanonical', () => {
  it.each<[string, unknown, unknown, boolean]>([
    ['reordered keys at every depth', { b: 1, a: { d: [{ z: 1, y: 2 }] } }, { a: { d: [{ y: 2, z: 1 }] }, b: 1 }, true],
    ['an absent member on one side', { a: 1, b: undefined }, { a: 1 }, true],
    ['zero and negative zero', { a: 0 }, { a: -0 }, true],
    ['another value deep inside', { a: { b: [1, 2] } }, { a: { b: [1, 3] } }, false],
    ['a member the other lacks', { a: 1 }, { a: 1, b: null }, false],
    ['a member the other has only by inheritance', { constructor: Object }, {}, false],
    ['a list and an object with the same members', [1], { 0: 1 }, false],
    ['lists of another length', [1, 2], [1, 2, 3], false],
    ['a number and its text', { a: 1 }, { a: '1' }, false],
  ])('%s', (_name, a, b, same) => {
    expect(sameCanonical(a, b)).toBe(same);
    expect(sameCanonical(b, a)).toBe(same);
    // Never says "same" for two different texts.
    if (same) expect(canonicalText(a)).toBe(canonicalText(b));
    else if (canonicalText(a) !== canonicalText(b)) expect(same).toBe(false);
  });
});
