// Payment rows: one scheduled payment of one item in one month, with its
// amount, how certain that amount is and one status to show. Every list of
// payments by day (Payments, Calendar, Today, the quick sheet) is built from
// these rows.

import type { ActiveState } from '../state/shown-state';
import {
  addMonths,
  dueDateByRule,
  dueRuleForMonth,
  changedFigures,
  formatItemRef,
  JoinedPieces,
  keptByIdentity,
  keptKey,
  monthOf,
  parseItemRef,
  partSettled,
  portfolioItemId,
  statementsInPeriod,
  type AmountStatus,
  type AppContext,
  type CardAccount,
  type CardEntry,
  type IsoDate,
  type IsoMonth,
  type Money,
  type MonthPart,
  type Obligation,
  type Payment,
  type PortfolioItem,
  type PortfolioLinks,
  type Recompute,
} from '../engine';
import type { Label, Labels } from '../state/item-label';
import { payKindLabels } from './pay-target';
import type { AppState } from '../state/store';
import { variableStatus } from '../state/variable-amounts';
import { positionsWithOtherLabels } from './label-changes';
import type { SwappedPositions } from './pieces-by-day';
import { labelName, recomputeOf } from './view-context';

export type RowStatus = 'overdue' | 'exact' | 'estimated' | 'missing' | 'paid';

/** The order of a day's status dots. */
export const statusOrder: readonly RowStatus[] = ['overdue', 'exact', 'estimated', 'missing', 'paid'];

/** The kind word of a row; the pay dialogs use the same words. */
export const rowKindLabels = payKindLabels;

export const disclaimerText =
  'Rakamlar tahminidir. Pelko fikir vermek için hesaplar; faiz, asgari ve vade gibi kesin tutarları bankan ve alacaklın verir.';

export interface DayRow {
  key: string;
  /** The item's id. */
  ref: string;
  /** What a payment of the row is aimed at; null once paid and on rows reflected on a card. */
  item_ref: string | null;
  kind: string;
  /** The due date after any move off a closed day; null when unknown. */
  date: IsoDate | null;
  name: string;
  typeLabel: string;
  /** Unpaid: what is left; paid: the scheduled amount. */
  amount: Money | null;
  amountStatus: AmountStatus;
  durum: RowStatus;
  minimum?: { amount: Money | null; status: AmountStatus };
  /** The date before a weekend or holiday moved it. */
  shiftedFrom?: IsoDate;
  /** On rows charged to a card: the card's name. */
  reflectedOn?: string;
  label?: Label;
}

export function kindLabel(kind: string): string {
  return Object.hasOwn(rowKindLabels, kind) ? rowKindLabels[kind]! : kind;
}

export function rowStatus(
  paid: boolean,
  date: IsoDate | null,
  kind: string,
  amount: Money | null,
  amountStatus: AmountStatus,
  today: IsoDate,
): RowStatus {
  if (paid) return 'paid';
  const past = date !== null && date < today;
  // The bank takes overdraft interest on its own: it is never late.
  if (kind === 'overdraft' && past) return amount === null ? 'missing' : 'estimated';
  // A card period without an amount is an awaited statement, not a debt.
  if (past && !(kind === 'card' && amount === null)) return 'overdue';
  if (amount === null) return 'missing';
  return amountStatus === 'estimated' || amountStatus === 'unverified' ? 'estimated' : 'exact';
}

// A part the reconciliation cannot read is shown as still to pay.
function paidIfReadable(settled: () => boolean): boolean {
  try {
    return settled();
  } catch {
    return false;
  }
}

export function isPartPaid(part: MonthPart, payments: readonly Payment[]): boolean {
  return paidIfReadable(() => partSettled(part, () => payments));
}

/** The paid test over the payments of the part's own item in the state's pass. */
export function partPaidIn(run: Recompute, part: MonthPart): boolean {
  return paidIfReadable(() => run.isPartPaid(part));
}

export function isReflected(row: DayRow): boolean {
  return row.reflectedOn !== undefined;
}

/** The card's last four digits, on card rows whose label has them. */
export function rowLast4(row: DayRow): string | null {
  return row.kind === 'card' ? row.label?.last4 || null : null;
}

