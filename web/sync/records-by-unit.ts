// Which unit (profile) each stored record of the state belongs to. A record
// goes with the item it describes, and an item with its owner; a payment with
// the item it pays, found through the payment rows of the months around its
// date. What cannot be placed goes to the default unit and is marked guessed.

import {
  addMonths,
  cardOwner,
  itemIdOf,
  monthOf,
  summedMonthTotals,
  ownerLookup,
  parseItemRef,
  Pass,
  type AppContext,
  type CardEntry,
  type IsoMonth,
  type Portfolio,
} from '../engine';
import { selector } from '../state/selector';
import { recordsFromState } from '../state/state-records';
import type { AppState } from '../state/store';
import type { StoredRecord } from '../state/state-records';

export interface PlacedRecord {
  record: StoredRecord;
  unit: string;
  /** Placed in the default unit for want of an item or an owner. */
  guessed: boolean;
}

// A plan or debt longer than this is taken as damaged data, not enumerated.
const MAX_NUMBERED = 1200;

function nonEmpty(text: unknown): text is string {
  return typeof text === 'string' && text !== '';
}

/**
 * Item id → owner id, by the owner rules without the owner list: an item's own
 * owner, a supplementary card its main card's, a plan charged to a card that
 * card's. Null when the item names no owner.
 */
function itemOwners(portfolio: Portfolio): Map<string, string | null> {
  const unowned: Portfolio = { ...portfolio, owners: [] };
  const lookup = ownerLookup(unowned);
  const owners = new Map<string, string | null>();
  const put = (id: string, owner: string | null | undefined) => {
    if (!owners.has(id)) owners.set(id, nonEmpty(owner) ? owner : null);
  };
  const cards = new Map<string, CardEntry>();
  for (const entry of portfolio.cards ?? []) {
    if (!cards.has(entry.account.source_id)) cards.set(entry.account.source_id, entry);
    put(entry.account.source_id, cardOwner(unowned, entry, lookup));
  }
  for (const entry of portfolio.overdrafts ?? []) put(entry.account.source_id, entry.owner_id);
  for (const loan of portfolio.loans ?? []) put(loan.id, loan.owner_id);
  for (const obligation of portfolio.obligations ?? []) {
    const card = nonEmpty(obligation.source_id) ? cards.get(obligation.source_id) : undefined;
    put(obligation.id, card ? cardOwner(unowned, card, lookup) : obligation.owner_id);
  }
  for (const entry of portfolio.personal_debts ?? []) put(entry.debt.id, entry.owner_id);
  return owners;
}

type MonthRows = ReadonlyMap<IsoMonth, readonly (readonly [string, string])[]>;

// The inputs the rows read: the items, the day and the rules, then the months.
const ITEMS_AND_DAY = 9;

// Which item each payable row of a month belongs to follows from the items
// and the day alone, not from the payments made against them. The rows of
// the months asked for start from the last ones for the same items, so that
// the passes and write checks after a payment work out only the months it
// adds; those are worked out in one pass of the engine, the latest month
// first, so each item's figures are made once.
const paymentRowsOfMonths = selector('payment rows of months by item', {
  inputs: (p: Portfolio, app: AppContext, months: readonly IsoMonth[]) =>
    [p.cards, p.overdrafts, p.loans, p.obligations, p.personal_debts, p.fx_rates, p.custom_holidays, app.today, app.rules, months.join(' ')] as const,
  recent: 1,
  compute: (inputs, recent): MonthRows => {
    const [cards, overdrafts, loans, obligations, personal_debts, fx_rates, custom_holidays, today, rules, months] = inputs;
    const last = recent[0];
    const held = last && inputs.slice(0, ITEMS_AND_DAY).every((input, k) => input === last.inputs[k]) ? last.value : undefined;
    const items: Portfolio = { cards, overdrafts, loans, obligations, personal_debts, fx_rates, custom_holidays };
    let pass: Pass | undefined;
    const rows = new Map<IsoMonth, readonly (readonly [string, string])[]>();
    for (const month of months === '' ? [] : months.split(' ')) {
      const kept = held?.get(month);
      if (kept) {
        rows.set(month, kept);
        continue;
      }
      const found: (readonly [string, string])[] = [];
      for (const part of summedMonthTotals((pass ??= new Pass(items, { today, rules })), month).parts) {
        if (part.item_ref === null || part.note === 'reflected_on_card') continue;
        try {
          found.push([itemIdOf(parseItemRef(part.item_ref)), part.ref]);
        } catch {
          // Not an item reference: nothing can be paid against it.
        }
      }
      rows.set(month, found);
    }
    return rows;
  },
});

