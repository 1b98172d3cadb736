// What this device changed in the records it sent, so that a pass can tell
// when a version from another device replaced such a change (the last writer
// wins) and say so, and stay silent otherwise.
//
// A change is kept as the members it changed, each with its value before and
// the value sent, or as a deletion. When a version of the record comes in:
// - it is the device's own coming back: the change is on the backend, and is
//   remembered as arrived;
// - it carries every changed member as sent: another device changed the
//   record on top of this one's change, which stands;
// - otherwise the change is gone. It was replaced when the version came before
//   the device's own came back (the two were made side by side), or when it
//   holds a changed member at its value before (made on the record as it was
//   before the change, whenever it came). A version that came after the
//   device's own and gives a member a third value was made on top of the
//   change, seeing it: that is a later edit, not a replacement.
// A record the device made is no change of another's version: none is kept.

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
  /** The device's own version has come back from the backend since. */
  geri_geldi?: true;
}

const valueText = (value: unknown) => (value === undefined ? '' : canonicalText(value));
const memberOf = (data: RecordData, name: string): unknown => (Object.hasOwn(data, name) ? data[name] : undefined);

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

export type Outcome = 'own' | 'stands' | 'replaced';

/** What a version that came in (null: a deletion) did to the change held for its record. */
export function outcomeOf(change: SentChange, incoming: RecordData | null, ownVersion: boolean): Outcome {
  if (ownVersion) return 'own';
  const { alanlar } = change;
  if (alanlar === null) return incoming === null ? 'own' : 'replaced';
  if (incoming === null) return change.geri_geldi ? 'stands' : 'replaced';
  const members = Object.entries(alanlar);
  if (members.every(([name, { sonra }]) => valueText(memberOf(incoming, name)) === valueText(sonra))) return 'stands';
  if (!change.geri_geldi) return 'replaced';
  return members.some(([name, { once }]) => valueText(memberOf(incoming, name)) === valueText(once)) ? 'replaced' : 'stands';
}
