// Every profile is a unit on the backend, and a unit's id is its profile's
// id, which must therefore be a UUID. Profiles with other ids (older data, the
// built-in first profile) get new ones, and everything that names them follows.

import type { Owner, Portfolio } from '../engine';
import type { Label, Labels } from '../state/item-label';
import { recordsFromState } from '../state/state-records';
import type { AppState } from '../state/store';
import { isUuid } from './sync-state';

export type NewId = () => string;

/** Whether the state holds anything besides its profiles. */
export function hasRecordsBesidesOwners(state: AppState): boolean {
  return recordsFromState(state).some((record) => record.entity !== 'owners');
}

type Owned = { owner_id?: string };

function renamedIn<T extends Owned>(list: readonly T[], renamed: ReadonlyMap<string, string>): readonly T[] {
  let changed = false;
  const out = list.map((entry) => {
    const next = entry.owner_id === undefined ? undefined : renamed.get(entry.owner_id);
    if (next === undefined) return entry;
    changed = true;
    return { ...entry, owner_id: next };
  });
  return changed ? out : list;
}

function renamedLabels(labels: Labels, renamed: ReadonlyMap<string, string>): Labels {
  let changed = false;
  const out = new Map<string, Label>();
  for (const [id, label] of labels) {
    const next = label.unit_id === undefined ? undefined : renamed.get(label.unit_id);
    if (next !== undefined) changed = true;
    out.set(id, next === undefined ? label : { ...label, unit_id: next });
  }
  return changed ? out : labels;
}

/** A state whose profiles were given new ids, and those ids: old id → new id. */
export interface RenamedOwners {
  data: AppState;
  renamed: ReadonlyMap<string, string>;
}

/**
 * `name` names the profile added when there is none and `addWhenNone` is set.
 * Yields the state itself when nothing needed a new id.
 */
export function uuidOwners(state: AppState, newId: NewId, name: string, addWhenNone: boolean): RenamedOwners {
  const owners = state.portfolio.owners ?? [];
  const renamed = new Map<string, string>();
  if (owners.length === 0) {
    if (!addWhenNone) return { data: state, renamed };
    const owner: Owner = { id: newId(), name, color: null };
    return { data: { ...state, portfolio: { ...state.portfolio, owners: [owner] } }, renamed };
  }
  for (const owner of owners) {
    if (!isUuid(owner.id) && !renamed.has(owner.id)) renamed.set(owner.id, newId());
  }
  return { data: withOwnerIds(state, renamed), renamed };
}

/**
 * The profiles named in `renamed` under their new ids, with everything that
 * names them following. Yields the state itself when `renamed` is empty.
 */
export function withOwnerIds(state: AppState, renamed: ReadonlyMap<string, string>): AppState {
  if (renamed.size === 0) return state;
  const owners = state.portfolio.owners ?? [];
  const p = state.portfolio;
  const portfolio: Portfolio = {
    ...p,
    owners: owners.map((owner) => (renamed.has(owner.id) ? { ...owner, id: renamed.get(owner.id)! } : owner)),
  };
  if (p.cards) portfolio.cards = renamedIn(p.cards, renamed);
  if (p.overdrafts) portfolio.overdrafts = renamedIn(p.overdrafts, renamed);
  if (p.loans) portfolio.loans = renamedIn(p.loans, renamed);
  if (p.obligations) portfolio.obligations = renamedIn(p.obligations, renamed);
  if (p.personal_debts) portfolio.personal_debts = renamedIn(p.personal_debts, renamed);
  return { portfolio, labels: renamedLabels(state.labels, renamed) };
}
