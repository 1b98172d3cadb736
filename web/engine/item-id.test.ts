import { describe, expect, it } from 'vitest';
import { itemIdNamespace, itemIdOf, itemIdOfPassing, targetTypeOf, uuidV5 } from './item-id';
import { formatItemRef, type ItemRef } from './item-ref';
import { sha1 } from './sha1';

const hex = (bytes: Uint8Array) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
const ascii = (text: string) => new TextEncoder().encode(text);

describe('sha1', () => {
  it.each([
    ['', 'da39a3ee5e6b4b0d3255bfef95601890afd80709'],
    ['abc', 'a9993e364706816aba3e25717850c26c9cd0d89d'],
    ['abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq', '84983e441c3bd26ebaae4aa1f95129e5e54670f1'],
    // message lengths around the padding boundary
    ['x'.repeat(55), 'cef734ba81a024479e09eb5a75b6ddae62e6abf1'],
    ['x'.repeat(56), '901305367c259952f4e7af8323f480d59f81335b'],
    ['x'.repeat(64), 'bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163'],
    // several blocks, and a tail that needs a block of its own for the length
    [
      'abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu',
      'a49b2446a02c645bf419f995b67091253a04a259',
    ],
    ['x'.repeat(119), '4300320394f7ee239bcdce7d3b8bcee173a0cd5c'],
    ['x'.repeat(120), 'ceb2821639c4b6dcb10bce0e522ca2e608ce056d'],
    ['x'.repeat(128), '150fa3fbdc899bd0b8f95a9fb6027f564d953762'],
    ['a'.repeat(1_000_000), '34aa973cd4c4daa4f61eeb2bdbad27316534016f'],
  ])('digest of %#', (text, digest) => {
    expect(hex(sha1(ascii(text)))).toBe(digest);
  });

  it("agrees with the platform's digest at every length over three blocks, long and short messages alternating", async () => {
    const bytes = Uint8Array.from({ length: 200 }, (_, i) => (i * 151 + 7) & 0xff);
    const lengths = Array.from({ length: 100 }, (_, i) => [200 - i, i]).flat();
    for (const length of lengths) {
      const message = bytes.slice(0, length);
      const expected = hex(new Uint8Array(await crypto.subtle.digest('SHA-1', message)));
      expect(hex(sha1(message)), `length ${length}`).toBe(expected);
    }
  });
});

describe('uuidV5', () => {
  it.each([
    ['www.example.com', '6ba7b810-9dad-11d1-80b4-00c04fd430c8', '2ed6657d-e927-568b-95e1-2665a8aea6a2'],
    ['python.org', '6BA7B810-9DAD-11D1-80B4-00C04FD430C8', '886313e1-3b8a-5372-9b90-0c9aee199e5d'],
    ['python.org', '6ba7b8109dad11d180b400c04fd430c8', '886313e1-3b8a-5372-9b90-0c9aee199e5d'],
    // names in UTF-8: Turkish letters, a pair of surrogates, a lone surrogate (hashed as U+FFFD)
    ['recurring|Kira — Şişli dairesi|2025-05-31', itemIdNamespace, '5bcce0b8-314e-51f5-8c2e-81c9ffc3e8f9'],
    ['card|😀-kart|2025-01', itemIdNamespace, 'cf664b90-4b7d-50de-b286-b0e667c51252'],
    ['card|\ud800x|2025-03', itemIdNamespace, '8f461d73-8079-5512-b64a-0f5ebfe2affa'],
    // names longer than a block, one of them longer than the first message buffer
    [`card|${'k'.repeat(200)}|2025-02`, itemIdNamespace, '8d8c1277-675e-551e-859f-f0fae815eee2'],
    [`installment|${'ç'.repeat(300)}|3`, itemIdNamespace, 'cd98e512-15f3-577b-97f2-7fa7614185d0'],
    ['www.example.com', '6ba7b810-9dad-11d1-80b4-00c04fd430c8', '2ed6657d-e927-568b-95e1-2665a8aea6a2'],
  ])('%s under %s', (name, namespace, uuid) => {
    expect(uuidV5(name, namespace)).toBe(uuid);
  });

  it.each(['6ba7b810-9dad-11d1-80b4-00c04fd430c', '6ba7b810-9dad-11d1-80b4-00c04fd430cg', ''])('refuses the namespace %j', (ns) => {
    expect(() => uuidV5('x', ns)).toThrow(new RangeError(`geçersiz UUID: ${ns}`));
  });
});

