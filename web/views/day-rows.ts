// Payment rows: one scheduled payment of one item in one month, with its
// amount, how certain that amount is and one status to show. Every list of
// payments by day (Payments, Calendar, Today, the quick sheet) is built from
// these rows.

import type { ActiveState } from '../state/shown-state';
import {
  addMonths,
  dueDateByRule,
  dueRuleForMonth,
  formatItemRef,
  monthOf,
  parseItemRef,
  portfolioItemId,
  statementsInPeriod,
  type AmountStatus,
  type AppContext,
  type CardAccount,
  type CardFigures,
  type IsoDate,
  type IsoMonth,
  type ItemFigures,
  type LoanItemFigures,
  type ObligationFigures,
  type Money,
  type MonthPart,
  type Obligation,
  type PersonalDebtFigures,
  type PortfolioItem,
} from '../engine';
import type { Label, Labels } from '../state/item-label';
import { payKindLabels } from './pay-target';
import { variableStatus } from '../state/variable-amounts';
import { selector } from '../state/selector';
import { portfolioFigures, type ItemCell, type PortfolioFigures } from './figures/portfolio-figures';
import { itemSelector, perItemList, touchesEveryItem, type PerItem } from './figures/per-item';
import { positionsWithOtherLabels, touchesRelabeled } from './figures/label-changes';
import { labelName } from './label-name';
import { unitAmountText } from '../text/display-texts';
import { monthTitle } from '../text/date-labels';

export type RowStatus = 'overdue' | 'exact' | 'estimated' | 'missing' | 'paid';

/** The order of a day's status dots. */
export const statusOrder: readonly RowStatus[] = ['overdue', 'exact', 'estimated', 'missing', 'paid'];

/** The kind word of a row; the pay dialogs use the same words. */
const rowKindLabels = payKindLabels;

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
  /** An item kept in dollars, euros or gold: the amount in its own unit ("1.775,45 USD"), shown before the lira. */
  unitText?: string;
  status: RowStatus;
  minimum?: { amount: Money | null; status: AmountStatus };
  /** The date before a weekend or holiday moved it. */
  shiftedFrom?: IsoDate;
  /** On rows charged to a card: the card's name. */
  reflectedOn?: string;
  label?: Label;
}

