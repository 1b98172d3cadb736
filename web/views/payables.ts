// The quick sheet's two lists: everything that can be paid now (scheduled
// payments from the overdue ones to half a year ahead, then the balances
// that can be paid at any time) and the cards a statement can be entered
// for, with their filters.

import type { ActiveState, Shown } from '../state/shown-state';
import {
  addDays,
  bankChip,
  daysBetween,
  formatMoney,
  monthOf,
  overdraftBalanceOn,
  portfolioItemId,
  type AppContext,
  type IsoDate,
  type IsoMonth,
  type OwnerLookup,
  type PersonalDebtFigures,
  type Portfolio,
} from '../engine';
import { isOverdueIn } from './agenda';
import { isReflected, itemRowsIn, monthFrom, monthsBetween, rowLast4, type DayRow } from './day-rows';
import { olderOverdueRows } from './older-overdue';
import { amountText, daysUntilText, shortDateText, unitThenLiraText } from '../text/display-texts';
import { overviewCards } from './overview-rows';
import type { Label, Labels } from '../state/item-label';
import { ownerById, ownerIdOf } from '../state/profiles';
import { PiecesByDay } from './pieces-by-day';
import { kindGroupOf } from './row-groups';
import { foldedJoin, folder, holdsEvery, queryWords } from './search';
import type { PerItem } from './figures/per-item';
import { selector } from '../state/selector';
import { portfolioFigures, type ItemCell, type PortfolioFigures } from './figures/portfolio-figures';
import { itemSelector, perItemList, touchesEveryItem } from './figures/per-item';
import { touchesRelabeled } from './figures/label-changes';
import { ownersOf } from './figures/portfolio-inputs';
import { labelName } from './label-name';

/** The pseudo references of balances that can be paid at any time. */
export function overdraftPseudoRef(text: string): string | null {
  return text.startsWith('kmh:') ? text.slice(4) : null;
}

export function personPseudoRef(text: string): string | null {
  return text.startsWith('kisi:') ? text.slice(5) : null;
}

/** Balances sort after every dated entry. */
const NO_DATE: IsoDate = '9999-12-31';

export interface PayableItem {
  kind: 'kalem' | 'kmh' | 'kisi';
  item_ref: string;
  ref: string;
  name: string;
  subtitle: string;
  amountText: string;
  dueText: string;
  dateText: string;
  iso: IsoDate;
  overdue: boolean;
  amountMissing: boolean;
  group: string;
  ownerId: string;
  ownerName: string;
  searchText: string;
}

// Each text folded once: every entry of an item folds its name, bank,
// category and owner again, and the type labels repeat from item to item.
// Bounded, as the texts of renamed items stay behind.
const foldedText = folder(10_000);

const fold = (...parts: (string | null | undefined)[]) => foldedJoin(parts.filter((part): part is string => !!part), foldedText);

function scheduledItem(row: DayRow & { item_ref: string; date: IsoDate }, today: IsoDate, { ownerId, ownerName }: ItemExtras): PayableItem {
  const past = row.date < today;
  const pastCharge = row.kind === 'overdraft' && past;
  const awaitedStatement = row.kind === 'card' && row.amount === null && past;
  const overdue = !pastCharge && !awaitedStatement && (row.status === 'overdue' || past);
  const dueText = pastCharge
    ? 'Tahsil edildi mi?'
    : awaitedStatement
      ? 'Ekstre girilmedi'
      : overdue
        ? `${daysBetween(row.date, today)} gün gecikti`
        : daysUntilText(today, row.date);
  const last4 = rowLast4(row);
  return {
    kind: 'kalem',
    item_ref: row.item_ref,
    ref: row.ref,
    name: row.name,
    subtitle: last4 ? `Kart •••• ${last4}` : row.typeLabel,
    amountText: unitThenLiraText(row.unitText, amountText(row.amount, row.amountStatus)),
    dueText,
    dateText: shortDateText(row.date, today),
    iso: row.date,
    overdue,
    amountMissing: row.amount === null,
    group: kindGroupOf(row.kind),
    ownerId,
    ownerName,
    searchText: fold(row.name, row.typeLabel, row.label?.bank, row.label?.last4, row.label?.category, ownerName),
  };
}