describe('item ids', () => {
  it.each<[ItemRef, string, string]>([
    [{ kind: 'card', source_id: 'k1', period: '2025-07' }, 'acc4fe5d-a285-5058-980e-d352f85a43e2', 'statement'],
    [{ kind: 'installment', obligation_id: 'kredi-1', number: 12 }, '1276fce0-f765-544d-8fff-bc93fa86345c', 'obligation_item'],
    [{ kind: 'recurring', obligation_id: 'kira', original_date: '2025-05-31' }, '984ebdc2-08e8-551b-b0c9-d68f4f11f87e', 'obligation_item'],
    [{ kind: 'overdraft', source_id: 'kmh', charge_date: '2025-03-31' }, 'e722ee6d-d309-58d8-baa7-eea31d1cfe14', 'overdraft'],
    [{ kind: 'card', source_id: 'kart-ü', period: '2025-01' }, '7e143db5-f5ef-55a2-b41b-3ae319f16c77', 'statement'],
  ])('%j', (ref, id, targetType) => {
    expect(itemIdOf(ref)).toBe(id);
    expect(targetTypeOf(ref)).toBe(targetType);
  });

  // Each reference differs from the one before it in one part: its id is
  // that of its own text, however the ids asked for before it were found.
  it('finds the id of every reference by its own parts, asked for in any order and by either lookup', () => {
    const refs: ItemRef[] = [
      { kind: 'card', source_id: 'k1', period: '2025-07' },
      { kind: 'card', source_id: 'k1', period: '2025-08' },
      { kind: 'card', source_id: 'k2', period: '2025-08' },
      { kind: 'overdraft', source_id: 'k2', charge_date: '2025-08-31' },
      { kind: 'overdraft', source_id: 'k2', charge_date: '2025-09-30' },
      { kind: 'installment', obligation_id: 'o1', number: 1 },
      { kind: 'installment', obligation_id: 'o1', number: 2 },
      { kind: 'installment', obligation_id: 'o2', number: 2 },
      { kind: 'recurring', obligation_id: 'o2', original_date: '2025-08-31' },
      { kind: 'recurring', obligation_id: 'o2', original_date: '2025-09-30' },
    ];
    const expected = refs.map((ref) => uuidV5(formatItemRef(ref), itemIdNamespace));
    expect(new Set(expected).size).toBe(refs.length);
    for (const order of [refs, [...refs].reverse()]) {
      for (const ref of order) {
        const id = expected[refs.indexOf(ref)];
        expect(itemIdOfPassing({ ...ref })).toBe(id);
        expect(itemIdOf({ ...ref })).toBe(id);
        expect(itemIdOf(ref)).toBe(id);
      }
    }
  });

  it('refuses a reference it cannot form every time it is asked', () => {
    const bad = { kind: 'installment', obligation_id: 'o1', number: 0 } as ItemRef;
    for (const lookup of [itemIdOf, itemIdOfPassing, itemIdOf]) {
      expect(() => lookup(bad)).toThrow(new RangeError("taksit sırası 1'den başlar"));
    }
    expect(() => itemIdOfPassing({ kind: 'statement' } as unknown as ItemRef)).toThrow(new RangeError('geçersiz kalem girdisi: statement'));
  });

  it('uses the fixed namespace', () => {
    expect(itemIdNamespace).toBe('6b2f8c1e-4d3a-5e9f-8a17-2c5d9e0b4f63');
  });
});
