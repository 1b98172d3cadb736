// What this device changed in the records it sent, so that a pass can tell
// the user when a version from another device gave one of those members
// another value, deleted the record, or brought back one deleted here.
//
// A change is kept as the members it changed, each with its value before and
// the value sent, or as a deletion, with the version the backend stored it
// under. It is kept until a version from another device comes in; that
// version settles it:
// - a member it changed now holds another value than the one sent, and
//   another than the device shows now: that member was replaced (the other
//   device wrote it last), and the user is told;
// - a deletion of an edited record replaces the whole change;
// - a version of a record deleted here brings it back.
// The device's own version coming back settles nothing. A record the device
// made is no change of another's version: none is kept.

import type { RecordData } from '../engine';
import { canonicalText } from '../storage/canonical-json';

/** A member's value before the change and as sent; a side the member was absent from is left out. */
export interface MemberChange {
  once?: unknown;
  sonra?: unknown;
}

export interface SentChange {
  /** The members changed; null for a deletion. */
  alanlar: Record<string, MemberChange> | null;
  /** The version the backend stored the change under, when its answer came. */
  surum?: number;
  /** Kept by earlier versions: the device's own version had come back. */
  geri_geldi?: true;
}

export const valueText = (value: unknown) => (value === undefined ? '' : canonicalText(value));
export const memberOf = (data: RecordData, name: string): unknown => (Object.hasOwn(data, name) ? data[name] : undefined);

/**
 * The change that sending `after` makes to `before` (the version last sent or
 * received), joined to the change still held for the record: a member changed
 * twice keeps its first value before. Null when nothing is left to tell of: a
 * record made here, or every member back at its value before.
 */
export function sentChange(before: RecordData | undefined, after: RecordData | null, held: SentChange | undefined): SentChange | null {
  if (before === undefined) return null;
  if (after === null) return { alanlar: null };
  const alanlar: Record<string, MemberChange> = {};
  const names = new Set([...Object.keys(before), ...Object.keys(after), ...Object.keys(held?.alanlar ?? {})]);
  for (const name of names) {
    const first = held?.alanlar && Object.hasOwn(held.alanlar, name) ? held.alanlar[name]!.once : memberOf(before, name);
    const sent = memberOf(after, name);
    if (valueText(first) === valueText(sent)) continue;
    const change: MemberChange = {};
    if (first !== undefined) change.once = first;
    if (sent !== undefined) change.sonra = sent;
    alanlar[name] = change;
  }
  return Object.keys(alanlar).length === 0 ? null : { alanlar };
}

/** What a version from another device did to a change sent from here. */
export type Settled =
  | { kind: 'members'; members: { name: string; once: unknown; value: unknown }[] }
  | { kind: 'deleted' }
  | { kind: 'restored' };

/**
 * How the version `incoming` (null: a deletion) from another device settles
 * `change`, the record showing `shown` here meanwhile (null: none). Null when
 * nothing of the change was undone.
 */
export function settledBy(change: SentChange, incoming: RecordData | null, shown: RecordData | null): Settled | null {
  const { alanlar } = change;
  if (alanlar === null) return incoming === null ? null : { kind: 'restored' };
  if (incoming === null) return { kind: 'deleted' };
  const members = Object.entries(alanlar)
    .filter(([name, { sonra }]) => {
      const now = valueText(memberOf(incoming, name));
      return now !== valueText(sonra) && (shown === null || now !== valueText(memberOf(shown, name)));
    })
    .map(([name, { once }]) => ({ name, once, value: memberOf(incoming, name) }));
  return members.length === 0 ? null : { kind: 'members', members };
}