function kindLabel(kind: string): string {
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

/** The paid test of one of the item's own parts, over the payments its figures read. */
export function partPaidIn(figures: ItemFigures, part: MonthPart): boolean {
  return paidIfReadable(() => figures.partPaid(part));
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
function unshiftedCardDueDate(card: CardAccount, period: IsoMonth, cut: IsoDate | null): IsoDate | null {
  const printed = statementsInPeriod(card, period).at(-1)?.due_date;
  if (printed) return printed;
  const rule = dueRuleForMonth(card, period);
  return rule === null || cut === null ? null : dueDateByRule(rule, { statement_date: cut });
}

// A month's rows: those of plans and bills charged to a card first, then
// each item's own rows in the order of the month's parts. Each kind is a
// per-item list (every item's reflected rows, every item's own rows), so a
// month's rows are made again only for the items whose figures or label
// changed.

/** Each item's rows reflected on a card (a plan or bill charged to one, with dates), in item order. */
const reflectedRowLists = perItemList('reflected rows of a month', {
  inputs: (pass: PortfolioFigures, labels: Labels, month: IsoMonth) => [pass, labels, month] as const,
  // A reflected row shows its own label and its card's.
  touches: [touchesRelabeledAndCharged, touchesEveryItem],
  key: ([, , month]) => month,
  piece: ([pass, labels, month], cell) => (isReflectedPlan(cell) ? reflectedRowsOf(pass, cell, { labels, month }) : NONE),
});

/** Each item's own rows of the month, none reflected on a card, in item order. */
const ownRowLists = perItemList('own rows of a month', {
  inputs: (pass: PortfolioFigures, labels: Labels, month: IsoMonth) => [pass, labels, month] as const,
  touches: [touchesRelabeled, touchesEveryItem],
  key: ([, , month]) => month,
  piece: ([pass, labels, month], cell) => ownRowsOf(pass, cell, { labels, month }),
});

/** The items whose label changed, and the plans and cards that show the figures of a card whose label did. */
function touchesRelabeledAndCharged(pass: PortfolioFigures, before: unknown, after: unknown): readonly number[] {
  const { links } = pass;
  return positionsWithOtherLabels(links, before as Labels, after as Labels).flatMap((position) => [position, ...links.drawingOn(position)]);
}

const NONE: readonly DayRow[] = Object.freeze([]);

// A plan or bill charged to a card of the portfolio, with dates.
function isReflectedPlan(cell: ItemCell): boolean {
  const { item } = cell;
  return item.kind === 'obligation' && item.entry.first_date != null && (cell.figures as ObligationFigures).onCard;
}

/** A month's rows in their two lists: the reflected ones' and the items' own. */
export interface MonthRowLists {
  reflected: PerItem<DayRow>;
  own: PerItem<DayRow>;
}

export function monthRowLists(state: ActiveState, context: AppContext, month: IsoMonth): MonthRowLists {
  const pass = portfolioFigures(state.portfolio, context);
  return { reflected: reflectedRowLists(pass, state.labels, month), own: ownRowLists(pass, state.labels, month) };
}

/** The rows of a month: those reflected on a card, then each item's own. Callers never change them. */
const monthRowsOfLists = selector('rows of a month', {
  inputs: (lists: MonthRowLists) => [lists.reflected.list, lists.own.list] as const,
  compute: ([reflected, own]): readonly DayRow[] => Object.freeze([...reflected.joined, ...own.joined]),
});

/** The rows of a month of the state on the day; callers never change them. */
export function monthRowsOf(state: ActiveState, context: AppContext, month: IsoMonth): readonly DayRow[] {
  return monthRowsOfLists(monthRowLists(state, context, month));
}

/** The item's own rows of the month (none reflected on a card), kept in its cell. */
export function itemRowsIn(state: ActiveState, context: AppContext, item: PortfolioItem, month: IsoMonth): readonly DayRow[] {
  const pass = portfolioFigures(state.portfolio, context);
  const cell = pass.cellOf(item.entry);
  return cell ? ownRowsOf(pass, cell, { labels: state.labels, month }) : ownRows(pass, pass.figuresOf(item), state.labels, month);
}

export function monthRows(state: ActiveState, context: AppContext, month: IsoMonth): DayRow[] {
  return [...monthRowsOf(state, context, month)];
}

function withLabel(labels: Labels, id: string): { label?: Label } {
  const label = labels.get(id);
  return label ? { label } : {};
}

interface RowsOf {
  labels: Labels;
  month: IsoMonth;
}

/** The occurrences of a plan or bill charged to a card: shown beside the card, never paid on their own. */
const reflectedRowsOf = itemSelector<RowsOf, readonly DayRow[]>('reflected rows', {
  key: ({ month }) => month,
  extra: ({ labels }, _pass, cell) => {
    const obligation = (cell.item as { entry: Obligation }).entry;
    return [labels.get(obligation.id), labels.get(obligation.source_id!)];
  },
  compute: (cell, pass, { labels, month }) => {
    const obligation = (cell.item as { entry: Obligation }).entry;
    return (cell.figures as ObligationFigures)
      .occurrencesIn(month, pass.horizon)
      .map(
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
          status: occurrence.amount === null ? 'missing' : 'exact',
          reflectedOn: labelName(labels, obligation.source_id!),
          ...withLabel(labels, obligation.id),
        }),
      );
  },
});

/** The dates the item's installments had before a closed day moved them, by item reference. */
function unshiftedDates(pass: PortfolioFigures, figures: ItemFigures, month: IsoMonth): Map<string, IsoDate> {
  const unshifted = new Map<string, IsoDate>();
  const { item } = figures;
  if (item.kind === 'loan') {
    for (const installment of (figures as LoanItemFigures).figures().state.items) unshifted.set(installment.id, installment.original_date);
  } else if (item.kind === 'obligation' && item.entry.first_date != null && !(figures as ObligationFigures).onCard) {
    for (const occurrence of (figures as ObligationFigures).occurrencesIn(month, pass.horizon)) {
      if (occurrence.key !== null && occurrence.original_date !== null) {
        unshifted.set(formatItemRef(occurrence.key), occurrence.original_date);
      }
    }
  }
  return unshifted;
}

