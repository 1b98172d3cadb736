// What is due in the next seven days, what is overdue, which statements are
// awaited, the least still to pay this month and the whole debt; and the
// figures and charge-period wording of an overdraft account.

import {
  accruedOverdraftInterest,
  addDays,
  addTally,
  aggregateTotals,
  cardMonthDue,
  compareText,
  copyTally,
  emptyTally,
  isSupplementaryCard,
  monthOf,
  overdraftBalanceOn,
  partsDue,
  portfolioItemId,
  swapInTally,
  tallyOf,
  totalsOfTally,
  type AppContext,
  type CardEntry,
  type CardFigures,
  type CardMonthDue,
  type ChargeFrequency,
  type DueItem,
  type IsoDate,
  type IsoMonth,
  type Money,
  type OverdraftAccount,
  type Portfolio,
  type StatementGap,
  type Tally,
  type Totals,
  type TotalsItem,
} from '../engine';
import { monthFrom, monthsBetween } from './day-rows';
import { selector } from './selector';
import { currentDebtOfPass } from './figures/debt-selectors';
import { portfolioFigures, type ItemCell, type PortfolioFigures } from './figures/portfolio-figures';
import { foldOver, itemSelector, perItemList, touchesEveryItem } from './figures/per-item';
import type { JoinedPieces } from './figures/joined-pieces';
import { monthTotalsOf } from './figures/month-selectors';
import { olderMonthsOf } from './older-overdue';

export interface UpcomingSummary {
  today: IsoDate;
  week: { from: IsoDate; to: IsoDate; items: DueItem[]; total: Totals };
  overdue: DueItem[];
  statement_gaps: StatementGap[];
  month_minimum: Totals;
  total_debt: Totals;
  attention_count: number;
}

export function upcomingSummary(portfolio: Portfolio, app: AppContext): UpcomingSummary {
  const held = upcomingSummaryOf(portfolio, app);
  return {
    ...held,
    week: { ...held.week, items: [...held.week.items] },
    overdue: [...held.overdue],
    statement_gaps: [...held.statement_gaps],
  };
}

/** The months the summary reads: two back, to the end of the coming week. */
function summaryMonths(today: IsoDate): IsoMonth[] {
  return monthsBetween(monthFrom(today, -2), monthOf(addDays(today, 6)));
}

// An unentered statement is a gap, not a debt; the bank takes overdraft
// interest on its own.
function isOverdue(row: DueItem, today: IsoDate): boolean {
  return row.due_date < today && !(row.kind === 'card' && row.amount === null) && row.kind !== 'overdraft';
}

/**
 * What Today's first screen reads of the summary: the week, the awaited
 * statements and the totals, and of the overdue rows only the cards', which
 * give the cards their figures.
 */
export type WeekSummary = Omit<UpcomingSummary, 'overdue' | 'attention_count'> & { overdue_cards: DueItem[] };

// The summary is put together from one piece per item: the item's overdue
// rows, its rows of the coming week and its awaited statements, each list in
// summary order. The next state's summary starts from the last one and swaps
// the pieces of the items that changed, so a change to one item costs that
// item and a copy of the lists, not a sort of every row.
//
// The rows are in order of due date, then item reference; rows equal in both
// stand in the order they are found: the cards' periods card by card, then
// the other items' rows month by month, item by item. A row's rank tells
// that order.

/** Members in order, each with what places it among equals. */
interface Sorted<A, B> {
  rows: readonly A[];
  keys: readonly B[];
}

type Compare<A, B> = (a: A, ka: B, b: A, kb: B) => number;

interface DuePiece {
  id: string;
  overdue: Sorted<DueItem, number>;
  week: Sorted<DueItem, number>;
  /** The tally of the week's rows; null when one of them cannot be counted. */
  weekTally: Tally | null;
  /** A card's statements awaited whose cut is past, month by month. */
  gaps: readonly StatementGap[];
  /** Whether the item is a card set inactive: no statement of its id is awaited. */
  inactiveCard: boolean;
  /** The card's latest awaited statement; null for none or an inactive card. */
  pick: GapPick | null;
  /** Whether every row and gap is of the item's own id. */
  own: boolean;
}

/** A card's latest awaited statement, with what places it among the others'. */
interface GapPick {
  gap: StatementGap;
  /** The cut of the card's earliest awaited statement. */
  first: IsoDate;
  position: number;
}

