// The quick sheet's two lists: everything that can be paid now (scheduled
// payments from the overdue ones to half a year ahead, then the balances
// that can be paid at any time) and the cards a statement can be entered
// for, with their filters.

import type { ActiveState } from '../state/shown-state';
import {
  addDays,
  bankChip,
  changedFigures,
  daysBetween,
  formatMoney,
  JoinedPieces,
  keptKey,
  monthOf,
  overdraftBalanceOn,
  ownersOf,
  portfolioItemId,
  type AppContext,
  type IsoDate,
  type IsoMonth,
  type PortfolioItem,
  type PortfolioLinks,
} from '../engine';
import { isOverdueIn } from './agenda';
import { isReflected, itemRowsIn, monthFrom, monthsBetween, rowLast4, type DayRow } from './day-rows';
import { olderOverdueRows } from './older-overdue';
import { amountText, daysUntilText, shortDateText } from '../text/display-texts';
import { overviewCards } from './overview';
import type { Label } from '../state/item-label';
import { ownerById, ownerIdOf, ownerNameOf } from '../state/profiles';
import { PiecesByDay, type SwappedPositions } from './pieces-by-day';
import { positionsWithOtherLabels } from './label-changes';
import { kindGroupOf } from './row-groups';
import { foldText, holdsEvery, queryWords } from './search';
import { labelName, recomputeOf } from './view-context';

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
  tur: 'kalem' | 'kmh' | 'kisi';
  item_ref: string;
  ref: string;
  ad: string;
  alt: string;
  tutar: string;
  kalan: string;
  tarih: string;
  iso: IsoDate;
  gecikti: boolean;
  tutarEksik: boolean;
  grup: string;
  sahip: string;
  sahipAdi: string;
  metin: string;
}

const fold = (...parts: (string | null | undefined)[]) => foldText(parts.filter((part) => !!part).join(' '));

function scheduledItem(row: DayRow & { item_ref: string; date: IsoDate }, today: IsoDate, sahip: string, owner: string): PayableItem {
  const past = row.date < today;
  const pastCharge = row.kind === 'overdraft' && past;
  const awaitedStatement = row.kind === 'card' && row.amount === null && past;
  const gecikti = !pastCharge && !awaitedStatement && (row.durum === 'overdue' || past);
  const kalan = pastCharge
    ? 'Tahsil edildi mi?'
    : awaitedStatement
      ? 'Ekstre girilmedi'
      : gecikti
        ? `${daysBetween(row.date, today)} gün gecikti`
        : daysUntilText(today, row.date);
  const last4 = rowLast4(row);
  return {
    tur: 'kalem',
    item_ref: row.item_ref,
    ref: row.ref,
    ad: row.name,
    alt: last4 ? `Kart •••• ${last4}` : row.typeLabel,
    tutar: amountText(row.amount, row.amountStatus),
    kalan,
    tarih: shortDateText(row.date, today),
    iso: row.date,
    gecikti,
    tutarEksik: row.amount === null,
    grup: kindGroupOf(row.kind),
    sahip,
    sahipAdi: owner,
    metin: fold(row.name, row.typeLabel, row.label?.bank, row.label?.last4, row.label?.category, owner),
  };
}

const PAYABLE_BALANCE = Symbol('payable balance');

/**
 * The item's scheduled entries: its overdue rows, then its rows of the
 * months through the last day, each installment or period once. Kept with
 * the item while its rows and profile are the same.
 */
