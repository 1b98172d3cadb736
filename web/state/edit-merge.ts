// Editing an item runs the same builder that created it and merges the result
// into the stored entry, so that the history the user built up (statements,
// balance snapshots, rate changes, charges, paid counts, payments) survives.

import type {
  BalanceSnapshot,
  CardEntry,
  IsoDate,
  Loan,
  Obligation,
  OverdraftEntry,
  OverdraftTerms,
  PersonalDebtEntry,
} from '../engine';
import { BUILDER_LABEL_FIELDS, type BuiltKind } from './item-builders';
import { findItemSlot, itemList, type ItemEntry, type ItemListName } from './item-lists';
import type { Label } from './item-label';
import type { AppState } from './store';

export interface RateRowLike {
  rate_monthly_bp: number;
  valid_from: IsoDate | null;
}

export type StateOperation = (state: AppState) => AppState;

/**
 * A rate changed by an edit is a rate change from the edit day: the old rows
 * stay, and two edits on one day leave one row for that day.
 */
export function mergeRates<R extends RateRowLike>(oldRows: readonly R[], newRows: readonly R[], date: IsoDate): R[] {
  const newLast = newRows[newRows.length - 1];
  if (newLast === undefined) return [...oldRows];
  const oldLast = oldRows[oldRows.length - 1];
  if (oldLast === undefined) return [...newRows];
  if (oldLast.rate_monthly_bp === newLast.rate_monthly_bp) return [...oldRows];
  return [...oldRows.filter((r) => r.valid_from !== date), { ...newLast, valid_from: date }];
}

export function mergeEdit(list: ItemListName, oldEntry: ItemEntry, newEntry: ItemEntry, date: IsoDate): ItemEntry {
  switch (list) {
    case 'overdrafts':
      return mergeOverdraft(oldEntry as OverdraftEntry, newEntry as OverdraftEntry, date);
    case 'loans':
      return mergeLoan(oldEntry as Loan, newEntry as Loan);
    case 'personal_debts': {
      const [o, n] = [oldEntry as PersonalDebtEntry, newEntry as PersonalDebtEntry];
      return o.payments?.length ? { ...n, payments: o.payments } : n;
    }
    case 'cards':
      return mergeCard(oldEntry as CardEntry, newEntry as CardEntry, date);
    case 'obligations': {
      const [o, n] = [oldEntry as Obligation, newEntry as Obligation];
      return o.billed_count != null ? { ...n, billed_count: o.billed_count } : n;
    }
  }
}

function mergeOverdraft(o: OverdraftEntry, n: OverdraftEntry, date: IsoDate): OverdraftEntry {
  const account = {
    ...n.account,
    // The form does not offer the tax profile; an edit leaves it as it was.
    tax_profile: o.account.tax_profile,
    terms: mergeOverdraftTerms(o.account.terms, n.account.terms, date),
    rates: mergeRates(o.account.rates, n.account.rates, date),
    balance_snapshots: mergeBalance(o.account.balance_snapshots ?? [], o.account.balance, n.account.balance, date),
  };
  if (o.account.charges?.length) account.charges = o.account.charges;
  const merged: OverdraftEntry = { ...o, ...n, account };
  if (o.periods?.length) merged.periods = o.periods;
  return merged;
}

/**
 * The old terms rows stay, so past months keep the terms that governed them;
 * a new row from the edit day is added only when the terms in force change.
 */
function mergeOverdraftTerms(
  oldRows: readonly OverdraftTerms[],
  newRows: readonly OverdraftTerms[],
  date: IsoDate,
): readonly OverdraftTerms[] {
  const wanted = newRows[newRows.length - 1];
  if (wanted === undefined) return oldRows;
  if (oldRows.length === 0) return newRows;
  const inForce = termsInForceOn(oldRows, date);
  const same =
    inForce !== undefined &&
    inForce.charge_frequency === wanted.charge_frequency &&
    inForce.charge_day === wanted.charge_day &&
    (inForce.anchor_month ?? null) === (wanted.anchor_month ?? null);
  if (same) return oldRows;
  return [...oldRows.filter((r) => r.valid_from !== date), { ...wanted, valid_from: date }];
}

function termsInForceOn(rows: readonly OverdraftTerms[], date: IsoDate): OverdraftTerms | undefined {
  let best: OverdraftTerms | undefined;
  for (const row of rows) {
    if (row.valid_from <= date && (best === undefined || row.valid_from > best.valid_from)) best = row;
  }
  return best;
}

