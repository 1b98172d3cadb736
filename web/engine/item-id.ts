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
const HEX_BYTES = Array.from({ length: 256 }, (_, byte) => byte.toString(16).padStart(2, '0'));

// Namespaces read once: a portfolio's ids all share one.
const namespaceBytes = new Map<string, Uint8Array>();

function parseNamespace(namespace: string): Uint8Array {
  let bytes = namespaceBytes.get(namespace);
  if (bytes === undefined) {
    const hex = namespace.replace(/-/g, '');
    if (!HEX32.test(hex)) throw new RangeError(`geçersiz UUID: ${namespace}`);
    bytes = new Uint8Array(16);
    for (let i = 0; i < 16; i++) bytes[i] = parseInt(hex.slice(i * 2, i * 2 + 2), 16);
    if (namespaceBytes.size >= 16) namespaceBytes.clear();
    namespaceBytes.set(namespace, bytes);
  }
  return bytes;
}

export function uuidV5(name: string, namespace: string): string {
  const ns = parseNamespace(namespace);
  const nameBytes = utf8.encode(name);
  const input = new Uint8Array(16 + nameBytes.length);
  input.set(ns);
  input.set(nameBytes, 16);
  const b = sha1(input);
  const h = (i: number) => HEX_BYTES[b[i]!]!;
  const version = HEX_BYTES[(b[6]! & 0x0f) | 0x50]!;
  const variant = HEX_BYTES[(b[8]! & 0x3f) | 0x80]!;
  return (
    h(0) + h(1) + h(2) + h(3) + '-' + h(4) + h(5) + '-' + version + h(7) + '-' + variant + h(9) + '-' +
    h(10) + h(11) + h(12) + h(13) + h(14) + h(15)
  );
}

// The same items are looked up on every recompute (each month of a
// projection reconciles every installment and occurrence again), so ids are
// kept by their reference text, and by the reference object itself, which
// the engine's kept figures hand out again and again. The bound holds every
// reference a large portfolio uses (about 30,000 for 1,800 items), so a
// change never meets an emptied cache; past it the cache starts over.
const knownIds = new Map<string, ItemId>();
const idsByRef = new WeakMap<ItemRef, ItemId>();
const ID_CACHE_LIMIT = 100_000;

export function itemIdOf(ref: ItemRef): ItemId {
  let id = idsByRef.get(ref);
  if (id !== undefined) return id;
  const text = formatItemRef(ref);
  id = knownIds.get(text);
  if (id === undefined) {
    id = uuidV5(text, itemIdNamespace);
    if (knownIds.size >= ID_CACHE_LIMIT) knownIds.clear();
    knownIds.set(text, id);
  }
  idsByRef.set(ref, id);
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