/** What an item's entries show besides its own figures: its label and profile. */
interface ItemExtras {
  label: Label | undefined;
  ownerId: string;
  ownerName: string;
}

function extrasOf(portfolio: Portfolio, labels: Labels, owners: OwnerLookup, cell: ItemCell): ItemExtras {
  const id = portfolioItemId(cell.item);
  const ownerId = ownerIdOf(portfolio, id, owners);
  return { label: labels.get(id), ownerId, ownerName: ownerById(portfolio, ownerId)?.name ?? '' };
}

/** What the quick sheet lists: every item's entries from the month two back through `end`. */
interface Span {
  state: ActiveState;
  context: AppContext;
  months: readonly IsoMonth[];
  end: IsoDate;
}

/**
 * The item's scheduled entries: its overdue rows, then its rows of the
 * months through the last day, each installment or period once. Kept in the
 * item's cell while its label and profile are the same.
 */
const scheduledOf = itemSelector<{ span: Span; extras: ItemExtras }, readonly PayableItem[]>('payable entries of an item', {
  key: ({ span }) => span.end,
  extra: ({ extras }) => [extras.label, extras.ownerId, extras.ownerName],
  compute: (cell, pass, { span, extras }) => {
    const { state, context, months, end } = span;
    const { today } = context;
    const [overdueMonth, ...later] = months.map((month) => itemRowsIn(state, context, cell.item, month));
    const older = olderOverdueRows(pass, cell, state.labels, months[0]!);
    const candidates = [...older, ...overdueMonth!.filter(isOverdueIn(months[0]!)), ...later.flat()];
    const taken = new Set<string>();
    const scheduled: PayableItem[] = [];
    for (const row of candidates) {
      if (row.item_ref === null || row.date === null || isReflected(row) || row.status === 'paid' || row.date > end) continue;
      if (taken.has(row.item_ref)) continue;
      taken.add(row.item_ref);
      scheduled.push(scheduledItem(row as DayRow & { item_ref: string; date: IsoDate }, today, extras));
    }
    return scheduled;
  },
});

/** Each item's scheduled entries, in item order; a change asks again the items whose figures, label or profile changed. */
const scheduledLists = perItemList('payable entries', {
  inputs: (pass: PortfolioFigures, labels: Labels, owners: OwnerLookup, span: Span) => [pass, labels, owners, span] as const,
  touches: [touchesRelabeled, touchesEveryItem, touchesSpan],
  key: ([, , , span]) => span.end,
  piece: ([pass, labels, owners, span], cell) => scheduledOf(pass, cell, { span, extras: extrasOf(pass.portfolio, labels, owners, cell) }),
});

/** Each item's balance that can be paid at any time: none but an overdraft's or an open-ended debt's. */
const balanceLists = perItemList('payable balances', {
  inputs: (pass: PortfolioFigures, labels: Labels, owners: OwnerLookup) => [pass, labels, owners] as const,
  touches: [touchesRelabeled, touchesEveryItem],
  piece: ([pass, labels, owners], cell) => balanceOf(pass, cell, { labels, extras: extrasOf(pass.portfolio, labels, owners, cell) }),
});

// The span holds the state the entries' rows are read from: another state
// of the same figures and labels reads the same rows, so only another end
// (a day later, which changes every item's figures anyway) touches them all.
function touchesSpan(_pass: PortfolioFigures, before: unknown, after: unknown): readonly number[] | null {
  return (before as Span).end === (after as Span).end ? [] : null;
}

// Overdue entries sort before the others, each by day.
const scheduledDay = (entry: PayableItem) => `${entry.overdue ? 0 : 1}${entry.iso}`;

const NO_BALANCE: readonly PayableItem[] = Object.freeze([]);