function itemScheduled(
  state: ActiveState,
  context: AppContext,
  item: PortfolioItem,
  months: readonly IsoMonth[],
  end: IsoDate,
  { label, sahip, owner }: ItemExtras,
): readonly PayableItem[] {
  const { today } = context;
  const run = recomputeOf(state.portfolio, context);
  // The rows are the item's own and its label's: kept with the item's figures, the label is enough.
  return run.keep(item.entry, keptKey('payables', end), [label, sahip, owner], () => {
    const [overdueMonth, ...later] = months.map((month) => itemRowsIn(state, context, item, month));
    const older = olderOverdueRows(state, context, item, months[0]!);
    const candidates = [...older, ...overdueMonth!.filter(isOverdueIn(months[0]!)), ...later.flat()];
    const taken = new Set<string>();
    const scheduled: PayableItem[] = [];
    for (const row of candidates) {
      if (row.item_ref === null || row.date === null || isReflected(row) || row.durum === 'paid' || row.date > end) continue;
      if (taken.has(row.item_ref)) continue;
      taken.add(row.item_ref);
      scheduled.push(scheduledItem(row as DayRow & { item_ref: string; date: IsoDate }, today, sahip, owner));
    }
    return scheduled;
  });
}

/** What an item's entries show besides its own figures: its label and profile. */
interface ItemExtras {
  label: Label | undefined;
  sahip: string;
  owner: string;
}

function extrasOf(state: ActiveState, item: PortfolioItem): ItemExtras {
  const id = portfolioItemId(item);
  const sahip = ownerIdOf(state.portfolio, id);
  return { label: state.labels.get(id), sahip, owner: ownerById(state.portfolio, sahip)?.name ?? '' };
}

const sameExtras = (a: ItemExtras, b: ItemExtras) => a.label === b.label && a.sahip === b.sahip && a.owner === b.owner;

interface ScheduledPieces {
  end: IsoDate;
  figures: readonly object[];
  labels: ActiveState['labels'];
  owners: object;
  extras: readonly ItemExtras[];
  pieces: readonly (readonly PayableItem[])[];
  /** Each item's balance that can be paid at any time: none but an overdraft's or an open-ended debt's. */
  balances: JoinedPieces<PayableItem>;
  /** The last pieces and the positions asked again, when these were made from them. */
  swapped: SwappedPositions<PayableItem> | undefined;
}

let lastPieces: ScheduledPieces | null = null;

/**
 * Each item's entries, in item order: an item whose figures, label and
 * profile are those of the last list keeps its entries, the others are
 * asked again. While no profile changed, only the items whose figures or
 * label changed are looked at.
 */
function scheduledPieces(state: ActiveState, context: AppContext, months: readonly IsoMonth[], end: IsoDate): ScheduledPieces {
  const run = recomputeOf(state.portfolio, context);
  const figures = run.allFigures();
  const { labels } = state;
  const owners = ownersOf(state.portfolio);
  const last = lastPieces !== null && lastPieces.end === end ? lastPieces : null;
  const scheduled = (k: number, extras: ItemExtras) =>
    last !== null && figures[k] === last.figures[k] && sameExtras(extras, last.extras[k]!)
      ? last.pieces[k]!
      : itemScheduled(state, context, run.items[k]!, months, end, extras);
  const changed = last !== null && last.owners === owners ? changedPieces(run.links, last, figures, labels) : null;
  // Nothing the entries read changed: they are the last ones.
  if (last !== null && changed?.length === 0) return last;
  if (last !== null && changed) {
    const extras = [...last.extras];
    const pieces = [...last.pieces];
    const balances = new Map<number, readonly PayableItem[]>();
    for (const k of changed) {
      extras[k] = extrasOf(state, run.items[k]!);
      pieces[k] = scheduled(k, extras[k]!);
      const balance = balanceOf(state, context, run.items[k]!, extras[k]!);
      if (balance !== last.balances.pieces[k]) balances.set(k, balance);
    }
    const swapped = { from: last.pieces, positions: changed };
    lastPieces = { end, figures, labels, owners, extras, pieces, balances: last.balances.with(balances), swapped };
  } else {
    const extras = run.items.map((item) => extrasOf(state, item));
    const pieces = extras.map((item, k) => scheduled(k, item));
    const balances = JoinedPieces.of(run.items.map((item, k) => balanceOf(state, context, item, extras[k]!)));
    lastPieces = { end, figures, labels, owners, extras, pieces, balances, swapped: undefined };
  }
  return lastPieces;
}

