// The check every change passes while sync is on: in a profile shared with
// the user as "muhasebeci" (accountant) or "goruntuleyici" (viewer), no record
// may be added, changed or deleted, except that an accountant may add
// payments. A change the other members would never receive is refused here,
// before the screens show it as done.
//
// Each profile's records are compared before and after the change. Only the
// records that differ are placed in their profiles: placing every record
// means looking up every payment's item over the months around it, too slow
// to run on every edit. A record that moves to another profile unchanged
// does so with the item it belongs to, and that item's own record changes
// with it, so the profiles it leaves and enters are both looked at.

import type { AppContext } from '../engine';
import { selector } from '../state/selector';
import { recordsFromState, type StoredRecord } from '../state/state-records';
import type { AppState } from '../state/store';
import { recordText } from '../storage/canonical-record-text';
import { unitsOfRecords } from './records-by-unit';

/** The user's role in a unit (profile id); null when the unit has no entry. */
export type RoleOfUnit = (unitId: string) => string | null;

const accountant = 'muhasebeci';
const viewer = 'goruntuleyici';
const restricted = (role: string | null) => role === accountant || role === viewer;

export const unnamedProfile = 'Bu profil';
export const accountantText = (profile: string) =>
  `${profile} profilinde rolün Muhasebeci: yalnız Ödendi işaretleyebilirsin, kayıt değiştiremezsin.`;
export const viewerText = (profile: string) => `${profile} profilinde rolün Görüntüleyici: değişiklik yapamazsın.`;
export const noDeleteText = (profile: string) => `${profile} profilinde kayıt silme yetkin yok.`;

const keyOf = (record: StoredRecord) => `${record.entity}\u0000${record.id}`;

// The state before a change is the state after the previous one: its records
// are made once.
export const recordsOfState = selector('records of a state by key', {
  inputs: (state: AppState) => [state] as const,
  compute: ([state]) => new Map(recordsFromState(state).map((record) => [keyOf(record), record])),
});

const same = (a: StoredRecord, b: StoredRecord) => a.data === b.data || recordText(a) === recordText(b);

/** What a change does in one profile, beyond what the role allows anyway. */
interface InUnit {
  /** Adds or changes a record. */
  writes?: boolean;
  deletes?: boolean;
}

/** The refusal text of the change from `old` to `next`, or null to allow it. */
export function writeCheck(old: AppState, next: AppState, app: AppContext, roleOf: RoleOfUnit): string | null {
  const owners = old.portfolio.owners ?? [];
  if (!owners.some((owner) => restricted(roleOf(owner.id)))) return null;

  const before = recordsOfState(old);
  const after = recordsOfState(next);
  const written: StoredRecord[] = [];
  const replaced: StoredRecord[] = [];
  for (const [key, record] of after) {
    const was = before.get(key);
    if (was && same(was, record)) continue;
    written.push(record);
    if (was) replaced.push(was);
  }
  const removed = [...before].filter(([key]) => !after.has(key)).map(([, record]) => record);
  if (written.length === 0 && removed.length === 0) return null;

  const home = owners.find((owner) => {
    const role = roleOf(owner.id);
    return role === null || role === 'sahip';
  })?.id;
  const writtenTo = unitsOfRecords(next, app, written, home);
  const leftFrom = unitsOfRecords(old, app, [...replaced, ...removed], home);
  const oldUnit = new Map([...replaced, ...removed].map((record, k) => [keyOf(record), leftFrom[k]!]));

  const units = new Map<string, InUnit>();
  const inUnit = (unitId: string) => {
    let found = units.get(unitId);
    if (!found) units.set(unitId, (found = {}));
    return found;
  };
  written.forEach((record, k) => {
    const unitId = writtenTo[k]!;
    const from = oldUnit.get(keyOf(record));
    // An accountant records payments: a payment new to the profile.
    const paymentAdded = record.entity === 'payments' && from !== unitId;
    if (!(paymentAdded && roleOf(unitId) === accountant)) inUnit(unitId).writes = true;
    // A record that moved profiles leaves the one it was in.
    if (from !== undefined && from !== unitId) inUnit(from).deletes = true;
  });
  for (const record of removed) inUnit(oldUnit.get(keyOf(record))!).deletes = true;

  const names = new Map(owners.map((owner) => [owner.id, owner.name]));
  const order = new Set([...owners.map((owner) => owner.id), ...(next.portfolio.owners ?? []).map((owner) => owner.id), ...units.keys()]);
  for (const unitId of order) {
    const role = roleOf(unitId);
    const change = units.get(unitId);
    if (!change || !restricted(role)) continue;
    const name = names.get(unitId) ?? unnamedProfile;
    if (change.writes) return role === accountant ? accountantText(name) : viewerText(name);
    if (change.deletes) return noDeleteText(name);
  }
  return null;
}
