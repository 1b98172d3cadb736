// The one summary of a portfolio that the Payments, Cards, Today and Analysis
// screens and the quick sheet read: a row per card, the cards' limits, the
// other items grouped by kind with their totals, the whole debt, what is left
// to pay this month, and the analysis.

import type { ActiveState } from '../state/shown-state';
import {
  addDays,
  addMonths,
  addLimitUsage,
  addTally,
  cardDebt,
  cardGradient,
  cardInstallmentSpec,
  copyTally,
  debtPartsOf,
  emptyLimitSums,
  emptyTally,
  isSupplementaryCard,
  itemIdOf,
  keptKey,
  latestStatement,
  limitSummaryOfSums,
  limitUsageIn,
  monthOf,
  obligationOccurrences,
  parseItemRef,
  periodOnDate,
  portfolioItemId,
  portfolioLinks,
  reconcilePayments,
  remainingInstallments,
  swapInTally,
  tallyOf,
  totalsOfTally,
  turkishLower,
  type AppContext,
  type CardAccount,
  type CardEntry,
  type CardPeriodItem,
  type DebtPart,
  type IsoDate,
  type IsoMonth,
  type JoinedPieces,
  type LimitSums,
  type LimitUsage,
  type Loan,
  type Money,
  type MonthPart,
  type MonthTotals,
  type Obligation,
  type Occurrence,
  type OverdraftEntry,
  type PaymentsFor,
  type PersonalDebtEntry,
  type Portfolio,
  type PortfolioItem,
  type Recompute,
  type SwappedPieces,
  type Tally,
  type Totals,
  type TotalsItem,
  type AskAgain,
  ownersOf,
} from '../engine';
import { analysisModel, type Analysis } from './analysis';
import { partPaidIn } from './day-rows';
import {
  amountText,
  frequencyName,
  fxRateText,
  shortDateText,
  summaryAmountText,
  unitAmountText,
} from '../text/display-texts';
import type { Label, Labels } from '../state/item-label';
import { ownerNameOf } from '../state/profiles';
import { keptForPieces, keptPerState } from './kept-per-state';
import { positionsWithOtherLabels } from './label-changes';
import { firstByRef, overdraftSummary, summaryOfItems, upcomingSummaryOf, type SummaryOfItem } from './upcoming';
import { remainingTotal, remainingTotalsItems, variableStatus } from '../state/variable-amounts';
import {
  labelName,
  monthTotalsIn,
  recomputeOf,
  unarchivedPortfolio,
  viewContext,
  viewCurrentDebt,
  viewProjection,
} from './view-context';

export interface CardRow {
  ref: string;
  name: string;
  label: Label | undefined;
  gradient: string;
  supplementary: boolean;
  amount: string;
  /**
   * What `amount` is: "Dönem borcu" for a statement already cut, "Sonraki
   * dönem borcu" once every cut statement is paid and the figure is the
   * period still running, whose spending the limit figures do not count yet.
   */
  amountTitle: string;
  due: string | null;
  minimum: string | null;
  /** The cut passed and the statement was not entered. */
  waiting: boolean;
  overdue: boolean;
  available: string | null;
  /** Used share of the limit, 0 to 1. */
  used: number | null;
  over: string | null;
  limitMissing: boolean;
  owner: string;
  inactive: boolean;
  /**
   * What the card's debt holds besides its statement: the installments the
   * bank has still to bill, less the credit it owes back against them; 0
   * for a supplementary card and one whose debt is not known.
   */
  unbilled: Money;
}

export interface CardLimitSummary {
  limit: string;
  debt: string;
  available: string;
  used: number;
  usedText: string;
  missingLimit: number;
  unknownDebt: number;
  over: string | null;
}

export type GroupIcon = 'overdraft' | 'loan' | 'installment' | 'cheque' | 'recurring' | 'personal_debt';

export interface GroupRow {
  ref: string;
  name: string;
  icon: GroupIcon;
  sub: string;
  amount: string;
  tag?: string;
  muted?: boolean;
  note?: string;
  late?: boolean;
}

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
  kartlar: { total: string; count: number; unknown: number; unbilled: string | null } | null;
  total: Totals;
  minimum: Totals;
  cards: CardRow[];
  kartOzeti: CardLimitSummary | null;
  groups: OverviewGroup[];
  analiz: Analysis;
  empty: boolean;
}