/**
 * Payment target → item id. The payment rows of every month from three months
 * before to two months after each payment's date; and every numbered
 * installment of the plans, loans and debts, since a loan's paid installments
 * are all dated on its first installment and a prepaid one may lie further
 * ahead than two months.
 */
function paymentTargets(portfolio: Portfolio, app: AppContext, payments: readonly StoredRecord[]): Map<string, string> {
  const targets = new Map<string, string>();
  const numbered = (itemId: string, count: number | null | undefined) => {
    if (typeof count !== 'number' || !(count > 0)) return;
    for (let n = 1; n <= Math.min(count, MAX_NUMBERED); n++) {
      targets.set(itemIdOf({ kind: 'installment', obligation_id: itemId, number: n }), itemId);
    }
  };
  for (const loan of portfolio.loans ?? []) numbered(loan.id, loan.count);
  for (const obligation of portfolio.obligations ?? []) numbered(obligation.id, obligation.count);
  for (const entry of portfolio.personal_debts ?? []) numbered(entry.debt.id, entry.debt.count);

  const months = new Set<IsoMonth>();
  for (const { data } of payments) {
    try {
      const month = monthOf(String(data.paid_on));
      for (let k = -3; k <= 2; k++) months.add(addMonths(month, k));
    } catch {
      // A payment without a readable date finds its item by nothing but its target.
    }
  }
  for (const rows of paymentRowsOfMonths(portfolio, app, [...months].sort().reverse()).values()) {
    for (const [target, item] of rows) targets.set(target, item);
  }
  return targets;
}

interface Placement {
  records: StoredRecord[];
  owners: Map<string, string | null>;
  targets: Map<string, string>;
}

// The records, owners and payment map of one state on one day, kept: a pass
// that finds nothing to do comes back with the very same state.
export const placementOf = selector('placement of the records of a state', {
  inputs: (state: AppState, app: AppContext) => [state, app.today, app.rules] as const,
  compute: ([state, today, rules]): Placement => {
    const records = recordsFromState(state);
    const payments = records.filter((record) => record.entity === 'payments');
    return {
      records,
      owners: itemOwners(state.portfolio),
      targets: paymentTargets(state.portfolio, { today, rules }, payments),
    };
  },
});

const beforeBar = (id: string) => {
  const bar = id.indexOf('|');
  return bar < 0 ? id : id.slice(0, bar);
};

/** The item a record describes; null for records of no item (exchange rates, holidays). */
function itemOf(record: StoredRecord, placement: Omit<Placement, 'records'>): string | null {
  const { entity, data } = record;
  if (entity !== 'payments') return describedItem(record);
  const target = data.target_id;
  if (typeof target !== 'string') return null;
  // An open-ended debt's payments are aimed at the debt itself.
  if (placement.owners.has(target)) return target;
  return placement.targets.get(target) ?? null;
}

/**
 * The item a record of any entity but payments describes, from the record
 * alone (without its data, from its id); null for records of no item
 * (profiles, exchange rates, holidays, payments).
 */
