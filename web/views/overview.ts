// The one summary of a portfolio that the Payments, Cards, Today and Analysis
// screens and the quick sheet read: a row per card, the cards' limits, the
// other items grouped by kind with their totals, the whole debt, what is left
// to pay this month, and the analysis. Its parts live beside it: the rows
// (overview-rows.ts), the cards' limits (card-limit-summary.ts), the month's
// least to pay (month-minimum.ts), a card's current item
// (card-current-item.ts) and the texts other screens show too
// (overview-texts.ts); this file puts them together, item by item.

import type { ActiveState } from '../state/shown-state';
import {
  copyTally,
  emptyTally,
  isCardSourceIn,
  portfolioItemId,
  swapInTally,
  tallyOf,
  totalsOfTally,
  type AppContext,
  type DebtPart,
  type Money,
  type PortfolioItem,
  type Tally,
  type Totals,
  type TotalsItem,
} from '../engine';
import { analysisModel, type Analysis } from './analysis';
import { summaryAmountText } from '../text/display-texts';
import type { Labels } from '../state/item-label';
import { variableStatus } from '../state/variable-amounts';
import { selector } from '../state/selector';
import { costRankingOfPass } from './figures/cost-selectors';
import { currentDebtOfPass, debtCreditsOfPass, debtPartsOfItem } from './figures/debt-selectors';
import { portfolioFigures, type ItemCell, type PortfolioFigures } from './figures/portfolio-figures';
import { foldOver, itemSelector, perItemList, touchesEveryItem, type Touch } from './figures/per-item';
import type { JoinedPieces } from './figures/joined-pieces';
import { touchesRelabeled } from './figures/label-changes';
import { projectionOfPass } from './figures/month-selectors';
import { labelName } from './label-name';
import { unarchivedPortfolio } from './shown-state-selectors';
import { cardLimitSummaryOfPass, type CardLimitSummary } from './card-limit-summary';
import { monthMinimumOfPass } from './month-minimum';
import { cardRow, figuresOf, loanRow, obligationRow, overdraftRow, personalDebtRow, type CardRow, type Figures, type GroupRow } from './overview-rows';
import { creditsText, knownTotalText } from './overview-texts';

export interface OverviewGroup {
  id: 'hesap' | 'kredi' | 'taksit' | 'cek' | 'kisi' | 'duzenli';
  title: string;
  rows: GroupRow[];
  total: string | null;
  totalNote?: string;
}

export interface OverviewModel {
  /**
   * The cards' debt as the whole debt counts it, the number of main cards,
   * of cards whose debt is unknown, and the installments the debt holds
   * that no statement has billed yet (null for none): what the card rows'
   * period debts do not show.
   */
  cardsSummary: { total: string; count: number; unknown: number; unbilled: string | null } | null;
  total: Totals;
  /** What people owe back of debts paid over ("100 EUR alacak" beside the total); no debt, in no total. */
  credits: string | null;
  /** What must still be paid this month at least, what earlier months left unpaid included (see `MonthMinimum`). */
  minimum: Totals;
  minimumOverdue: Totals | null;
  cards: CardRow[];
  cardLimits: CardLimitSummary | null;
  groups: OverviewGroup[];
  analysis: Analysis;
  empty: boolean;
}

/** A debt part as its totals count it: without an amount, unknown. */
function totalsItemOf(part: DebtPart): TotalsItem {
  return { amount: part.amount, status: part.amount === null ? 'unknown' : part.status };
}

/** A monthly bill not charged to a card, as the bills' total counts it at its amount; null for any other item. */
function billTotalsItem(f: Figures, item: PortfolioItem): TotalsItem | null {
  if (item.kind !== 'obligation') return null;
  const o = item.entry;
  if (o.kind !== 'recurring' || (o.frequency ?? 'monthly') !== 'monthly' || isCardSourceIn(f.pass, o.source_id)) return null;
  return { amount: o.amount, status: o.amount === null ? 'unknown' : variableStatus(f.labels, 'recurring', o.id, 'exact') };
}

type GroupId = OverviewGroup['id'];

/**
 * One item's share of the overview: its row and group (a card row, a row of
 * one of the groups, or none), its debt parts, which the groups' totals and
 * the cards' total count, and what it adds to the bills' total.
 */