// ---- The card's current item ----

/**
 * The card's item of the given period; without one, the first of the
 * previous, current and next period that is not paid and rests on anything.
 */
export function currentCardItem(
  portfolio: Portfolio,
  entry: CardEntry,
  context: AppContext,
  period?: IsoMonth | null,
): CardPeriodItem | null {
  const run = recomputeOf(portfolio, context);
  const card = run.effectiveCard(entry);
  if (period) return run.periodItem(card, period);
  const now = periodOnDate(card, context.today);
  if (now === null) return null;
  for (const candidate of [addMonths(now, -1), now, addMonths(now, 1)]) {
    const item = run.periodItem(card, candidate);
    if (!item.paid && item.basis !== 'none') return item;
  }
  return null;
}

// ---- Installment plans ----

/**
 * Installments of a plan still to pay. A plan charged to a card counts what
 * the card has still to bill as of its latest statement (else today); null
 * when that cannot be told.
 */
function installmentsLeft(
  portfolio: Portfolio,
  obligation: Obligation,
  occurrences: readonly Occurrence[],
  paymentsFor: PaymentsFor,
  today: IsoDate,
): number | null {
  const card = cardOf(portfolio, obligation.source_id);
  if (!card) {
    return occurrences.filter((occurrence) => {
      if (occurrence.key === null) return true;
      const target = itemIdOf(occurrence.key);
      return !reconcilePayments(paymentsFor(target), { target_id: target, due: occurrence.amount }).paid;
    }).length;
  }
  if (obligation.count === null) return null;
  const main = mainCardOf(portfolio, card);
  try {
    const spec = cardInstallmentSpec(main, obligation);
    return spec === null ? null : remainingInstallments(spec, latestStatement(main)?.period_end ?? today);
  } catch {
    return null;
  }
}

function mainCardOf(portfolio: Portfolio, card: CardAccount): CardAccount {
  return isSupplementaryCard(card) ? (cardOf(portfolio, card.parent_card_id) ?? card) : card;
}

function cardOf(portfolio: Portfolio, sourceId: string | null | undefined): CardAccount | undefined {
  return sourceId == null ? undefined : portfolioLinks(portfolio).cards.get(sourceId)?.account;
}

// ---- The model ----

/** What a card row reads of the model's figures. */
type CardFigures = Pick<Figures, 'portfolio' | 'labels' | 'context' | 'run' | 'summary'>;

/** Shared by the rows of one model. */
interface Figures {
  portfolio: Portfolio;
  labels: Labels;
  context: AppContext;
  run: Recompute;
  /** The first debt part of each item; made when a row first asks. */
  debtParts: () => Map<string, DebtPart>;
  /** This month and the twelve after it, where an item's next payment is looked for. */
  months: readonly IsoMonth[];
  /** The first overdue row and the latest statement gap of each item. */
  summary: SummaryOfItem;
}

const isEstimate = (totals: Totals) => (totals.status === 'EXACT' ? 'exact' : 'estimated');

/** A debt part as its totals count it: without an amount, unknown. */
function totalsItemOf(part: DebtPart): TotalsItem {
  return { amount: part.amount, status: part.amount === null ? 'unknown' : part.status };
}

/**
 * A group's total: a sum holding an amount nobody knows is never shown as a
 * plain figure (₺0 for a group of unknown amounts); it is the known part with
 * the count of missing amounts, or "Tutar eksik" when nothing is known.
 */
export function knownTotalText(totals: Totals): string {
  if (totals.unknown_count === 0) return summaryAmountText(totals.total, isEstimate(totals));
  if (totals.unknown_count === totals.item_count) return 'Tutar eksik';
  const known = summaryAmountText(totals.total, totals.estimated_part > 0 ? 'estimated' : 'exact');
  return `${known} · ${totals.unknown_count} tutar eksik`;
}

function debtText(part: DebtPart | undefined): string {
  return part ? amountText(part.amount, part.status) : 'Tutar eksik';
}