export function describedItem({ entity, id, data = {} }: { entity: string; id: string; data?: StoredRecord['data'] }): string | null {
  switch (entity) {
    case 'sources':
    case 'obligations':
    case 'labels':
      return id;
    case 'card_terms':
    case 'statements':
    case 'overdraft_terms':
      return typeof data.source_id === 'string' ? data.source_id : beforeBar(id);
    case 'rates':
    case 'balance_snapshots':
      return typeof data.target_id === 'string' ? data.target_id : beforeBar(id);
    case 'overdraft_charges':
    case 'overdraft_periods':
      return beforeBar(id);
    default:
      return null;
  }
}

interface Where {
  unit: string;
  guessed: boolean;
}

function placer(state: AppState, placement: Omit<Placement, 'records'>, defaultUnit?: string | null) {
  const owners = state.portfolio.owners ?? [];
  const fallback = defaultUnit ?? owners[0]?.id ?? '';
  const known = new Set(owners.map((owner) => owner.id));
  return (record: StoredRecord): Where => {
    if (record.entity === 'owners') return { unit: record.id, guessed: false };
    const item = itemOf(record, placement);
    const owner = item === null ? null : placement.owners.get(item);
    // An owner missing from the portfolio is no owner: its unit has no entry
    // and the record would never be sent.
    if (nonEmpty(owner) && known.has(owner)) return { unit: owner, guessed: false };
    return { unit: fallback, guessed: true };
  };
}

/**
 * Every record of the state in the state's own order, with its unit.
 * `defaultUnit`: where records that cannot be placed go; the first profile's
 * id when none is given, else the empty text.
 */
export function placeRecords(state: AppState, app: AppContext, defaultUnit?: string | null): PlacedRecord[] {
  const placement = placementOf(state, app);
  const place = placer(state, placement, defaultUnit);
  return placement.records.map((record) => ({ record, ...place(record) }));
}

/**
 * The units of a few records of the state, as `placeRecords` places them,
 * without working out the whole state's payment map: a payment is looked for
 * among the payment rows of the months around its own date only.
 */
export function unitsOfRecords(
  state: AppState,
  app: AppContext,
  records: readonly StoredRecord[],
  defaultUnit?: string | null,
): string[] {
  const payments = records.filter((record) => record.entity === 'payments');
  const place = placer(state, {
    owners: itemOwners(state.portfolio),
    targets: payments.length > 0 ? paymentTargets(state.portfolio, app, payments) : new Map(),
  }, defaultUnit);
  return records.map((record) => place(record).unit);
}

/**
 * The units of records the state leaves out (set aside, kept as they came),
 * by the same rules: such a record's item is often one of them, so an item
 * among them names its own profile.
 */
export function placeSetAside(
  state: AppState,
  app: AppContext,
  records: readonly StoredRecord[],
  defaultUnit?: string | null,
): PlacedRecord[] {
  if (records.length === 0) return [];
  const owners = itemOwners(state.portfolio);
  for (const { entity, id, data } of records) {
    if ((entity === 'sources' || entity === 'obligations') && !owners.has(id)) owners.set(id, nonEmpty(data.owner_id) ? data.owner_id : null);
  }
  const payments = records.filter((record) => record.entity === 'payments');
  const place = placer(state, { owners, targets: payments.length > 0 ? paymentTargets(state.portfolio, app, payments) : new Map() }, defaultUnit);
  return records.map((record) => ({ record, ...place(record) }));
}

/**
 * Unit id → its records: a list for every profile, and the default unit's.
 * The entity and id ("<entity>|<id>") of every record placed by default are
 * added to `guessed` when it is given.
 */
export function recordsByUnit(
  state: AppState,
  app: AppContext,
  defaultUnit?: string | null,
  guessed?: Set<string>,
): Map<string, StoredRecord[]> {
  const units = new Map<string, StoredRecord[]>();
  for (const owner of state.portfolio.owners ?? []) units.set(owner.id, []);
  for (const placed of placeRecords(state, app, defaultUnit)) {
    let list = units.get(placed.unit);
    if (!list) units.set(placed.unit, (list = []));
    list.push(placed.record);
    if (placed.guessed) guessed?.add(`${placed.record.entity}|${placed.record.id}`);
  }
  return units;
}