/** The positions whose figures or label changed since the last pieces; null when most did or the items differ. */
function changedPieces(links: PortfolioLinks, last: ScheduledPieces, figures: readonly object[], labels: ActiveState['labels']): readonly number[] | null {
  const ofFigures = changedFigures(last.figures, figures);
  if (ofFigures === null) return null;
  const relabeled = positionsWithOtherLabels(links, last.labels, labels);
  if (relabeled.length === 0) return ofFigures;
  const changed = [...new Set([...ofFigures, ...relabeled])];
  return changed.length * 2 > figures.length ? null : changed;
}

// Overdue entries sort before the others, each by day.
const scheduledDay = (entry: PayableItem) => `${entry.gecikti ? 0 : 1}${entry.iso}`;
// The last entries by day, which the next state's are made from.
let lastScheduled: PiecesByDay<PayableItem> | null = null;

const NO_BALANCE: readonly PayableItem[] = Object.freeze([]);

function balanceEntry(
  tur: 'kmh' | 'kisi',
  ref: string,
  ad: string,
  amount: number,
  alt: string,
  metin: (string | undefined)[],
  { sahip, owner }: ItemExtras,
): PayableItem {
  return {
    tur,
    item_ref: `${tur}:${ref}`,
    ref,
    ad,
    alt,
    tutar: formatMoney(amount, { style: 'compact' }),
    kalan: 'Vadesiz',
    tarih: tur === 'kmh' ? 'KMH' : 'Kişi',
    iso: NO_DATE,
    gecikti: false,
    tutarEksik: false,
    grup: tur === 'kmh' ? 'kart' : 'kisi',
    sahip,
    sahipAdi: owner,
    metin: fold(...metin, owner),
  };
}

/** What is left of an overdraft or an open-ended debt in lira, kept with the item while its label and profile stay. */
function balanceOf(state: ActiveState, context: AppContext, item: PortfolioItem, extras: ItemExtras): readonly PayableItem[] {
  if (item.kind !== 'overdraft' && item.kind !== 'personal_debt') return NO_BALANCE;
  if (item.kind === 'personal_debt' && (!item.entry.debt.open_ended || item.entry.debt.unit !== 'TRY')) return NO_BALANCE;
  const { labels } = state;
  const run = recomputeOf(state.portfolio, context);
  return run.keep(item.entry, PAYABLE_BALANCE, [extras.label, extras.sahip, extras.owner], () => {
    if (item.kind === 'overdraft') {
      const { account } = item.entry;
      const id = account.source_id;
      const amount = overdraftBalanceOn(account, context.today).amount;
      if (amount <= 0) return NO_BALANCE;
      const name = labelName(labels, id);
      return [balanceEntry('kmh', id, name, amount, 'KMH bakiyesi · istediğin zaman öde', [name, extras.label?.bank, 'kmh ek hesap bakiye'], extras)];
    }
    const { debt } = item.entry;
    const remaining = run.debtView(item.entry).remaining_unit;
    if (remaining <= 0) return NO_BALANCE;
    const name = labelName(labels, debt.id, debt.counterparty || debt.id);
    const alt = 'Kişiye borç · vadesiz, istediğin zaman öde';
    return [balanceEntry('kisi', debt.id, name, remaining, alt, [name, debt.counterparty, 'kisiye borc vadesiz'], extras)];
  });
}

export function payableItems(state: ActiveState, context: AppContext, days = 185): PayableItem[] {
  const { today } = context;
  const end = addDays(today, days);
  const run = recomputeOf(state.portfolio, context);
  run.cover(monthOf(end));
  // The month two back gives its overdue rows, the months from last month on all of theirs.
  const months = monthsBetween(monthFrom(today, -2), monthOf(end));
  // The overdue entries first, then by day; entries of one day keep the items' order.
  const { pieces, balances, swapped } = scheduledPieces(state, context, months, end);
  const index = lastScheduled?.next(pieces, swapped) ?? PiecesByDay.of(pieces, scheduledDay);
  lastScheduled = index;
  // Then the balances, the overdrafts' before the debts', as the items list them.
  return ([] as PayableItem[]).concat(...index.keys.map((day) => index.on(day)), balances.joined);
}