// Each row is kept with its item's figures, and made again only when the item
// or what the row shows of other figures (its label, profile, overdue row,
// statement gap, next payment) changed.

function cardRow(f: CardFigures, entry: CardEntry): CardRow {
  const { portfolio, labels, run, context } = f;
  const id = entry.account.source_id;
  const label = labels.get(id);
  const owner = ownerNameOf(portfolio, id);
  const gap = f.summary.gap(entry, id);
  const late = f.summary.overdue(entry, id);
  const usage = limitUsageIn(run, entry);
  return run.keep(entry, OVERVIEW_ROW, [label, owner, gap, late, usage], () => {
    const card = run.effectiveCard(entry);
    const period = late ? parseItemRef(late.item_ref) : null;
    const item = currentCardItem(portfolio, entry, context, period?.kind === 'card' ? period.period : (gap?.period ?? null));
    const supplementary = isSupplementaryCard(card);
    const debt = supplementary ? null : cardDebt(card, run.context, run.cardStatementPayments(card));
    return {
      ref: id,
      name: labelName(labels, id),
      label,
      gradient: cardGradient(label?.gradient),
      supplementary,
      amount: item ? amountText(item.remaining, item.status) : 'Tutar eksik',
      amountTitle: item?.statement_date && item.statement_date > context.today ? 'Sonraki dönem borcu' : 'Dönem borcu',
      due: item?.due_date ? shortDateText(item.due_date, context.today) : null,
      minimum: item && item.minimum_remaining !== null ? amountText(item.minimum_remaining, item.minimum_status) : null,
      waiting: gap !== undefined,
      overdue: late !== undefined,
      available: usage.available === null ? null : amountText(usage.available, usage.status),
      used: usage.used_bp === null ? null : Math.min(1, usage.used_bp / 10000),
      over: usage.over_limit > 0 ? amountText(usage.over_limit, usage.status) : null,
      limitMissing: !supplementary && entry.account.limit === null,
      owner,
      inactive: entry.account.inactive === true,
      unbilled: debt === null || debt.amount === null ? 0 : Math.max(0, debt.installments_amount - debt.credit_offset),
    };
  });
}

/**
 * The main cards' limits, debts and what they still allow. Kept on its own:
 * Today's summary reads only this, in the page's first frame, before anything
 * else needs the whole overview.
 */
export const cardLimitSummary = keptPerState((state: ActiveState, app: AppContext): CardLimitSummary | null => {
  const portfolio = unarchivedPortfolio(state);
  const run = recomputeOf(portfolio, viewContext(portfolio, app));
  const usages = run.piecesPerItem('limit usage', (item) =>
    item.kind === 'card' && !isSupplementaryCard(item.entry.account) ? [limitUsageIn(run, item.entry)] : NO_USAGES,
  );
  const summary = limitSummaryOfSums(keptForPieces(limitSumsFor, usages, swappedSums, (list) => sumsOf(list.joined)));
  if (summary.card_count === 0 && summary.missing_limit_count === 0 && summary.unknown_debt_count === 0) return null;
  const status = summary.status === 'EXACT' ? 'exact' : 'estimated';
  return {
    limit: summaryAmountText(summary.total_limit, 'exact'),
    debt: summaryAmountText(summary.total_debt, status),
    available: summaryAmountText(summary.total_available, status),
    used: summary.used_bp === null ? 0 : Math.min(1, summary.used_bp / 10000),
    usedText: summary.used_bp === null ? '' : `%${Math.round(summary.used_bp / 100)} dolu`,
    missingLimit: summary.missing_limit_count,
    unknownDebt: summary.unknown_debt_count,
    over: summary.total_over_limit > 0 ? summaryAmountText(summary.total_over_limit, status) : null,
  };
});

const NO_USAGES: readonly LimitUsage[] = Object.freeze([]);

// The main cards' sums, kept with the list of usages; the next list's are
// taken from them by swapping the usages of the cards that changed.
const limitSumsFor = new WeakMap<JoinedPieces<LimitUsage>, LimitSums>();

function sumsOf(usages: readonly LimitUsage[]): LimitSums {
  const sums = emptyLimitSums();
  for (const usage of usages) addLimitUsage(sums, usage, 1);
  return sums;
}