function mergeBalance(
  snapshots: readonly BalanceSnapshot[],
  oldBalance: number,
  newBalance: number,
  date: IsoDate,
): BalanceSnapshot[] {
  if (newBalance === oldBalance) return [...snapshots];
  const next = [...snapshots.filter((s) => s.as_of !== date), { as_of: date, amount: newBalance, entered_by: 'user' as const }];
  return next.sort((a, b) => (a.as_of < b.as_of ? -1 : a.as_of > b.as_of ? 1 : 0));
}

function mergeLoan(o: Loan, n: Loan): Loan {
  // The form edits the initial rate only; later rate changes survive. It does
  // not offer the frequency, tax profile or early-closing fee either.
  const first = n.rates[0];
  const merged: Loan = {
    ...n,
    frequency: o.frequency ?? n.frequency,
    tax_profile: o.tax_profile ?? n.tax_profile,
    early_close_fee_bp: o.early_close_fee_bp,
    rates: first === undefined ? o.rates : [first, ...o.rates.slice(1)],
    balance_snapshots: o.balance_snapshots,
  };
  if (o.paid_count != null) merged.paid_count = o.paid_count;
  return merged;
}

function mergeCard(o: CardEntry, n: CardEntry, date: IsoDate): CardEntry {
  const account = { ...n.account, statements: o.account.statements };
  if (o.account.installments) account.installments = o.account.installments;
  if (o.account.balance_snapshots) account.balance_snapshots = o.account.balance_snapshots;
  if (o.account.inactive === true) account.inactive = true;
  return { ...n, account, rates: mergeRates(o.rates ?? [], n.rates ?? [], date) };
}

/**
 * Runs `add` as an edit of the item `id`: the rebuilt entry keeps the old
 * entry's history, profile and place in its list. An id that names no item
 * makes the edit an addition.
 */
export function applyEdit(state: AppState, id: string, add: StateOperation, date: IsoDate): AppState {
  const slot = findItemSlot(state.portfolio, id);
  if (slot === null) return add(state);
  const { list, index } = slot;
  const oldList = itemList(state.portfolio, list)!;
  const oldEntry = oldList[index]!;
  const without = oldList.filter((_, i) => i !== index);

  const added = add({ portfolio: { ...state.portfolio, [list]: without }, labels: state.labels });
  const addedList = itemList(added.portfolio, list) ?? [];
  if (addedList.length <= without.length) return state;

  let merged = mergeEdit(list, oldEntry, addedList[addedList.length - 1]!, date);
  const ownerId = (oldEntry as { owner_id?: string | null }).owner_id;
  if (ownerId != null) merged = { ...merged, owner_id: ownerId };
  const rest = addedList.slice(0, -1);
  const nextList = [...rest.slice(0, index), merged, ...rest.slice(index)];

  const labels = new Map(added.labels);
  labels.set(id, editedLabel(state.labels.get(id), added.labels.get(id), builtKind(list, merged), date));
  return { portfolio: { ...added.portfolio, [list]: nextList }, labels };
}

export function asEdit(id: string | null | undefined, add: StateOperation, date: IsoDate): StateOperation {
  return id ? (state) => applyEdit(state, id, add, date) : add;
}

/**
 * The old label with what the builder wrote laid over it. The fields that
 * builder owns are replaced as a group (a bank or category the user removed
 * stays removed); all others (archive and trash marks, statement history,
 * fields other forms set) keep their old values.
 */
function editedLabel(oldLabel: Label | undefined, newLabel: Label | undefined, kind: BuiltKind, date: IsoDate): Label {
  const kept: Partial<Label> = { ...oldLabel };
  if (newLabel) for (const field of BUILDER_LABEL_FIELDS[kind]) delete kept[field];
  return { ...kept, ...newLabel, name: newLabel?.name ?? oldLabel?.name ?? '', updated_at: date };
}

function builtKind(list: ItemListName, entry: ItemEntry): BuiltKind {
  switch (list) {
    case 'cards':
      return 'card';
    case 'overdrafts':
      return 'overdraft';
    case 'loans':
      return 'loan';
    case 'obligations':
      return (entry as Obligation).kind;
    case 'personal_debts':
      return 'personal_debt';
  }
}