// The summary lists of one list of pieces.
interface Built {
  pieces: JoinedPieces<DuePiece>;
  /**
   * Whether each item's id is its own and its rows are of that id: only then
   * is an item's share of the lists told by its piece alone, and a change
   * swapped in. Otherwise the lists are worked out from every piece.
   */
  ownIds: boolean;
  overdue: Sorted<DueItem, number>;
  week: Sorted<DueItem, number>;
  weekTally: Tally | null;
  /** With the cards' picks while `ownIds`. */
  gaps: Sorted<StatementGap, GapPick>;
}

const RANK_OF_POSITION = 1e4;
const RANK_OF_OTHERS = 1e15;
const RANK_OF_MONTH = 1e12;

const compareDue: Compare<DueItem, number> = (a, ra, b, rb) => {
  if (a.due_date !== b.due_date) return a.due_date < b.due_date ? -1 : 1;
  if (a.item_ref !== b.item_ref) return a.item_ref < b.item_ref ? -1 : 1;
  return ra - rb;
};

// The latest statement of each card by its cut; of equal cuts, the card
// whose first awaited statement is earlier, then the card listed first.
const comparePicks: Compare<StatementGap, GapPick> = (_a, pa, _b, pb) => {
  if (pa.gap.cut !== pb.gap.cut) return pa.gap.cut < pb.gap.cut ? -1 : 1;
  if (pa.first !== pb.first) return pa.first < pb.first ? -1 : 1;
  return pa.position - pb.position;
};

function sortedBy<A, B>(rows: readonly A[], keys: readonly B[], compare: Compare<A, B>): Sorted<A, B> {
  const order = rows.map((_, k) => k).sort((a, b) => compare(rows[a]!, keys[a]!, rows[b]!, keys[b]!));
  return { rows: order.map((k) => rows[k]!), keys: order.map((k) => keys[k]!) };
}

function filtered<A, B>(list: Sorted<A, B>, keep: (row: A) => boolean): Sorted<A, B> {
  const rows: A[] = [];
  const keys: B[] = [];
  list.rows.forEach((row, k) => {
    if (!keep(row)) return;
    rows.push(row);
    keys.push(list.keys[k]!);
  });
  return { rows, keys };
}

// The first place in `list` whose member does not come before `row`.
function placeOf<A, B>(list: Sorted<A, B>, row: A, key: B, compare: Compare<A, B>): number {
  let low = 0;
  let high = list.rows.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (compare(list.rows[middle]!, list.keys[middle]!, row, key) < 0) low = middle + 1;
    else high = middle;
  }
  return low;
}

/**
 * `list` without the members of `out` and with those of `into`, in order;
 * undefined when a member of `out` is not in it.
 */
function spliced<A, B>(list: Sorted<A, B>, out: readonly Sorted<A, B>[], into: readonly Sorted<A, B>[], compare: Compare<A, B>): Sorted<A, B> | undefined {
  // What happens at each place of `list`: members put before it, then it taken out.
  const steps: { at: number; row: A; key: B; out: boolean }[] = [];
  for (const piece of out) {
    for (let k = 0; k < piece.rows.length; k++) {
      const at = placeOf(list, piece.rows[k]!, piece.keys[k]!, compare);
      if (list.rows[at] !== piece.rows[k]) return undefined;
      steps.push({ at, row: piece.rows[k]!, key: piece.keys[k]!, out: true });
    }
  }
  for (const piece of into) {
    for (let k = 0; k < piece.rows.length; k++) {
      steps.push({ at: placeOf(list, piece.rows[k]!, piece.keys[k]!, compare), row: piece.rows[k]!, key: piece.keys[k]!, out: false });
    }
  }
  if (steps.length === 0) return list;
  steps.sort((a, b) => a.at - b.at || Number(a.out) - Number(b.out) || (a.out ? 0 : compare(a.row, a.key, b.row, b.key)));
  const rows: A[] = [];
  const keys: B[] = [];
  let next = 0;
  for (const step of steps) {
    for (; next < step.at; next++) {
      rows.push(list.rows[next]!);
      keys.push(list.keys[next]!);
    }
    if (step.out) next = step.at + 1;
    else {
      rows.push(step.row);
      keys.push(step.key);
    }
  }
  for (; next < list.rows.length; next++) {
    rows.push(list.rows[next]!);
    keys.push(list.keys[next]!);
  }
  return { rows, keys };
}