function swappedSums(last: LimitSums, _list: unknown, from: JoinedPieces<LimitUsage>, swapped: ReadonlyMap<number, readonly LimitUsage[]>): LimitSums {
  const sums = { ...last };
  for (const [position, usages] of swapped) {
    for (const usage of from.pieces[position]!) addLimitUsage(sums, usage, -1);
    for (const usage of usages) addLimitUsage(sums, usage, 1);
  }
  return sums;
}

function lateMark(late: boolean): Partial<GroupRow> {
  return late ? { tag: 'Gecikti', late: true } : {};
}

const OVERVIEW_ROW = Symbol('overview row');

function overdraftRow(f: Figures, entry: OverdraftEntry): GroupRow {
  const id = entry.account.source_id;
  const label = f.labels.get(id);
  const late = f.summary.overdue(entry, id) !== undefined;
  const next = nextPart(f.run, { kind: 'overdraft', entry }, f.months)?.due_date;
  return f.run.keep(entry, OVERVIEW_ROW, [label, late, next], () => {
    const figures = overdraftSummary(entry.account, f.context);
    let sub: string;
    if (figures.isleyenFaiz !== null) {
      sub = `İşleyen faiz ${amountText(figures.isleyenFaiz, 'estimated')}`;
      if (figures.tahsil !== null) sub += ` · tahsil ${shortDateText(figures.tahsil, f.context.today)}`;
    } else {
      sub = next ? `Faiz tahsili ${shortDateText(next, f.context.today)} · oran eksik` : 'Faiz dönemi eksik';
    }
    return { ref: id, name: labelName(f.labels, id), icon: 'overdraft', sub, amount: amountText(figures.anapara, 'exact'), ...lateMark(late) };
  });
}

function loanRow(f: Figures, loan: Loan): GroupRow {
  const label = f.labels.get(loan.id);
  const late = f.summary.overdue(loan, loan.id) !== undefined;
  return f.run.keep(loan, OVERVIEW_ROW, [label, late], () => {
    const { state, paid_count } = f.run.loan(loan);
    const remaining = state.remaining_principal;
    return {
      ref: loan.id,
      name: labelName(f.labels, loan.id),
      icon: 'loan',
      sub: `${loan.count - paid_count} taksit kaldı · ${amountText(state.current.amount, state.current.status)}/ay`,
      amount: remaining.amount === null ? 'kalan eksik' : amountText(remaining.amount, remaining.status),
      ...(remaining.amount === null ? { muted: true } : {}),
      ...lateMark(late),
    };
  });
}

function obligationRow(f: Figures, o: Obligation): GroupRow {
  const { labels, context, run, portfolio } = f;
  const label = labels.get(o.id);
  const late = f.summary.overdue(o, o.id) !== undefined;
  // A bill's row shows no debt part.
  const debtPart = o.kind === 'recurring' ? undefined : f.debtParts().get(o.id);
  // A plan charged to a card counts what the card has still to bill.
  const card = o.kind === 'installment' ? cardOf(portfolio, o.source_id) : undefined;
  const main = card ? mainCardOf(portfolio, card) : undefined;
  return run.keep(o, OVERVIEW_ROW, [label, late, debtPart, card, main], () => {
    const onCard = run.isCardSource(o.source_id);
    const cardMark = onCard ? { tag: 'Karta yansır', muted: true } : {};
    const name = labelName(labels, o.id);
    const occurrences = o.first_date == null ? [] : occurrencesAhead(run, o);
    const base = { ref: o.id, ...cardMark, ...lateMark(late) };
    switch (o.kind) {
      case 'cheque':
      case 'note': {
        const first = occurrences[0]?.due_date;
        return {
          ...base,
          name: `${o.kind === 'cheque' ? 'Çek' : 'Senet'} · ${name}`,
          icon: 'cheque',
          sub: first ? `Vade ${shortDateText(first, context.today)}` : 'Vade eksik',
          amount: debtText(debtPart),
        };
      }
      case 'installment': {
        const left = installmentsLeft(portfolio, o, occurrences, run.paymentsFor, context.today);
        const count = left === null ? 'Kalan taksit eksik' : left === 0 ? 'Taksitler bitti' : `${left} taksit kaldı`;
        return {
          ...base,
          name,
          icon: 'installment',
          sub: `${count} · ${amountText(o.amount, 'exact')}/ay`,
          amount: onCard ? amountText(o.amount, 'exact') : debtText(debtPart),
        };
      }
      default: {
        const category = label?.category;
        const next = occurrences.find((occurrence) => occurrence.due_date !== null && occurrence.due_date >= context.today);
        const sub =
          (category && category !== name ? `${category} · ` : '') +
          frequencyName(o.frequency ?? 'monthly') +
          (next ? ` · Sonraki ${shortDateText(next.due_date!, context.today)}` : '');
        return {
          ...base,
          name,
          icon: 'recurring',
          sub,
          amount: amountText(o.amount, variableStatus(labels, 'recurring', o.id, o.amount === null ? 'unknown' : 'exact')),
        };
      }
    }
  });
}