export interface PayableFilter {
  q?: string;
  grup?: string | null;
  sahip?: string | null;
  zaman?: string;
}

/** The last day of the date's month ("-31" compares after every day of any month). */
const monthEnd = (date: IsoDate) => `${monthOf(date)}-31`;

/**
 * "hafta" and "ay" keep every scheduled entry up to their end, so a past
 * entry that is not counted as overdue (an interest charge the bank has
 * taken, an awaited statement) stays in them too.
 */
function inTime(item: PayableItem, zaman: string, today: IsoDate): boolean {
  const scheduled = item.tur === 'kalem';
  switch (zaman) {
    case 'tumu':
      return true;
    case 'vadesiz':
      return !scheduled;
    case 'geciken':
      return scheduled && item.gecikti;
    case 'hafta':
      return scheduled && (item.gecikti || item.iso <= addDays(today, 6));
    case 'ay':
      return scheduled && (item.gecikti || item.iso <= monthEnd(today));
    default:
      return scheduled && !item.gecikti && item.iso > today;
  }
}

export function filterPayables(items: readonly PayableItem[], filter: PayableFilter, today: IsoDate): PayableItem[] {
  const words = queryWords(filter.q ?? '');
  const zaman = filter.zaman ?? 'tumu';
  return items.filter(
    (item) =>
      holdsEvery(item.metin, words) &&
      (!filter.grup || item.grup === filter.grup) &&
      (!filter.sahip || item.sahip === filter.sahip) &&
      inTime(item, zaman, today),
  );
}

/** The kind groups of the items, in the order they first occur. */
export function groupsPresent(items: readonly PayableItem[]): string[] {
  return [...new Set(items.map((item) => item.grup))];
}

export interface StatementCardChoice {
  ref: string;
  ad: string;
  alt: string;
  gradient: string;
  /** The cut passed and the statement is awaited. */
  bekliyor: boolean;
  not: string;
  pasif: boolean;
  sahip: string;
  sahipAdi: string;
  metin: string;
}

/** The main cards, those awaiting a statement first and inactive ones last. */
export function statementCardChoices(state: ActiveState, context: AppContext): StatementCardChoice[] {
  const { portfolio } = state;
  const choices = overviewCards(state, context)
    .filter((row) => !row.supplementary)
    .map((row) => {
      const label = row.label;
      const chip = bankChip(label, '');
      return {
        ref: row.ref,
        ad: row.name,
        alt: [chip !== row.name ? chip : '', label?.last4 ? `•••• ${label.last4}` : '', row.owner]
          .filter((part) => part !== '')
          .join(' · '),
        gradient: row.gradient,
        bekliyor: row.waiting,
        not: row.waiting ? 'Kesim geçti, ekstre bekleniyor' : row.due ? `Son ödeme ${row.due}` : 'Ekstre girilmedi',
        pasif: row.inactive,
        sahip: ownerIdOf(portfolio, row.ref),
        sahipAdi: row.owner,
        metin: fold(row.name, label?.bank, chip, label?.program, label?.last4, row.owner),
      };
    });
  return choices
    .map((choice, index) => ({ choice, index }))
    .sort(
      (a, b) =>
        Number(b.choice.bekliyor) - Number(a.choice.bekliyor) || Number(a.choice.pasif) - Number(b.choice.pasif) || a.index - b.index,
    )
    .map((entry) => entry.choice);
}

export function filterStatementCards(
  list: readonly StatementCardChoice[],
  filter: { q?: string; sahip?: string | null },
): StatementCardChoice[] {
  const words = queryWords(filter.q ?? '');
  return list.filter((choice) => holdsEvery(choice.metin, words) && (!filter.sahip || choice.sahip === filter.sahip));
}