/** What the summary's pieces are made for. */
interface SummaryAt {
  /** Tells the summaries of one pass apart: the first month of the other items' rows. */
  key: string;
  today: IsoDate;
  end: IsoDate;
  cardMonths: readonly IsoMonth[];
  otherMonths: readonly IsoMonth[];
  /** Past overdraft charges are never overdue: those of earlier months are left out. */
  overdraftsFrom: IsoMonth;
  /** Whether the other items' rows before the summary's months are read too, back to each one's first. */
  older: boolean;
}

/** A main card's period of the month, as `cardMonthDue` tells it; kept in the card's cell. */
export const cardMonthDueOf = itemSelector<IsoMonth, CardMonthDue>('card month due', {
  key: (month) => month,
  compute: (cell, _pass, month) => cardMonthDue(cell.figures as CardFigures, month),
});

/** The item's unsettled parts of the month, cards left out, as `partsDue` tells them; kept in the item's cell. */
export const partsDueOf = itemSelector<IsoMonth, readonly DueItem[]>('parts due', {
  key: (month) => month,
  compute: (cell, pass, month) => partsDue(cell.figures, month, pass.horizon),
});

// The piece of the item at `position`: its rows of the summary months, as a
// pass over the months finds them.
function duePiece(pass: PortfolioFigures, cell: ItemCell, position: number, at: SummaryAt): DuePiece {
  const { item } = cell;
  const { today, end, cardMonths, otherMonths, overdraftsFrom, older } = at;
  const rows: DueItem[] = [];
  const ranks: number[] = [];
  const gaps: StatementGap[] = [];
  if (item.kind === 'card') {
    if (!isSupplementaryCard(item.entry.account)) {
      cardMonths.forEach((month, k) => {
        const found = cardMonthDueOf(pass, cell, month);
        if (found.due) {
          rows.push(found.due);
          ranks.push(position * RANK_OF_POSITION + k);
        }
        if (found.gap && found.gap.cut < today) gaps.push(found.gap);
      });
    }
  } else {
    // An item's payments stay overdue back to its first (older-overdue.ts).
    const before = older && otherMonths.length > 0 ? olderMonthsOf(cell, otherMonths[0]!) : [];
    before.forEach((month, k) => {
      partsDueOf(pass, cell, month).forEach((row, j) => {
        rows.push(row);
        ranks.push(RANK_OF_OTHERS + (k - before.length) * RANK_OF_MONTH + position * RANK_OF_POSITION + j);
      });
    });
    otherMonths.forEach((month, k) => {
      if (item.kind === 'overdraft' && month < overdraftsFrom) return;
      partsDueOf(pass, cell, month).forEach((row, j) => {
        rows.push(row);
        ranks.push(RANK_OF_OTHERS + k * RANK_OF_MONTH + position * RANK_OF_POSITION + j);
      });
    });
  }
  const id = portfolioItemId(item);
  const all = sortedBy(rows, ranks, compareDue);
  const week = filtered(all, (row) => row.due_date >= today && row.due_date <= end);
  let weekTally: Tally | null;
  try {
    weekTally = tallyOf(week.rows.map(weekTotalsItem));
  } catch {
    weekTally = null;
  }
  const inactiveCard = item.kind === 'card' && item.entry.account.inactive === true;
  return {
    id,
    overdue: filtered(all, (row) => isOverdue(row, today)),
    week,
    weekTally,
    gaps,
    inactiveCard,
    pick: inactiveCard ? null : pickOf(gaps, position),
    own: rows.every((row) => row.ref === id) && gaps.every((gap) => gap.ref === id),
  };
}

const weekTotalsItem = (row: DueItem): TotalsItem => ({ amount: row.amount, status: row.amount === null ? 'unknown' : row.status });

// Of the card's awaited statements the latest (of equal cuts the later
// month's), placed by its earliest.
function pickOf(gaps: readonly StatementGap[], position: number): GapPick | null {
  if (gaps.length === 0) return null;
  let latest = gaps[0]!;
  let first = latest.cut;
  for (const gap of gaps) {
    if (gap.cut >= latest.cut) latest = gap;
    if (gap.cut < first) first = gap.cut;
  }
  return { gap: latest, first, position };
}