/**
 * The obligation's occurrences up to ten years ahead. An open-ended bill is
 * first looked at a year and a month ahead, which holds its next occurrence
 * whatever its frequency; only when that holds none are the ten years made.
 */
function occurrencesAhead(run: Recompute, o: Obligation): Occurrence[] {
  const { context } = run;
  const make = (days: number) => obligationOccurrences(o, addDays(context.today, days), context, context.custom_holidays);
  if (o.kind !== 'recurring') return make(3700);
  const near = make(400);
  return near.some((occurrence) => occurrence.due_date !== null && occurrence.due_date >= context.today) ? near : make(3700);
}

function personalDebtRow(f: Figures, entry: PersonalDebtEntry): GroupRow {
  const { debt } = entry;
  const label = f.labels.get(debt.id);
  const late = f.summary.overdue(entry, debt.id) !== undefined;
  const next = nextPart(f.run, { kind: 'personal_debt', entry }, f.months)?.due_date;
  const rates = debt.unit === 'TRY' ? null : f.portfolio.fx_rates;
  return f.run.keep(entry, OVERVIEW_ROW, [label, late, next, rates], () => {
    const view = f.run.debtView(entry);
    const [lead, date] = debt.open_ended ? ['Vadesiz', ''] : next ? ['Sonraki', ` ${shortDateText(next, f.context.today)}`] : ['Taksitler bitti', ''];
    const word = lead + date;
    const row = {
      ref: debt.id,
      name: labelName(f.labels, debt.id, debt.counterparty || debt.id),
      icon: 'personal_debt' as const,
      ...lateMark(late),
    };
    if (debt.unit === 'TRY') return { ...row, sub: word, amount: amountText(view.try_value, view.status) };
    // Only the words go to lower case: a month name keeps its capital.
    const sub = `${unitAmountText(view.remaining_unit, debt.unit)} · ${turkishLower(lead)}${date}`;
    const rate = fxRateText(f.portfolio, debt.unit, f.context.today);
    const note = rate === null ? {} : { note: rate + (view.stale ? ' · eski' : '') };
    if (view.try_value === null) return { ...row, sub, amount: 'Kur eksik', muted: true, ...note };
    return { ...row, sub, amount: `≈ ${amountText(view.try_value, view.status)}`, ...note };
  });
}

/**
 * The item's first unpaid, unreflected part due today or later in the
 * months; kept with its figures.
 */
function nextPart(run: Recompute, item: PortfolioItem, months: readonly IsoMonth[]): MonthPart | null {
  const today = run.context.today;
  return run.keep(item.entry, keptKey('next', months[0]!), null, () => {
    for (const month of months) {
      for (const candidate of run.partsOf(item, month)) {
        if (candidate.note === 'reflected_on_card' || candidate.due_date === null || candidate.due_date < today) continue;
        if (!partPaidIn(run, candidate)) return candidate;
      }
    }
    return null;
  });
}

