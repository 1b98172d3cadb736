// Item ids: a version-5 (name-based, SHA-1) UUID of the item's reference text.
// The namespace is part of the stored data format: a payment entered on one
// device finds the same item on every other only while every device and every
// version uses this exact value.

import type { ItemRef } from './item-ref';
import { formatItemRef } from './item-ref';
import type { TargetType } from './payments';
import { sha1Words } from './sha1';

export type ItemId = string;

export const itemIdNamespace = '6b2f8c1e-4d3a-5e9f-8a17-2c5d9e0b4f63';

const HEX32 = /^[0-9a-fA-F]{32}$/;
const utf8 = new TextEncoder();
const HEX_BYTES = Array.from({ length: 256 }, (_, byte) => byte.toString(16).padStart(2, '0'));

// Namespaces read once: a portfolio's ids all share one.
// Kept for speed only, inside this module: not to be touched from outside.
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

// The hashed message, namespace then name in UTF-8, built in one buffer that
// grows for a longer name and is reused by every call.
let message = new Uint8Array(256);

function writeMessage(name: string, ns: Uint8Array): number {
  // UTF-8 takes at most three bytes per UTF-16 unit.
  if (message.length < 16 + name.length * 3) message = new Uint8Array(16 + name.length * 3);
  message.set(ns);
  let length = 16;
  for (let i = 0; i < name.length; i++) {
    const unit = name.charCodeAt(i);
    if (unit >= 0x80) return 16 + utf8.encodeInto(name, message.subarray(16)).written;
    message[length++] = unit;
  }
  return length;
}

function hexWord(word: number): string {
  return HEX_BYTES[word >>> 24]! + HEX_BYTES[(word >>> 16) & 0xff]! + HEX_BYTES[(word >>> 8) & 0xff]! + HEX_BYTES[word & 0xff]!;
}

export function uuidV5(name: string, namespace: string): string {
  const length = writeMessage(name, parseNamespace(namespace));
  const w = sha1Words(message, length);
  const w1 = w[1]!;
  const w2 = w[2]!;
  // The version (5) in the high nibble of byte 6, the variant (10) in the top bits of byte 8.
  const timeHigh = ((w1 & 0x0fff) | 0x5000) >>> 0;
  const clock = ((w2 >>> 16) & 0x3fff) | 0x8000;
  return (
    hexWord(w[0]!) + '-' + HEX_BYTES[w1 >>> 24]! + HEX_BYTES[(w1 >>> 16) & 0xff]! + '-' +
    HEX_BYTES[timeHigh >>> 8]! + HEX_BYTES[timeHigh & 0xff]! + '-' +
    HEX_BYTES[clock >>> 8]! + HEX_BYTES[clock & 0xff]! + '-' +
    HEX_BYTES[(w2 >>> 8) & 0xff]! + HEX_BYTES[w2 & 0xff]! + hexWord(w[3]!)
  );
}

// The same items are looked up again and again (each month of a projection
// reconciles every installment and occurrence again), and each id is a hash:
// ids are kept by the reference's parts (its kind, then the item's id, then
// the period, date or number). An id depends on nothing but those values,
// so a kept one is never stale. A lookup by parts meets strings the data and
// the engine already hold, where one by the reference's text would build and
// hash a new text on every call. The bound holds every reference a large
// portfolio uses (about 30,000 for 1,800 items), so a change never meets an
// emptied table; past it the table starts over.
// Kept for speed only, inside this module: not to be touched from outside.
const idsByParts = new Map<string, Map<unknown, Map<unknown, ItemId>>>();
let partsKept = 0;
const ID_CACHE_LIMIT = 100_000;

function idsOf(kind: string, owner: unknown): Map<unknown, ItemId> {
  let byOwner = idsByParts.get(kind);
  if (byOwner === undefined) idsByParts.set(kind, (byOwner = new Map()));
  let byKey = byOwner.get(owner);
  if (byKey === undefined) byOwner.set(owner, (byKey = new Map()));
  return byKey;
}

function idOfParts(ref: ItemRef, owner: unknown, key: unknown): ItemId {
  let ids = idsOf(ref.kind, owner);
  let id = ids.get(key);
  if (id === undefined) {
    // Formatting checks the reference: one it refuses is never kept.
    id = uuidV5(formatItemRef(ref), itemIdNamespace);
    if (partsKept >= ID_CACHE_LIMIT) {
      idsByParts.clear();
      partsKept = 0;
      ids = idsOf(ref.kind, owner);
    }
    ids.set(key, id);
    partsKept++;
  }
  return id;
}

function idOfRef(ref: ItemRef): ItemId {
  switch (ref.kind) {
    case 'card':
      return idOfParts(ref, ref.source_id, ref.period);
    case 'installment':
      return idOfParts(ref, ref.obligation_id, ref.number);
    case 'recurring':
      return idOfParts(ref, ref.obligation_id, ref.original_date);
    case 'overdraft':
      return idOfParts(ref, ref.source_id, ref.charge_date);
    default:
      // Refused with the reason the text form gives.
      return uuidV5(formatItemRef(ref), itemIdNamespace);
  }
}

export function itemIdOf(ref: ItemRef): ItemId {
  return idOfRef(ref);
}

/** The id of a reference built for this one lookup: the same as `itemIdOf`. */
export function itemIdOfPassing(ref: ItemRef): ItemId {
  return idOfRef(ref);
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