const NO_PICKS: Sorted<StatementGap, GapPick> = { rows: [], keys: [] };
const picksOf = (piece: DuePiece): Sorted<StatementGap, GapPick> => (piece.pick ? { rows: [piece.pick.gap], keys: [piece.pick] } : NO_PICKS);

/**
 * Each item's piece of the summary, in item order. A piece depends on the
 * item's place (its rows are ranked by it): an item's piece is made again
 * whenever the list is, not kept with the item.
 */
const duePieces = perItemList('due pieces', {
  inputs: (pass: PortfolioFigures, at: SummaryAt) => [pass, at] as const,
  touches: [touchesEveryItem],
  key: ([, at]) => at.key,
  piece: ([pass, at], cell, position) => [duePiece(pass, cell, position, at)],
});

// The summary lists of the pieces: swapped into the last ones when the
// changed items keep their ids, else worked out from every piece.
const summaryLists = foldOver<DuePiece, Built>('upcoming lists', {
  anew: ({ list }) => builtAnew(list),
  swap: (last, from, swapped, { list }) => swappedInto(last, list, from, swapped),
});

function builtAnew(list: JoinedPieces<DuePiece>): Built {
  const pieces = list.joined;
  const ids = new Set<string>();
  let ownIds = true;
  const overdue: { rows: DueItem[]; keys: number[] } = { rows: [], keys: [] };
  const week: { rows: DueItem[]; keys: number[] } = { rows: [], keys: [] };
  let weekTally: Tally | null = emptyTally();
  const picks: GapPick[] = [];
  for (const piece of pieces) {
    if (ids.has(piece.id) || !piece.own) ownIds = false;
    ids.add(piece.id);
    overdue.rows.push(...piece.overdue.rows);
    overdue.keys.push(...piece.overdue.keys);
    week.rows.push(...piece.week.rows);
    week.keys.push(...piece.week.keys);
    if (weekTally && piece.weekTally) addTally(weekTally, piece.weekTally, 1);
    else weekTally = null;
    if (piece.pick) picks.push(piece.pick);
  }
  return {
    pieces: list,
    ownIds,
    overdue: sortedBy(overdue.rows, overdue.keys, compareDue),
    week: sortedBy(week.rows, week.keys, compareDue),
    weekTally,
    gaps: ownIds ? sortedBy(picks.map((pick) => pick.gap), picks, comparePicks) : { rows: latestGaps(pieces), keys: [] },
  };
}

// The latest awaited statement of each card id, by cut, when ids are shared:
// a card id set inactive on one card awaits nothing on any.
function latestGaps(pieces: readonly DuePiece[]): StatementGap[] {
  const inactive = new Set(pieces.filter((piece) => piece.inactiveCard).map((piece) => piece.id));
  const gaps = pieces.flatMap((piece) => piece.gaps).filter((gap) => !inactive.has(gap.ref));
  const latest = new Map<string, StatementGap>();
  for (const gap of gaps.sort((a, b) => compareText(a.cut, b.cut))) latest.set(gap.ref, gap);
  return [...latest.values()].sort((a, b) => compareText(a.cut, b.cut));
}

// The last lists with the changed pieces swapped in; undefined when a changed
// item's id is not the one at its place before, or a row cannot be counted.
function swappedInto(last: Built, list: JoinedPieces<DuePiece>, from: JoinedPieces<DuePiece>, swapped: ReadonlyMap<number, readonly DuePiece[]>): Built | undefined {
  if (!last.ownIds || last.weekTally === null) return undefined;
  const was: DuePiece[] = [];
  const now: DuePiece[] = [];
  const weekTally = copyTally(last.weekTally);
  for (const [position, [piece]] of swapped) {
    const before = from.pieces[position]![0]!;
    if (piece!.id !== before.id || !piece!.own || piece!.weekTally === null) return undefined;
    swapInTally(weekTally, before.weekTally!, piece!.weekTally);
    was.push(before);
    now.push(piece!);
  }
  const overdue = spliced(last.overdue, was.map((piece) => piece.overdue), now.map((piece) => piece.overdue), compareDue);
  const week = spliced(last.week, was.map((piece) => piece.week), now.map((piece) => piece.week), compareDue);
  const gaps = spliced(last.gaps, was.map(picksOf), now.map(picksOf), comparePicks);
  if (!overdue || !week || !gaps) return undefined;
  return { pieces: list, ownIds: true, overdue, week, weekTally, gaps };
}

