// The display data of one item, kept beside the portfolio under the item's id.
// The engine reads the common fields; the page adds what only it writes.

import type { IsoDate, Label as EngineLabel } from '../engine';

export type { StatementEntry } from '../engine';

export interface Label extends EngineLabel {
  /** The number printed on a cheque or note, as the user typed it. */
  number?: string;
}

/** Labels by item id. A Map, so that an id such as "__proto__" is an ordinary key. */
export type Labels = ReadonlyMap<string, Label>;

/**
 * The item's label (or a new one named after the id) with the given fields set
 * and the change date as its update day.
 */
export function touchedLabel(labels: Labels, id: string, changed: IsoDate, fields: Partial<Label> = {}): Label {
  return { ...(labels.get(id) ?? { name: id }), ...fields, updated_at: changed };
}

/** The labels with the item's label touched as above. */
export function touchLabel(labels: Labels, id: string, changed: IsoDate, fields: Partial<Label> = {}): Labels {
  const next = new Map(labels);
  next.set(id, touchedLabel(labels, id, changed, fields));
  return next;
}