interface Piece {
  id: string;
  group: 'kart' | GroupId | null;
  row: CardRow | GroupRow | null;
  debt: readonly DebtPart[];
  bill: TotalsItem | null;
}

const OBLIGATION_GROUPS: Partial<Record<string, GroupId>> = { installment: 'taksit', cheque: 'cek', note: 'cek', recurring: 'duzenli' };

function placedRow(f: Figures, cell: ItemCell): Pick<Piece, 'group' | 'row'> {
  const { item } = cell;
  switch (item.kind) {
    case 'card':
      return { group: 'kart', row: cardRow(f, cell, item.entry) };
    case 'overdraft':
      return { group: 'hesap', row: overdraftRow(f, cell, item.entry) };
    case 'loan':
      return { group: 'kredi', row: loanRow(f, cell, item.entry) };
    case 'obligation': {
      const group = OBLIGATION_GROUPS[item.entry.kind];
      return group ? { group, row: obligationRow(f, cell, item.entry) } : { group: null, row: null };
    }
    case 'personal_debt':
      return { group: 'kisi', row: personalDebtRow(f, cell, item.entry) };
  }
}

// The item's piece, the very same one while its row, group, debt parts and
// bill figure are: the pieces then see no change.
type PieceShown = readonly [Piece['group'], Piece['row'], Piece['debt'], Money | null | undefined, string | undefined];

const overviewPieceOf = itemSelector<{ shown: PieceShown; bill: TotalsItem | null }, readonly Piece[]>('overview piece', {
  extra: ({ shown }) => shown,
  compute: (cell, _pass, { shown: [group, row, debt], bill }) => [{ id: portfolioItemId(cell.item), group, row, debt, bill }],
});

function pieceOf(f: Figures, cell: ItemCell): readonly Piece[] {
  const { group, row } = placedRow(f, cell);
  const debt = debtPartsOfItem(f.pass, cell);
  const bill = billTotalsItem(f, cell.item);
  return overviewPieceOf(f.pass, cell, { shown: [group, row, debt, bill?.amount, bill?.status], bill });
}

/**
 * A piece is worked out of the item's own figures and the model's figures
 * (`Figures`), which are all the item's own save its label, the profiles,
 * and the figures of the cards a row draws on (a supplementary card's limit
 * is its main card's; a plan charged to a card shows what the card has
 * still to bill).
 */
const touchesNoOtherItem: Touch = () => [];

const overviewPieces = perItemList('overview pieces', {
  inputs: (f: Figures) => [f.pass, f.labels, f.owners, f] as const,
  touches: [touchesRelabeled, touchesEveryItem, touchesNoOtherItem],
  drawing: (pass, changed) => changed.flatMap((position) => pass.links.drawingOn(position)),
  piece: ([, , , f], cell) => pieceOf(f, cell),
});

// The overview's lists and totals of one list of pieces. The next state's
// start from the last ones and swap the pieces of the items that changed,
// while each of those keeps its id and its group: the groups a change does
// not touch keep their rows, and each total takes out what the changed item
// added and puts in what it adds now.
interface Lists {
  pieces: JoinedPieces<Piece>;
  /** Whether no two items share an id: only then does a debt part count in one group at most, the one of its item. */
  ownIds: boolean;
  /** The rows of each group, cards under 'kart', in item order. */
  rows: Map<'kart' | GroupId, readonly (CardRow | GroupRow)[]>;
  /** Each item's place in its group's rows; kept while `ownIds`. */
  placeInGroup: Int32Array;
  /** The groups of each id that has a row in one: one while `ownIds`. */
  groupOfRef: ReadonlyMap<string, GroupId | GroupId[]>;
  tallies: Map<GroupId, Tally>;
  cardTally: Tally;
  bills: Tally;
  mainCards: number;
}

/** The summary text of a tally, null when nothing is counted. */
function tallyText(tally: Tally): string | null {
  return tally.count === 0 ? null : knownTotalText(totalsOfTally(tally));
}

const overviewLists = foldOver<Piece, Lists>('overview lists', {
  anew: ({ list }) => listsAnew(list),
  swap: (last, from, swapped, { list }) => listsWithSwapped(last, list, from, swapped),
});

