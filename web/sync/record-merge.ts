// One record changed on this device and on another since the version both
// were made from: the version to keep.
//
// Members changed on one side only are taken from that side, at every depth
// where the versions hold objects (a list is one value, as the record origin
// takes it); a member changed on both sides keeps this device's value, since
// this device writes the record after the other did (the last writer wins).
// A deletion on either side wins over an edit on the other: that edit was
// made before the deletion was seen, which it could not have been while the
// deletion was still unsent or unpulled. An item comes back only through a
// version made after its deletion was seen (sent from the deletion's own
// version, see sync-pass.ts).

import type { RecordData } from '../engine';
import { withChanges } from '../storage/record-origin';

/**
 * `base`: the version last sent or received here (none: the record was made
 * here); `ours`: this device's version (null: deleted here); `theirs`: the
 * version that came in (null: deleted there).
 */
export function mergeVersions(base: RecordData | undefined, ours: RecordData | null, theirs: RecordData | null): RecordData | null {
  if (ours === null || theirs === null) return null;
  return withChanges(theirs, base ?? {}, ours);
}
