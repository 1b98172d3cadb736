// Item ids: a version-5 (name-based, SHA-1) UUID of the item's reference text.
// The namespace is part of the stored data format: a payment entered on one
// device finds the same item on every other only while every device and every
// version uses this exact value.

import type { ItemRef } from './item-ref';
import { formatItemRef } from './item-ref';
import type { TargetType } from './payments';
import { sha1 } from './sha1';

export type ItemId = string;

export const itemIdNamespace = '6b2f8c1e-4d3a-5e9f-8a17-2c5d9e0b4f63';

const HEX32 = /^[0-9a-fA-F]{32}$/;
const utf8 = new TextEncoder();

export function uuidV5(name: string, namespace: string): string {
  const hex = namespace.replace(/-/g, '');
  if (!HEX32.test(hex)) throw new RangeError(`geçersiz UUID: ${namespace}`);
  const nameBytes = utf8.encode(name);
  const input = new Uint8Array(16 + nameBytes.length);
  for (let i = 0; i < 16; i++) input[i] = parseInt(hex.slice(i * 2, i * 2 + 2), 16);
  input.set(nameBytes, 16);
  const bytes = sha1(input).slice(0, 16);
  bytes[6] = (bytes[6]! & 0x0f) | 0x50;
  bytes[8] = (bytes[8]! & 0x3f) | 0x80;
  const text = Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
  return `${text.slice(0, 8)}-${text.slice(8, 12)}-${text.slice(12, 16)}-${text.slice(16, 20)}-${text.slice(20)}`;
}

// The same items are looked up on every recompute (each month of a
// projection reconciles every installment and occurrence again), so ids are
// kept by their reference text. The bound holds every reference a large
// portfolio uses (about 30,000 for 1,800 items), so a change never meets an
// emptied cache; past it the cache starts over.
const knownIds = new Map<string, ItemId>();
const ID_CACHE_LIMIT = 100_000;

export function itemIdOf(ref: ItemRef): ItemId {
  const text = formatItemRef(ref);
  let id = knownIds.get(text);
  if (id === undefined) {
    id = uuidV5(text, itemIdNamespace);
    if (knownIds.size >= ID_CACHE_LIMIT) knownIds.clear();
    knownIds.set(text, id);
  }
  return id;
}

export function targetTypeOf(ref: ItemRef): TargetType {
  switch (ref.kind) {
    case 'card':
      return 'statement';
    case 'overdraft':
      return 'overdraft';
    default:
      return 'obligation_item';
  }
}
