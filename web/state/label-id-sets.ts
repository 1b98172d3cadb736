// The ids of the items whose labels put them in the trash, in the archive or
// among the variable bills, found in one walk over the labels.

import type { Labels } from './item-label';

export interface LabelIdSets {
  trashed: ReadonlySet<string>;
  archived: ReadonlySet<string>;
  variable: ReadonlySet<string>;
}

export function labelIdSets(labels: Labels): LabelIdSets {
  const trashed = new Set<string>();
  const archived = new Set<string>();
  const variable = new Set<string>();
  for (const [id, label] of labels) {
    if (label.silindi) trashed.add(id);
    if (label.archived === true) archived.add(id);
    if (label.degisken === true) variable.add(id);
  }
  return { trashed, archived, variable };
}

/** Whether two sets hold the same members. */
export function sameMembers(a: ReadonlySet<string>, b: ReadonlySet<string>): boolean {
  if (a.size !== b.size) return false;
  for (const id of a) if (!b.has(id)) return false;
  return true;
}