function balanceEntry(
  kind: 'kmh' | 'kisi',
  ref: string,
  name: string,
  amount: number,
  subtitle: string,
  searchWords: (string | undefined)[],
  { ownerId, ownerName }: ItemExtras,
): PayableItem {
  return {
    kind,
    item_ref: `${kind}:${ref}`,
    ref,
    name,
    subtitle,
    amountText: formatMoney(amount, { style: 'compact' }),
    dueText: 'Vadesiz',
    dateText: kind === 'kmh' ? 'KMH' : 'Kişi',
    iso: NO_DATE,
    overdue: false,
    amountMissing: false,
    group: kind === 'kmh' ? 'kart' : 'kisi',
    ownerId,
    ownerName,
    searchText: fold(...searchWords, ownerName),
  };
}

/** What is left of an overdraft or an open-ended debt in lira, kept in the item's cell while its label and profile stay. */
const balanceOf = itemSelector<{ labels: Labels; extras: ItemExtras }, readonly PayableItem[]>('payable balance', {
  extra: ({ extras }) => [extras.label, extras.ownerId, extras.ownerName],
  compute: (cell, pass, { labels, extras }) => {
    const { item } = cell;
    if (item.kind === 'overdraft') {
      const { account } = item.entry;
      const id = account.source_id;
      const amount = overdraftBalanceOn(account, pass.context.today).amount;
      if (amount <= 0) return NO_BALANCE;
      const name = labelName(labels, id);
      return [balanceEntry('kmh', id, name, amount, 'KMH bakiyesi · istediğin zaman öde', [name, extras.label?.bank, 'kmh ek hesap bakiye'], extras)];
    }
    if (item.kind !== 'personal_debt' || !item.entry.debt.open_ended || item.entry.debt.unit !== 'TRY') return NO_BALANCE;
    const { debt } = item.entry;
    const remaining = (cell.figures as PersonalDebtFigures).view().remaining_unit;
    if (remaining <= 0) return NO_BALANCE;
    const name = labelName(labels, debt.id, debt.counterparty || debt.id);
    const subtitle = 'Kişiye borç · vadesiz, istediğin zaman öde';
    return [balanceEntry('kisi', debt.id, name, remaining, subtitle, [name, debt.counterparty, 'kisiye borc vadesiz'], extras)];
  },
});

const spanOf = selector('payable span', {
  inputs: (state: ActiveState, context: AppContext, end: IsoDate) => [state, context, end] as const,
  compute: ([state, context, end]): Span => ({ state, context, end, months: monthsBetween(monthFrom(context.today, -2), monthOf(end)) }),
});

/** The scheduled entries by day, the overdue ones first: made from the last index, so only the days of the entries a change touched are gathered again. */
const scheduledByDay = selector('payable entries by day', {
  inputs: (list: PerItem<PayableItem>) => [list.list, list.key] as const,
  key: ([, key]) => key,
  recent: 2,
  compute: ([list], recent): PiecesByDay<PayableItem> => {
    const last = recent[0];
    if (!last) return PiecesByDay.of(list.pieces, scheduledDay);
    const swapped = list.from === last.inputs[0] && list.swapped !== null ? { from: last.value.pieces, positions: [...list.swapped.keys()] } : undefined;
    return last.value.next(list.pieces, swapped);
  },
});

export function payableItems(state: ActiveState, context: AppContext, days = 185): PayableItem[] {
  const { today } = context;
  const end = addDays(today, days);
  const pass = portfolioFigures(state.portfolio, context);
  pass.cover(monthOf(end));
  const owners = ownersOf(state.portfolio);
  // The overdue entries first, then by day; entries of one day keep the items' order.
  const index = scheduledByDay(scheduledLists(pass, state.labels, owners, spanOf(state, context, end)));
  // Then the balances, the overdrafts' before the debts', as the items list them.
  return ([] as PayableItem[]).concat(...index.keys.map((day) => index.on(day)), balanceLists(pass, state.labels, owners).list.joined);
}

export interface PayableFilter {
  q?: string;
  group?: string | null;
  sahip?: string | null;
  period?: string;
}