function listsAnew(list: JoinedPieces<Piece>): Lists {
  const pieces = list.joined;
  const rows = new Map<'kart' | GroupId, (CardRow | GroupRow)[]>([['kart', []], ...GROUPS.map(([id]): [GroupId, GroupRow[]] => [id, []])]);
  const placeInGroup = new Int32Array(pieces.length).fill(-1);
  const ids = new Set<string>();
  let ownIds = true;
  pieces.forEach((piece, position) => {
    if (ids.has(piece.id)) ownIds = false;
    ids.add(piece.id);
    if (piece.group === null) return;
    const groupRows = rows.get(piece.group)!;
    placeInGroup[position] = groupRows.length;
    groupRows.push(piece.row!);
  });

  // Each group's debt and the cards' debt, in one pass over the debt's parts.
  // An id is in one group but for the odd id two items share.
  const groupOfRef = new Map<string, GroupId | GroupId[]>();
  for (const [id] of GROUPS) {
    for (const { ref } of rows.get(id)!) {
      const held = groupOfRef.get(ref);
      if (held === undefined) groupOfRef.set(ref, id);
      else if (held !== id && !(Array.isArray(held) && held.includes(id))) groupOfRef.set(ref, Array.isArray(held) ? [...held, id] : [held, id]);
    }
  }
  const counted: Counted = { groups: new Map(), cards: [], bills: [] };
  for (const piece of pieces) countedOf(piece, groupOfRef, counted);
  return {
    pieces: list,
    ownIds,
    rows,
    placeInGroup,
    groupOfRef,
    tallies: new Map(GROUPS.map(([id]) => [id, tallyOf(counted.groups.get(id) ?? [])])),
    cardTally: tallyOf(counted.cards),
    bills: tallyOf(counted.bills),
    mainCards: rows.get('kart')!.filter((row) => !(row as CardRow).supplementary).length,
  };
}

/** What the groups' totals, the cards' total and the bills' total count. */
interface Counted {
  groups: Map<GroupId, TotalsItem[]>;
  cards: TotalsItem[];
  bills: TotalsItem[];
}

// Puts what the piece adds to the totals into `counted`: each counted debt
// part in the groups whose rows are of its id, and in the cards' total when
// it is a card's.
function countedOf(piece: Piece, groupOfRef: ReadonlyMap<string, GroupId | GroupId[]>, counted: Counted): Counted {
  if (piece.bill) counted.bills.push(piece.bill);
  for (const part of piece.debt) {
    if (!part.counted) continue;
    const item = totalsItemOf(part);
    if (part.kind === 'card') counted.cards.push(item);
    const groups = groupOfRef.get(part.ref);
    for (const id of groups === undefined ? [] : Array.isArray(groups) ? groups : [groups]) {
      const list = counted.groups.get(id);
      if (list) list.push(item);
      else counted.groups.set(id, [item]);
    }
  }
  return counted;
}

// What the piece adds to the totals, as tallies.
function shareOf(piece: Piece, groupOfRef: ReadonlyMap<string, GroupId | GroupId[]>): { groups: Map<GroupId, Tally>; cards: Tally; bills: Tally } {
  const counted = countedOf(piece, groupOfRef, { groups: new Map(), cards: [], bills: [] });
  return {
    groups: new Map([...counted.groups].map(([group, items]) => [group, tallyOf(items)])),
    cards: tallyOf(counted.cards),
    bills: tallyOf(counted.bills),
  };
}