/** A monthly bill not charged to a card, as the bills' total counts it at its amount; null for any other item. */
function billTotalsItem(f: Figures, item: PortfolioItem): TotalsItem | null {
  if (item.kind !== 'obligation') return null;
  const o = item.entry;
  if (o.kind !== 'recurring' || (o.frequency ?? 'monthly') !== 'monthly' || f.run.isCardSource(o.source_id)) return null;
  return { amount: o.amount, status: o.amount === null ? 'unknown' : variableStatus(f.labels, 'recurring', o.id, 'exact') };
}

/** The overview's card rows alone, for a list that needs nothing else of it. */
export function overviewCards(state: ActiveState, app: AppContext): CardRow[] {
  const portfolio = unarchivedPortfolio(state);
  const context = viewContext(portfolio, app);
  const run = recomputeOf(portfolio, context);
  const f: CardFigures = {
    portfolio,
    labels: state.labels,
    context,
    run,
    summary: summaryOfItems(run, upcomingSummaryOf(portfolio, context)),
  };
  return (portfolio.cards ?? []).map((entry) => cardRow(f, entry));
}

/**
 * The overview of a state on a day, worked out once and kept with the state:
 * Today, its suggestions, Payments, Cards, Analysis and the search all read
 * the same one.
 */
export const overviewModel = keptPerState(buildOverviewModel);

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

function placedRow(f: Figures, item: PortfolioItem): Pick<Piece, 'group' | 'row'> {
  switch (item.kind) {
    case 'card':
      return { group: 'kart', row: cardRow(f, item.entry) };
    case 'overdraft':
      return { group: 'hesap', row: overdraftRow(f, item.entry) };
    case 'loan':
      return { group: 'kredi', row: loanRow(f, item.entry) };
    case 'obligation': {
      const group = OBLIGATION_GROUPS[item.entry.kind];
      return group ? { group, row: obligationRow(f, item.entry) } : { group: null, row: null };
    }
    case 'personal_debt':
      return { group: 'kisi', row: personalDebtRow(f, item.entry) };
  }
}

// The last piece of each item: an item whose row, debt parts and bill figure
// are those of its last piece keeps the piece, so the pieces see no change.
const lastPieces = new WeakMap<object, readonly Piece[]>();

function pieceOf(f: Figures, item: PortfolioItem): readonly Piece[] {
  const { group, row } = placedRow(f, item);
  const debt = debtPartsOf(f.run, item);
  const bill = billTotalsItem(f, item);
  const last = lastPieces.get(item.entry);
  const held = last?.[0];
  if (held && held.row === row && held.group === group && held.debt === debt && held.bill?.amount === bill?.amount && held.bill?.status === bill?.status) {
    return last;
  }
  const piece = [{ id: portfolioItemId(item), group, row, debt, bill }];
  lastPieces.set(item.entry, piece);
  return piece;
}

/**
 * Besides the item's own figures, what its row shows of other items and of
 * the portfolio: the label, a card's profile, a supplementary card's limit
 * (its main card's), and for a plan charged to a card that card's figures.
 * An overdue row, a statement gap, a debt part and the next payment of an
 * item follow from its own figures. A change asks again the rows whose label
 * it touched, every row when a profile changed, and the rows that show the
 * figures of a card whose figures changed.
 */
function rowsAskedAgain(f: Figures): AskAgain {
  const reads: RowReads = { labels: f.labels, owners: ownersOf(f.portfolio) };
  return {
    reads,
    since: (before, changed) => {
      const { labels, owners } = before as RowReads;
      if (owners !== reads.owners) return null;
      const { links } = f.run;
      return [...positionsWithOtherLabels(links, labels, reads.labels), ...changed.flatMap((position) => links.drawingOn(position))];
    },
  };
}

interface RowReads {
  labels: Labels;
  owners: object;
}

/**
 * What is left to pay of the month's parts (`remainingTotal` of them): one
 * tally per item, kept with its parts and the labels of the bills they are
 * of, and summed by swapping the tallies of the items that changed. A
 * label's change asks again its item and the cards whose parts read it.
 */