/**
 * The due date a card period had before it was moved off a closed day: the
 * date printed on the period's own statement, else the one the due rule
 * gives from the cut.
 */
export function unshiftedCardDueDate(card: CardAccount, period: IsoMonth, cut: IsoDate | null): IsoDate | null {
  const printed = statementsInPeriod(card, period).at(-1)?.due_date;
  if (printed) return printed;
  const rule = dueRuleForMonth(card, period);
  return rule === null || cut === null ? null : dueDateByRule(rule, { statement_date: cut });
}

const kept = new WeakMap<Recompute, WeakMap<AppState['labels'], Map<IsoMonth, JoinedPieces<DayRow>>>>();

/** The rows of a month, put together once per state, day and month from each item's kept rows. Callers never change them. */
export function monthRowsOf(state: ActiveState, context: AppContext, month: IsoMonth): readonly DayRow[] {
  return Object.freeze(monthRowList(state, context, month).joined);
}

function monthRowList(state: ActiveState, context: AppContext, month: IsoMonth): JoinedPieces<DayRow> {
  const run = recomputeOf(state.portfolio, context);
  let byLabels = kept.get(run);
  if (!byLabels) {
    byLabels = new WeakMap();
    kept.set(run, byLabels);
  }
  let byMonth = byLabels.get(state.labels);
  if (!byMonth) {
    byMonth = new Map();
    byLabels.set(state.labels, byMonth);
  }
  let rows = byMonth.get(month);
  if (!rows) {
    rows = buildMonthRows(state, run, month);
    byMonth.set(month, rows);
  }
  return rows;
}

/** The item's own rows of the month (none reflected on a card), kept with its figures. */
export function itemRowsIn(state: ActiveState, context: AppContext, item: PortfolioItem, month: IsoMonth): readonly DayRow[] {
  return itemRows(recomputeOf(state.portfolio, context), state.labels, item, month);
}

/** The rows of `monthRowsOf` in their pieces: those of each reflected plan or bill, then each item's, in that order. */
export function monthRowPieces(state: ActiveState, context: AppContext, month: IsoMonth): readonly (readonly DayRow[])[] {
  return monthRowList(state, context, month).pieces;
}

export function monthRows(state: ActiveState, context: AppContext, month: IsoMonth): DayRow[] {
  return [...monthRowsOf(state, context, month)];
}

// The month's rows: those of plans and bills charged to a card first, then
// each item's own rows in the order of the month's parts. Each item's rows
// are kept with its figures, and the month's list starts from the one last
// made for the month: only the items whose figures or label changed are
// asked for their rows again.
interface BuiltRows {
  labels: Labels;
  reflected: readonly Obligation[];
  figures: readonly object[];
  rows: JoinedPieces<DayRow>;
}

const lastRows = new Map<IsoMonth, BuiltRows>();
// Months kept at most: a calendar paged far away does not hold every month it passed.
const MONTHS_KEPT = 48;

// How each month's pieces were made from the last ones, for the lists of days made from those.
const swappedRows = new WeakMap<readonly (readonly DayRow[])[], SwappedPositions<DayRow>>();

/** The pieces `pieces` were made from and the positions swapped, when they were made from the last ones. */
export function swappedMonthRows(pieces: readonly (readonly DayRow[])[]): SwappedPositions<DayRow> | undefined {
  return swappedRows.get(pieces);
}

// The plans and bills charged to a card that have dates.
const reflectedOf = keptByIdentity((onCards: readonly Obligation[]) => onCards.filter((obligation) => obligation.first_date != null));