/** The last day of the date's month ("-31" compares after every day of any month). */
const monthEnd = (date: IsoDate) => `${monthOf(date)}-31`;

/**
 * "hafta" and "ay" keep every scheduled entry up to their end, so a past
 * entry that is not counted as overdue (an interest charge the bank has
 * taken, an awaited statement) stays in them too.
 */
function inTime(item: PayableItem, period: string, today: IsoDate): boolean {
  const scheduled = item.kind === 'kalem';
  switch (period) {
    case 'tumu':
      return true;
    case 'vadesiz':
      return !scheduled;
    case 'geciken':
      return scheduled && item.overdue;
    case 'hafta':
      return scheduled && (item.overdue || item.iso <= addDays(today, 6));
    case 'ay':
      return scheduled && (item.overdue || item.iso <= monthEnd(today));
    default:
      return scheduled && !item.overdue && item.iso > today;
  }
}

export function filterPayables(items: readonly PayableItem[], filter: PayableFilter, today: IsoDate): PayableItem[] {
  const words = queryWords(filter.q ?? '');
  const period = filter.period ?? 'tumu';
  return items.filter(
    (item) =>
      holdsEvery(item.searchText, words) &&
      (!filter.group || item.group === filter.group) &&
      (!filter.sahip || item.ownerId === filter.sahip) &&
      inTime(item, period, today),
  );
}

/** The kind groups of the items, in the order they first occur. */
export function groupsPresent(items: readonly PayableItem[]): string[] {
  return [...new Set(items.map((item) => item.group))];
}

export interface StatementCardChoice {
  ref: string;
  name: string;
  subtitle: string;
  gradient: string;
  /** The cut passed and the statement is awaited. */
  awaitingStatement: boolean;
  note: string;
  inactive: boolean;
  ownerId: string;
  ownerName: string;
  searchText: string;
}

/** The main cards, those awaiting a statement first and inactive ones last. */
export function statementCardChoices(state: ActiveState, context: AppContext): StatementCardChoice[] {
  const { portfolio } = state;
  const owners = ownersOf(portfolio);
  const choices = overviewCards(state, context)
    .filter((row) => !row.supplementary)
    .map((row) => {
      const label = row.label;
      const chip = bankChip(label, '');
      return {
        ref: row.ref,
        name: row.name,
        subtitle: [chip !== row.name ? chip : '', label?.last4 ? `•••• ${label.last4}` : '', row.owner]
          .filter((part) => part !== '')
          .join(' · '),
        gradient: row.gradient,
        awaitingStatement: row.waiting,
        note: row.waiting ? 'Kesim geçti, ekstre bekleniyor' : row.due ? `Son ödeme ${row.due}` : 'Ekstre girilmedi',
        inactive: row.inactive,
        ownerId: ownerIdOf(portfolio, row.ref, owners),
        ownerName: row.owner,
        searchText: fold(row.name, label?.bank, chip, label?.program, label?.last4, row.owner),
      };
    });
  return choices
    .map((choice, index) => ({ choice, index }))
    .sort(
      (a, b) =>
        Number(b.choice.awaitingStatement) - Number(a.choice.awaitingStatement) || Number(a.choice.inactive) - Number(b.choice.inactive) || a.index - b.index,
    )
    .map((entry) => entry.choice);
}

export function filterStatementCards(
  list: readonly StatementCardChoice[],
  filter: { q?: string; sahip?: string | null },
): StatementCardChoice[] {
  const words = queryWords(filter.q ?? '');
  return list.filter((choice) => holdsEvery(choice.searchText, words) && (!filter.sahip || choice.ownerId === filter.sahip));
}

/** Every figure the quick sheet reads: what can be paid, and the cards a statement can be entered for. */
export function quickSheetFigures({ aktif, ctx }: Pick<Shown, 'aktif' | 'ctx'>) {
  return { payables: () => payableItems(aktif, ctx), cards: () => statementCardChoices(aktif, ctx) };
}