export const ownRowsOf = itemSelector<RowsOf, readonly DayRow[]>('own rows', {
  key: ({ month }) => month,
  extra: ({ labels }, _pass, cell) => labels.get(portfolioItemId(cell.item)),
  compute: (cell, pass, { labels, month }) => ownRows(pass, cell.figures, labels, month),
});

/**
 * The item's own rows of the month of one status, as `ownRowsOf` has them:
 * a row of another status is never made.
 */
export function ownRowsWithStatus(pass: PortfolioFigures, cell: ItemCell, labels: Labels, month: IsoMonth, status: RowStatus): readonly DayRow[] {
  return ownRows(pass, cell.figures, labels, month, status);
}

function ownRows(pass: PortfolioFigures, figures: ItemFigures, labels: Labels, month: IsoMonth, only?: RowStatus): readonly DayRow[] {
  const { item } = figures;
  const today = pass.context.today;
  const count = item.kind === 'loan' || item.kind === 'obligation' ? item.entry.count : undefined;
  let unshifted: Map<string, IsoDate> | undefined;
  const rows: DayRow[] = [];
  for (const part of figures.partsIn(month, pass.horizon)) {
    if (part.note === 'reflected_on_card') continue;
    if (item.kind === 'card' && part.kind === 'card' && part.item_ref !== null) {
      const row = cardRow(labels, pass, figures as CardFigures, parseItemRef(part.item_ref) as { period: IsoMonth });
      if (only === undefined || row.status === only) rows.push(row);
      continue;
    }
    const paid = partPaidIn(figures, part);
    const amountStatus = paid ? part.status : variableStatus(labels, part.kind, part.ref, part.status);
    const amount = paid ? part.amount : part.remaining;
    const status = rowStatus(paid, part.due_date, part.kind, amount, amountStatus, today);
    if (only !== undefined && status !== only) continue;
    unshifted ??= unshiftedDates(pass, figures, month);
    const number = part.item_ref === null ? null : installmentNumber(part.item_ref);
    const numbered = (part.kind === 'loan' || part.kind === 'installment') && number !== null && count != null;
    const original = part.item_ref === null ? undefined : unshifted.get(part.item_ref);
    // A bill left unpaid in several months lists a row for each: each says its month.
    const overdueBill = part.kind === 'recurring' && status === 'overdue';
    const inUnit = item.kind === 'personal_debt' ? unitTextOf(figures as PersonalDebtFigures, part.item_ref, paid) : undefined;
    rows.push({
      key: part.item_ref ?? `${part.kind}|${part.ref}|${month}`,
      ref: part.ref,
      item_ref: paid ? null : part.item_ref,
      kind: part.kind,
      date: part.due_date,
      name: labelName(labels, part.ref),
      typeLabel: numbered ? `Taksit ${number}/${count}` : overdueBill ? `${kindLabel(part.kind)} · ${monthTitle(monthOf(original ?? part.due_date!))}` : kindLabel(part.kind),
      amount,
      amountStatus,
      ...(inUnit ? { unitText: inUnit } : {}),
      status,
      ...(original !== undefined && original !== part.due_date ? { shiftedFrom: original } : {}),
      ...withLabel(labels, part.ref),
    });
  }
  return rows;
}

/**
 * An installment of a debt kept in dollars, euros or gold, in that unit:
 * what is left of it, or all of it once paid. None for a debt in lira.
 */
export function unitTextOf(figures: PersonalDebtFigures, itemRef: string | null, paid: boolean): string | undefined {
  const view = figures.view();
  if (view.unit === 'TRY') return undefined;
  const installment = view.items.find((entry) => entry.id_input === itemRef);
  return installment === undefined ? undefined : unitAmountText(paid ? installment.amount_unit : installment.unpaid_unit, view.unit);
}

function cardRow(labels: Labels, pass: PortfolioFigures, figures: CardFigures, ref: { period: IsoMonth }): DayRow {
  const { card } = figures;
  const cardId = card.source_id;
  const item = figures.periodItem(ref.period);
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
    status: rowStatus(item.paid, item.due_date, 'card', amount, item.status, pass.context.today),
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