function buildMonthRows(state: AppState, run: Recompute, month: IsoMonth): JoinedPieces<DayRow> {
  const { labels } = state;
  const reflected = reflectedOf(run.links.onCards);
  const figures = run.allFigures();
  const rowsAt = (k: number) =>
    k < reflected.length ? reflectedRows(run, labels, reflected[k]!, month) : itemRows(run, labels, run.items[k - reflected.length]!, month);
  const last = lastRows.get(month);
  const changed = last ? changedRows(last, labels, reflected, figures, run.links) : null;
  let rows: JoinedPieces<DayRow>;
  if (last && changed) {
    const swapped = new Map<number, readonly DayRow[]>();
    for (const k of changed) {
      const own = rowsAt(k);
      if (own !== last.rows.pieces[k]) swapped.set(k, own);
    }
    rows = last.rows.with(swapped);
    if (rows !== last.rows) {
      // Only the latest step is told: each one held would hold every earlier month's pieces.
      swappedRows.delete(last.rows.pieces);
      swappedRows.set(rows.pieces, { from: last.rows.pieces, positions: [...swapped.keys()] });
    }
  } else {
    rows = JoinedPieces.of(Array.from({ length: reflected.length + figures.length }, (_, k) => rowsAt(k)));
  }
  lastRows.delete(month);
  lastRows.set(month, { labels, reflected, figures, rows });
  if (lastRows.size > MONTHS_KEPT) lastRows.delete(lastRows.keys().next().value!);
  return rows;
}

/**
 * The positions of the month's pieces to ask again after the last rows: a
 * reflected plan's whose figures, label or card's label changed, and an
 * item's whose figures or label changed; null when the pieces are not of
 * the same plans and items, or most of them changed.
 */
function changedRows(
  last: BuiltRows,
  labels: Labels,
  obligations: readonly Obligation[],
  figures: readonly object[],
  links: PortfolioLinks,
): number[] | null {
  if (last.reflected.length !== obligations.length) return null;
  const ofItems = changedFigures(last.figures, figures);
  if (ofItems === null) return null;
  // An item's rows read its own label; a reflected plan's, its card's too.
  const relabeled = positionsWithOtherLabels(links, last.labels, labels);
  const changed: number[] = [];
  if (last.reflected !== obligations || ofItems.length > 0 || relabeled.length > 0) {
    const refigured = new Set(ofItems.map((position) => links.items[position]!.entry));
    const ids = new Set(relabeled.map((position) => portfolioItemId(links.items[position]!)));
    obligations.forEach((obligation, k) => {
      const same =
        obligation === last.reflected[k] &&
        !refigured.has(obligation) &&
        (ids.size === 0 || (!ids.has(obligation.id) && !ids.has(obligation.source_id!)));
      if (!same) changed.push(k);
    });
  }
  const offset = obligations.length;
  let a = 0;
  let b = 0;
  while (a < ofItems.length || b < relabeled.length) {
    const next = b >= relabeled.length || (a < ofItems.length && ofItems[a]! <= relabeled[b]!) ? ofItems[a++]! : relabeled[b++]!;
    if (changed.at(-1) !== next + offset) changed.push(next + offset);
  }
  return changed.length * 2 > offset + figures.length ? null : changed;
}

function withLabel(labels: Labels, id: string): { label?: Label } {
  const label = labels.get(id);
  return label ? { label } : {};
}

/** The occurrences of a plan or bill charged to a card: shown beside the card, never paid on their own. */
function reflectedRows(run: Recompute, labels: Labels, obligation: Obligation, month: IsoMonth): readonly DayRow[] {
  const inputs = [labels.get(obligation.id), labels.get(obligation.source_id!)];
  return run.keep(obligation, keptKey('rows|reflected', month), inputs, () =>
    run.occurrencesIn(obligation, month).map(
      (occurrence): DayRow => ({
        key: `yansir|${obligation.id}|${occurrence.number}`,
        ref: obligation.id,
        item_ref: null,
        kind: obligation.kind,
        date: occurrence.due_date,
        name: labelName(labels, obligation.id, obligation.name || obligation.id),
        typeLabel: kindLabel(obligation.kind),
        amount: occurrence.amount,
        amountStatus: occurrence.status,
        durum: occurrence.amount === null ? 'missing' : 'exact',
        reflectedOn: labelName(labels, obligation.source_id!),
        ...withLabel(labels, obligation.id),
      }),
    ),
  );
}

