// The ids of the items whose labels put them in the trash, in the archive or
// among the variable bills: worked out in one walk over the labels, once per
// labels map. Most changes leave such a set as it was; they then get the very
// same set back, so that lists filtered by it and figures kept for it stay in
// use.

import type { Labels } from './item-label';

export interface LabelIdSets {
  trashed: ReadonlySet<string>;
  archived: ReadonlySet<string>;
  variable: ReadonlySet<string>;
}

function sameMembers(a: ReadonlySet<string>, b: ReadonlySet<string>): boolean {
  if (a.size !== b.size) return false;
  for (const id of a) if (!b.has(id)) return false;
  return true;
}

const kept = new WeakMap<Labels, LabelIdSets>();
let last: LabelIdSets = { trashed: new Set(), archived: new Set(), variable: new Set() };

export function labelIdSets(labels: Labels): LabelIdSets {
  let sets = kept.get(labels);
  if (sets) return sets;
  const trashed = new Set<string>();
  const archived = new Set<string>();
  const variable = new Set<string>();
  for (const [id, label] of labels) {
    if (label.silindi) trashed.add(id);
    if (label.archived === true) archived.add(id);
    if (label.degisken === true) variable.add(id);
  }
  const previous = last;
  const held = (found: ReadonlySet<string>, before: ReadonlySet<string>) => (sameMembers(found, before) ? before : found);
  sets = {
    trashed: held(trashed, previous.trashed),
    archived: held(archived, previous.archived),
    variable: held(variable, previous.variable),
  };
  kept.set(labels, sets);
  last = sets;
  return sets;
}