// The summary of the rows found. The rows of items other than cards are read
// from the month `othersFrom` on, all of them when null: an earlier month's
// rows of those items all fell due before today (a card's fall due in the
// month after its period).
function summaryOf(pass: PortfolioFigures, othersFrom: IsoMonth | null): { summary: Omit<UpcomingSummary, 'attention_count'>; built: Built } {
  const { today } = pass.context;
  const at = summaryAt(today, othersFrom);
  const { end } = at;
  pass.cover(at.cardMonths.at(-1)!);
  const built = summaryLists(duePieces(pass, at));
  const summary = {
    today,
    week: {
      from: today,
      to: end,
      items: built.week.rows as DueItem[],
      total: built.weekTally ? totalsOfTally(built.weekTally) : aggregateTotals(built.week.rows.map(weekTotalsItem)),
    },
    overdue: built.overdue.rows as DueItem[],
    statement_gaps: built.gaps.rows as StatementGap[],
    month_minimum: monthTotalsOf(pass, monthOf(today)).remaining,
    total_debt: currentDebtOfPass(pass).total,
  };
  return { summary, built };
}

// What the pieces of a summary are made for: the same object for the same
// day and first month, so the pieces' list is found again.
const summaryAt = selector('upcoming months', {
  inputs: (today: IsoDate, othersFrom: IsoMonth | null) => [today, othersFrom] as const,
  key: ([, othersFrom]) => othersFrom ?? 'all',
  compute: ([today, othersFrom]): SummaryAt => {
    const cardMonths = summaryMonths(today);
    return {
      key: othersFrom ?? 'all',
      today,
      end: addDays(today, 6),
      cardMonths,
      otherMonths: othersFrom === null ? cardMonths : cardMonths.filter((month) => month >= othersFrom),
      overdraftsFrom: monthOf(today),
      older: othersFrom === null,
    };
  },
});

const summaryOfPass = selector('upcoming summary lists', {
  inputs: (pass: PortfolioFigures) => [pass] as const,
  compute: ([pass]) => summaryOf(pass, null),
});

/**
 * The first overdue row and the latest awaited statement of an item, as the
 * summary's lists hold them for its id: read from the item's own piece when
 * ids are the items' own, else looked up in the lists.
 */
export interface SummaryOfItem {
  overdue(entry: object, id: string): DueItem | undefined;
  gap(entry: object, id: string): StatementGap | undefined;
}

/** What the summary of the pass holds for each item. */
export const summaryOfItems = selector('upcoming summary of each item', {
  inputs: (pass: PortfolioFigures) => [pass, summaryOfPass(pass)] as const,
  compute: ([pass, { summary, built }]): SummaryOfItem => {
    if (built.ownIds) {
      // Each item's piece is the one member of its list.
      const { pieces } = built.pieces;
      const pieceOf = (entry: object) => {
        const position = pass.links.positionOf(entry);
        return position === undefined ? undefined : pieces[position]?.[0];
      };
      return {
        overdue: (entry) => pieceOf(entry)?.overdue.rows[0],
        gap: (entry) => pieceOf(entry)?.pick?.gap,
      };
    }
    let overdue: Map<string, DueItem> | undefined;
    let gaps: Map<string, StatementGap> | undefined;
    return {
      overdue: (_, id) => (overdue ??= firstByRef(summary.overdue)).get(id),
      gap: (_, id) => (gaps ??= firstByRef(summary.statement_gaps)).get(id),
    };
  },
});

/** The first member of each reference, by reference. */
export function firstByRef<T extends { ref: string }>(rows: readonly T[]): Map<string, T> {
  const byRef = new Map<string, T>();
  for (const row of rows) if (!byRef.has(row.ref)) byRef.set(row.ref, row);
  return byRef;
}

/** The summary of the pass, for the view models that read it; never changed. */
export const upcomingSummaryOfPass = selector('upcoming summary', {
  inputs: (pass: PortfolioFigures) => [pass, summaryOfPass(pass)] as const,
  compute: ([, { summary }]): UpcomingSummary => ({ ...summary, attention_count: summary.overdue.length + summary.statement_gaps.length }),
});