/** The dates the item's installments had before a closed day moved them, by item reference. */
function unshiftedDates(run: Recompute, item: PortfolioItem, month: IsoMonth): Map<string, IsoDate> {
  const unshifted = new Map<string, IsoDate>();
  if (item.kind === 'loan') {
    for (const installment of run.loan(item.entry).state.items) unshifted.set(installment.id, installment.original_date);
  } else if (item.kind === 'obligation' && item.entry.first_date != null && !run.isCardSource(item.entry.source_id)) {
    for (const occurrence of run.occurrencesIn(item.entry, month)) {
      if (occurrence.key !== null && occurrence.original_date !== null) {
        unshifted.set(formatItemRef(occurrence.key), occurrence.original_date);
      }
    }
  }
  return unshifted;
}

function itemRows(run: Recompute, labels: Labels, item: PortfolioItem, month: IsoMonth): readonly DayRow[] {
  const entry = item.entry;
  return run.keep(entry, keptKey('rows', month), labels.get(portfolioItemId(item)), () => {
    const today = run.context.today;
    const count = item.kind === 'loan' || item.kind === 'obligation' ? item.entry.count : undefined;
    const unshifted = unshiftedDates(run, item, month);
    const rows: DayRow[] = [];
    for (const part of run.partsOf(item, month)) {
      if (part.note === 'reflected_on_card') continue;
      if (item.kind === 'card' && part.kind === 'card' && part.item_ref !== null) {
        rows.push(cardRow(labels, run, item.entry, parseItemRef(part.item_ref) as { period: IsoMonth }));
        continue;
      }
      const paid = partPaidIn(run, part);
      const amountStatus = paid ? part.status : variableStatus(labels, part.kind, part.ref, part.status);
      const amount = paid ? part.amount : part.remaining;
      const number = part.item_ref === null ? null : installmentNumber(part.item_ref);
      const numbered = (part.kind === 'loan' || part.kind === 'installment') && number !== null && count != null;
      const original = part.item_ref === null ? undefined : unshifted.get(part.item_ref);
      rows.push({
        key: part.item_ref ?? `${part.kind}|${part.ref}|${month}`,
        ref: part.ref,
        item_ref: paid ? null : part.item_ref,
        kind: part.kind,
        date: part.due_date,
        name: labelName(labels, part.ref),
        typeLabel: numbered ? `Taksit ${number}/${count}` : kindLabel(part.kind),
        amount,
        amountStatus,
        durum: rowStatus(paid, part.due_date, part.kind, amount, amountStatus, today),
        ...(original !== undefined && original !== part.due_date ? { shiftedFrom: original } : {}),
        ...withLabel(labels, part.ref),
      });
    }
    return rows;
  });
}

function cardRow(labels: Labels, run: Recompute, entry: CardEntry, ref: { period: IsoMonth }): DayRow {
  const cardId = entry.account.source_id;
  const card = run.effectiveCard(entry);
  const item = run.periodItem(card, ref.period);
  const amount = item.paid ? item.amount : item.remaining;
  const original = item.due_date === null ? null : unshiftedCardDueDate(card, item.period, item.statement_date);
  const label = labels.get(cardId);
  return {
    key: item.item_ref,
    ref: cardId,
    item_ref: item.paid ? null : item.item_ref,
    kind: 'card',
    date: item.due_date,
    name: labelName(labels, cardId),
    typeLabel: 'Dönem borcu',
    amount,
    amountStatus: item.status,
    durum: rowStatus(item.paid, item.due_date, 'card', amount, item.status, run.context.today),
    ...(item.paid ? {} : { minimum: { amount: item.minimum_remaining, status: item.minimum_status } }),
    ...(original !== null && original !== item.due_date ? { shiftedFrom: original } : {}),
    ...(label ? { label } : {}),
  };
}

function installmentNumber(itemRef: string): number | null {
  const [kind, , key] = itemRef.split('|');
  return kind === 'installment' && key !== undefined && /^[0-9]+$/.test(key) ? Number(key) : null;
}

/** Months from `from` through `to`, in order. */
export function monthsBetween(from: IsoMonth, to: IsoMonth): IsoMonth[] {
  const months: IsoMonth[] = [];
  for (let month = from; month <= to; month = addMonths(month, 1)) months.push(month);
  return months;
}

/** The month of a date, moved by `n` months. */
export function monthFrom(date: IsoDate, n: number): IsoMonth {
  return addMonths(monthOf(date), n);
}