// The last lists with the changed pieces swapped in; undefined when a changed
// item's id or group is not the one at its place before, or a figure of it
// cannot be counted.
function listsWithSwapped(last: Lists, list: JoinedPieces<Piece>, from: JoinedPieces<Piece>, swapped: ReadonlyMap<number, readonly Piece[]>): Lists | undefined {
  if (!last.ownIds) return undefined;
  const rows = new Map(last.rows);
  const copied = new Set<'kart' | GroupId>();
  const tallies = new Map([...last.tallies].map(([group, tally]) => [group, copyTally(tally)]));
  const cardTally = copyTally(last.cardTally);
  const bills = copyTally(last.bills);
  let mainCards = last.mainCards;
  try {
    for (const [position, [piece]] of swapped) {
      const before = from.pieces[position]![0]!;
      if (piece!.id !== before.id || piece!.group !== before.group) return undefined;
      if (piece!.group !== null) {
        let groupRows = rows.get(piece!.group)!;
        if (!copied.has(piece!.group)) {
          groupRows = [...groupRows];
          rows.set(piece!.group, groupRows);
          copied.add(piece!.group);
        }
        (groupRows as (CardRow | GroupRow)[])[last.placeInGroup[position]!] = piece!.row!;
        if (piece!.group === 'kart') mainCards += Number(!(piece!.row as CardRow).supplementary) - Number(!(before.row as CardRow).supplementary);
      }
      const was = shareOf(before, last.groupOfRef);
      const now = shareOf(piece!, last.groupOfRef);
      for (const [group, tally] of tallies) swapInTally(tally, was.groups.get(group) ?? NOTHING, now.groups.get(group) ?? NOTHING);
      swapInTally(cardTally, was.cards, now.cards);
      swapInTally(bills, was.bills, now.bills);
    }
  } catch {
    return undefined;
  }
  return { ...last, pieces: list, rows, tallies, cardTally, bills, mainCards };
}

const NOTHING: Tally = emptyTally();

const GROUPS: readonly [GroupId, string][] = [
  ['hesap', 'Hesaplar (KMH)'],
  ['kredi', 'Krediler'],
  ['taksit', 'Taksitler'],
  ['cek', 'Çek / Senet'],
  ['kisi', 'Kişiye borç'],
  ['duzenli', 'Düzenli ödemeler'],
];

/**
 * The overview of a state on a day: Today, its suggestions, Payments, Cards,
 * Analysis and the search all read the same one. Its inputs are the figures
 * of the state's portfolio (without archived items) and its labels.
 */
export const overviewModel = selector('overview', {
  inputs: (state: ActiveState, app: AppContext) => [portfolioFigures(unarchivedPortfolio(state), app), state.labels] as const,
  compute: ([pass, labels]) => buildOverviewModel(pass, labels),
});

function buildOverviewModel(pass: PortfolioFigures, labels: Labels): OverviewModel {
  const { context } = pass;
  const f = figuresOf(pass, labels);
  const debt = currentDebtOfPass(pass);
  const minimum = monthMinimumOfPass(pass, labels);
  // The rows of the items whose figures and other inputs are those of the
  // last model are taken from it; only the others are asked again.
  const lists = overviewLists(overviewPieces(f));
  const cards = lists.rows.get('kart') as CardRow[];
  const groups: OverviewGroup[] = [];
  for (const [id, title] of GROUPS) {
    const rows = lists.rows.get(id) as GroupRow[];
    if (rows.length === 0) continue;
    if (id === 'duzenli') {
      groups.push({ id, title, rows, total: tallyText(lists.bills), totalNote: 'aylık' });
    } else {
      groups.push({ id, title, rows, total: tallyText(lists.tallies.get(id)!) });
    }
  }
  const cardTotals = totalsOfTally(lists.cardTally);
  const unbilled = cards.reduce((sum, card) => sum + card.unbilled, 0);
  let analysis: Analysis | undefined;
  return {
    cardsSummary:
      cards.length === 0
        ? null
        : {
            total: knownTotalText(cardTotals),
            count: lists.mainCards,
            unknown: cardTotals.unknown_count,
            unbilled: unbilled > 0 ? summaryAmountText(unbilled, 'exact') : null,
          },
    total: debt.total,
    credits: creditsText(debtCreditsOfPass(pass)),
    minimum: minimum.total,
    minimumOverdue: minimum.overdue,
    cards,
    cardLimits: cardLimitSummaryOfPass(pass),
    groups,
    // The analysis reads the twelve months' projection, the largest part of
    // these figures: it is worked out when first read, so the screens that
    // show no analysis (Payments, Cards, Today's suggestions) do not wait for it.
    get analysis() {
      return (analysis ??= analysisModel(debt, projectionOfPass(pass), costRankingOfPass(pass), (id) => labelName(labels, id)));
    },
    empty: cards.length === 0 && groups.length === 0,
  };
}