function monthMinimum(f: Figures, thisMonth: MonthTotals): Totals {
  const { run, labels } = f;
  const { month } = thisMonth;
  const again: AskAgain = {
    reads: labels,
    since: (before) => {
      const { links } = run;
      return positionsWithOtherLabels(links, before as Labels, labels).flatMap((position) => [position, ...links.readersOf(position)]);
    },
  };
  const tallies = run.piecesPerItem(keptKey('overview|minimum', month), (item) => [minimumTally(labels, run.partsOf(item, month))], again);
  const tally = keptForPieces(minimumFor, tallies, swappedMinimum, minimumAnew);
  // A part that cannot be counted: the totals of every part say which one.
  return tally ? totalsOfTally(tally) : remainingTotal(labels, thisMonth.parts);
}

function minimumTally(labels: Labels, parts: readonly MonthPart[]): Tally | null {
  try {
    return parts.length === 0 ? NOTHING : tallyOf(remainingTotalsItems(labels, parts));
  } catch {
    return null;
  }
}

const minimumFor = new WeakMap<JoinedPieces<Tally | null>, Tally | null>();

function minimumAnew(list: JoinedPieces<Tally | null>): Tally | null {
  const tally = emptyTally();
  for (const piece of list.joined) {
    if (piece === null) return null;
    addTally(tally, piece, 1);
  }
  return tally;
}

function swappedMinimum(last: Tally | null, _list: unknown, from: JoinedPieces<Tally | null>, swapped: ReadonlyMap<number, readonly (Tally | null)[]>): Tally | null | undefined {
  if (last === null) return undefined;
  const tally = copyTally(last);
  for (const [position, [now]] of swapped) {
    if (now === null) return undefined;
    swapInTally(tally, from.pieces[position]![0]!, now!);
  }
  return tally;
}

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

const listsFor = new WeakMap<JoinedPieces<Piece>, Lists>();

const overviewLists = (pieces: SwappedPieces<Piece>): Lists => keptForPieces(listsFor, pieces, swappedLists, listsAnew);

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
function swappedLists(last: Lists, list: JoinedPieces<Piece>, from: JoinedPieces<Piece>, swapped: ReadonlyMap<number, readonly Piece[]>): Lists | undefined {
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

/** The months the projection shows after this one. */
const PROJECTED_MONTHS = 12;

function buildOverviewModel(state: ActiveState, app: AppContext): OverviewModel {
  const portfolio = unarchivedPortfolio(state);
  const context = viewContext(portfolio, app);
  const run = recomputeOf(portfolio, context);
  const { labels } = state;
  const summary = upcomingSummaryOf(portfolio, context);
  const debt = viewCurrentDebt(portfolio, context);
  const thisMonth = monthTotalsIn(run, monthOf(context.today));
  // This month and the projection's: the pass is told of the last one first,
  // as the projection tells it, so each item's occurrences are made once.
  const months = Array.from({ length: 1 + PROJECTED_MONTHS }, (_, k) => addMonths(thisMonth.month, k));
  run.cover(months.at(-1)!);
  let debtParts: Map<string, DebtPart> | undefined;
  const f: Figures = {
    portfolio,
    labels,
    context,
    run,
    debtParts: () => (debtParts ??= firstByRef(debt.parts)),
    months,
    summary: summaryOfItems(run, summary),
  };

  // The rows of the items whose figures and extras are those of the last
  // model are taken from it; only the others are asked again.
  const lists = overviewLists(run.piecesPerItem('overview', (item) => pieceOf(f, item), rowsAskedAgain(f)));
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
    kartlar:
      cards.length === 0
        ? null
        : {
            total: knownTotalText(cardTotals),
            count: lists.mainCards,
            unknown: cardTotals.unknown_count,
            unbilled: unbilled > 0 ? summaryAmountText(unbilled, 'exact') : null,
          },
    total: debt.total,
    minimum: monthMinimum(f, thisMonth),
    cards,
    kartOzeti: cardLimitSummary(state, app),
    groups,
    // The analysis reads the twelve months' projection, the largest part of
    // these figures: it is worked out when first read, so the screens that
    // show no analysis (Payments, Cards, Today's suggestions) do not wait for it.
    get analiz() {
      return (analysis ??= analysisModel(portfolio, debt, viewProjection(portfolio, context), context, (id) => labelName(labels, id)));
    },
    empty: cards.length === 0 && groups.length === 0,
  };
}
