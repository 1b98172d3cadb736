// The trash: an item put in the trash disappears from every screen together
// with the items that hang on it (its supplementary cards and the obligations
// paid through them), can be restored for 30 days, and is then purged.

import { daysBetween, ownerLookup, ownerOfItem, type IsoDate, type Portfolio } from '../engine';
import { filterItems, itemIds } from './item-lists';
import type { Label, Labels } from './item-label';
import { collator, descending, itemKindNames } from './settings-lists';
import { setItemOwner, visibleOwners } from './profiles';
import type { AppState } from './store';

/** Days an item waits in the trash before it is purged. */
export const trashDays = 30;

/** The ids of the item's supplementary cards, then of the obligations paid from it. */
export function childItemsOf(portfolio: Portfolio, id: string): string[] {
  const cards = (portfolio.cards ?? []).filter((c) => c.account.parent_card_id === id).map((c) => c.account.source_id);
  const obligations = (portfolio.obligations ?? []).filter((o) => o.source_id === id).map((o) => o.id);
  return [...cards, ...obligations];
}

/**
 * Everything that hangs on the item, however deep: supplementary cards of
 * supplementary cards, and obligations paid through any of them.
 */
export function descendantItemsOf(portfolio: Portfolio, id: string): string[] {
  const seen = new Set([id]);
  const found: string[] = [];
  const queue = [id];
  for (let next = queue.shift(); next !== undefined; next = queue.shift()) {
    for (const child of childItemsOf(portfolio, next)) {
      if (seen.has(child)) continue;
      seen.add(child);
      found.push(child);
      queue.push(child);
    }
  }
  return found;
}

/** The item and all that hangs on it leave every list, with their labels; payments stay. */
export function removeItems(state: AppState, id: string): AppState {
  const gone = new Set([id, ...descendantItemsOf(state.portfolio, id)]);
  const labels = new Map(state.labels);
  for (const key of gone) labels.delete(key);
  return { portfolio: filterItems(state.portfolio, (key) => !gone.has(key)), labels };
}

export function isTrashed(labels: Labels, id: string): boolean {
  return Boolean(labels.get(id)?.silindi);
}

export function moveToTrash(state: AppState, id: string, date: IsoDate): AppState {
  const labels = new Map(state.labels);
  labels.set(id, { ...(labels.get(id) ?? { name: id }), silindi: date, updated_at: date });
  for (const child of descendantItemsOf(state.portfolio, id)) {
    const label = labels.get(child);
    if (label?.silindi) continue;
    labels.set(child, { ...(label ?? { name: child }), silindi: date, silindiIle: id, updated_at: date });
  }
  return { portfolio: state.portfolio, labels };
}

export function restoreFromTrash(state: AppState, id: string, date: IsoDate): AppState {
  const labels = new Map(state.labels);
  labels.set(id, { ...untrashed(labels.get(id) ?? { name: id }), updated_at: date });
  for (const [key, label] of state.labels) {
    if (key !== id && label.silindiIle === id) labels.set(key, { ...untrashed(label), updated_at: date });
  }
  // Restoring an item brings its deleted profile back.
  const ownerId = ownerOfItem(state.portfolio, id);
  const owners = state.portfolio.owners;
  const portfolio =
    ownerId && owners?.some((o) => o.id === ownerId && o.silindi)
      ? {
          ...state.portfolio,
          owners: owners.map((o) => (o.id === ownerId ? { ...withoutKey(o, 'silindi'), archived: false } : o)),
        }
      : state.portfolio;
  const restored = [id, ...[...state.labels].filter(([key, label]) => key !== id && label.silindiIle === id).map(([key]) => key)];
  return withKnownOwners({ portfolio, labels }, restored);
}

/**
 * A profile left without live items is removed while its trashed items keep
 * its id. An item restored after that would belong to no listed profile: it
 * would show only under "Tümü" and its form could not name its profile. It
 * goes to the first visible profile instead; items that follow a card keep
 * following it and come right with the card.
 */
function withKnownOwners(state: AppState, ids: readonly string[]): AppState {
  let next = state;
  for (const id of ids) {
    const portfolio = next.portfolio;
    const ownerId = ownerOfItem(portfolio, id);
    if (!ownerId || (portfolio.owners ?? []).some((o) => o.id === ownerId)) continue;
    next = setItemOwner(next, id, visibleOwners(portfolio)[0]!.id);
  }
  return next;
}

export function purgeItem(state: AppState, id: string): AppState {
  const along = [...state.labels].filter(([, label]) => label.silindiIle === id).map(([key]) => key);
  let next = removeItems(state, id);
  for (const key of along) next = removeItems(next, key);
  return dropEmptyDeletedOwners(next);
}

/** Purges, one after the other, the items that have been in the trash for `days` days or more. */
export function purgeExpiredTrash(state: AppState, today: IsoDate, days = trashDays): AppState {
  let next = state;
  for (const [id, label] of state.labels) {
    if (label.silindi && !label.silindiIle && daysBetween(label.silindi, today) >= days) next = purgeItem(next, id);
  }
  return next;
}

export interface TrashRow {
  ref: string;
  ad: string;
  tur: string;
  silindi: IsoDate;
  /** Days left before the item is purged, never below 0. */
  kalanGun: number;
  /** How many items went to the trash along with this one. */
  bagli: number;
}

export function trashList(state: AppState, today: IsoDate): TrashRow[] {
  const kinds = itemKindNames(state.portfolio);
  const along = new Map<string, number>();
  for (const label of state.labels.values()) {
    if (label.silindiIle) along.set(label.silindiIle, (along.get(label.silindiIle) ?? 0) + 1);
  }
  const rows: TrashRow[] = [];
  for (const [ref, label] of state.labels) {
    const tur = kinds.get(ref);
    if (!label.silindi || label.silindiIle || tur === undefined) continue;
    rows.push({
      ref,
      ad: label.name || ref,
      tur,
      silindi: label.silindi,
      kalanGun: Math.max(0, trashDays - daysBetween(label.silindi, today)),
      bagli: along.get(ref) ?? 0,
    });
  }
  return rows.sort((a, b) => descending(a.silindi, b.silindi) || collator.compare(a.ad, b.ad));
}

export function emptyTrash(state: AppState): AppState {
  let next = state;
  for (const row of trashList(state, '9999-12-31')) next = purgeItem(next, row.ref);
  return next;
}

function dropEmptyDeletedOwners(state: AppState): AppState {
  const owners = state.portfolio.owners;
  if (!owners?.some((o) => o.silindi)) return state;
  const owning = new Set<string>();
  const lookup = ownerLookup(state.portfolio);
  for (const id of itemIds(state.portfolio)) {
    const owner = ownerOfItem(state.portfolio, id, lookup);
    if (owner) owning.add(owner);
  }
  const kept = owners.filter((o) => !o.silindi || owning.has(o.id));
  if (kept.length === owners.length) return state;
  return { ...state, portfolio: { ...state.portfolio, owners: kept } };
}

function untrashed(label: Label): Label {
  return withoutKey(withoutKey(label, 'silindi'), 'silindiIle');
}

function withoutKey<T extends object, K extends keyof T>(value: T, key: K): T {
  const copy = { ...value };
  delete copy[key];
  return copy;
}