/** Today's part of the summary, without the other items' past months; never changed. */
export const weekSummaryOfPass = selector('week summary', {
  inputs: (pass: PortfolioFigures) => [pass] as const,
  compute: ([pass]): WeekSummary => {
    const { overdue, ...summary } = summaryOf(pass, monthOf(pass.context.today)).summary;
    return { ...summary, overdue_cards: overdue.filter((row) => row.kind === 'card') };
  },
});

/** `upcomingSummaryOfPass` of the portfolio on the context's day. */
export function upcomingSummaryOf(portfolio: Portfolio, app: AppContext): UpcomingSummary {
  return upcomingSummaryOfPass(portfolioFigures(portfolio, app));
}

/** `weekSummaryOfPass` of the portfolio on the context's day. */
export function weekSummaryOf(portfolio: Portfolio, app: AppContext): WeekSummary {
  return weekSummaryOfPass(portfolioFigures(portfolio, app));
}

// What the summary holds for one item, worked out from that item's figures
// alone: the drawer of an item asks for nothing else, and a whole summary of
// a state no screen shows would cost a pass over every item.

/** The card's latest awaited statement, as `statement_gaps` holds it; null for none. */
export function statementGapOf(portfolio: Portfolio, entry: CardEntry, app: AppContext): StatementGap | null {
  const { today } = app;
  if (entry.account.inactive === true || isSupplementaryCard(entry.account)) return null;
  const months = summaryMonths(today);
  const pass = portfolioFigures(portfolio, app);
  pass.cover(months.at(-1)!);
  const cell = pass.cellOf(entry);
  let latest: StatementGap | null = null;
  for (const month of months) {
    const { gap } = cell ? cardMonthDueOf(pass, cell, month) : cardMonthDue(pass.figuresOf({ kind: 'card', entry }) as CardFigures, month);
    // Of equal cut dates the later period's, as in the summary.
    if (gap && gap.cut < today && (latest === null || gap.cut >= latest.cut)) latest = gap;
  }
  return latest;
}

/** The item's first overdue row, as `overdue` holds it (cards are asked with `statementGapOf`); null for none. */
export function overdueRowOf(portfolio: Portfolio, entry: object, app: AppContext): DueItem | null {
  const pass = portfolioFigures(portfolio, app);
  const cell = pass.cellOf(entry);
  if (!cell) return null;
  let first: DueItem | null = null;
  for (const row of overdueRowsOfCell(pass, cell)) {
    if (first === null || row.due_date < first.due_date || (row.due_date === first.due_date && compareText(row.item_ref, first.item_ref) < 0)) first = row;
  }
  return first;
}

/**
 * The overdue rows of the item in the cell (those `overdue` holds of it, cards
 * aside), month by month: worked out of the item's own figures alone, so that
 * a figure made of them stays right for as long as the cell is the item's.
 */
export function overdueRowsOfCell(pass: PortfolioFigures, cell: ItemCell): DueItem[] {
  const { today } = pass.context;
  const months = summaryMonths(today);
  pass.cover(months.at(-1)!);
  const rows: DueItem[] = [];
  for (const month of [...(cell.item.kind === 'card' ? [] : olderMonthsOf(cell, months[0]!)), ...months]) {
    for (const row of partsDueOf(pass, cell, month)) if (isOverdue(row, today)) rows.push(row);
  }
  return rows;
}

export interface OverdraftSummary {
  /** The balance today. */
  balance: Money;
  /** Interest run up since the last charge, tax included; null without terms or rate. */
  accruedInterest: Money | null;
  /** The first day of the running interest period. */
  periodStart: IsoDate | null;
  /** The next charge date. */
  chargeDate: IsoDate | null;
}

export function overdraftSummary(account: OverdraftAccount, context: AppContext): OverdraftSummary {
  const accrued = accruedOverdraftInterest(account, context);
  return {
    balance: overdraftBalanceOn(account, context.today).amount,
    accruedInterest: accrued?.charge ?? null,
    periodStart: accrued?.since ?? null,
    chargeDate: accrued?.charge_date ?? null,
  };
}

/** The wording of the default terms of each charge frequency, the only terms the screens keep. */
export const overdraftFrequencyTexts: Readonly<Record<ChargeFrequency, string>> = Object.freeze({
  monthly: 'Aylık · her ayın son günü',
  quarterly: '3 aylık · 31 Mart, 30 Haziran, 30 Eylül, 31 Aralık',
  yearly: "Yıllık · 31 Aralık (1 Ocak'tan işler)",
});
