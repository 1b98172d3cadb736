// The one summary of a portfolio that the Payments, Cards, Today and Analysis
// screens and the quick sheet read: a row per card, the cards' limits, the
// other items grouped by kind with their totals, the whole debt, what is left
// to pay this month, and the analysis.

import type { ActiveState } from '../state/shown-state';
import {
  addDays,
  addMonths,
  addTally,
  aggregateTotals,
  cardFiguresOf,
  cardInstallmentSpec,
  copyTally,
  emptyTally,
  isCardSourceIn,
  isSupplementaryCard,
  itemIdOf,
  latestStatement,
  limitSummaryOfSums,
  loanFiguresOf,
  monthOf,
  obligationOccurrences,
  parseItemRef,
  periodOnDate,
  personalDebtFiguresOf,
  portfolioItemId,
  reconcilePayments,
  remainingInstallments,
  swapInTally,
  tallyOf,
  toSafeNumber,
  totalsOfTally,
  turkishLower,
  type AppContext,
  type CardAccount,
  type CardEntry,
  type CardPeriodItem,
  type DebtPart,
  type IsoDate,
  type IsoMonth,
  type LimitUsage,
  type Loan,
  type Money,
  type MonthPart,
  type Obligation,
  type Occurrence,
  type OverdraftEntry,
  type OwnerLookup,
  type PaymentsFor,
  type PersonalDebtEntry,
  type PersonalDebtView,
  type Portfolio,
  type PortfolioItem,
  type StatementGap,
  type DueItem,
  type Tally,
  type Totals,
  type TotalsItem,
  type Unit,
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
import { cardGradient } from '../state/label-gradients';
import { ownerNameOf } from '../state/profiles';
import { remainingTotalsItems, variableStatus } from '../state/variable-amounts';
import { selector } from './selector';
import { costRankingOfPass } from './figures/cost-selectors';
import { currentDebtOfPass, debtCreditsOfPass, debtPartsOfItem, type DebtCredit } from './figures/debt-selectors';
import { portfolioFigures, type ItemCell, type PortfolioFigures } from './figures/portfolio-figures';
import { foldOver, itemSelector, perItemList, touchesEveryItem, type Touch } from './figures/per-item';
import type { JoinedPieces } from './figures/joined-pieces';
import { touchesRelabeled, touchesRelabeledAndTheirCards } from './figures/label-changes';
import { limitUsageIn, mainCardLimitSums, mainCardUsages } from './figures/limit-usage';
import { monthTotalsOf, projectionOfPass } from './figures/month-selectors';
import { linksOf, ownersOf } from './figures/portfolio-inputs';
import { labelName } from './label-name';
import { unarchivedPortfolio } from './shown-state-selectors';
import { firstByRef, overdraftSummary, overdueRowsOfCell, summaryOfItems, type SummaryOfItem } from './upcoming';
import { earlierOverdueOfPass } from './older-overdue';
import { rowsTotal, rowTotalsItem } from './row-groups';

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
  /** Every known limit of the main cards, those of cards whose debt is unknown included. */
  limit: string;
  /**
   * The debt, what is available and the used share of the cards whose debt
   * is known; null (and `usedText` empty) when no card's debt is known:
   * what is available is then not known either, whatever the limits.
   */
  debt: string | null;
  available: string | null;
  used: number | null;
  usedText: string;
  /** Some cards' debt is known, some not: the figures above are of the known ones. */
  partial: boolean;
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
  return currentItemOf(portfolioFigures(portfolio, context), entry, period);
}

/**
 * The period a card is shown by while the statement of `awaited` is awaited:
 * that one, unless its amount is unknown and its due date already past (a
 * card added after its cut, a statement never entered): nothing of it can be
 * late, and the card's next payment is the first one whose due date is ahead.
 */
export function awaitedCardPeriod(pass: PortfolioFigures, entry: CardEntry, awaited: IsoMonth): IsoMonth {
  const figures = cardFiguresOf(pass, entry);
  let period = awaited;
  // Periods are a month apart: the second after a past due date is ahead of it.
  for (let k = 0; k < 2; k++) {
    const item = figures.periodItem(period);
    if (item.amount !== null || item.due_date === null || item.due_date >= pass.context.today) break;
    period = addMonths(period, 1);
  }
  return period;
}

function currentItemOf(pass: PortfolioFigures, entry: CardEntry, period?: IsoMonth | null): CardPeriodItem | null {
  const figures = cardFiguresOf(pass, entry);
  if (period) return figures.periodItem(period);
  const now = periodOnDate(figures.card, pass.context.today);
  if (now === null) return null;
  for (const candidate of [addMonths(now, -1), now, addMonths(now, 1)]) {
    const item = figures.periodItem(candidate);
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
  return sourceId == null ? undefined : linksOf(portfolio).cards.get(sourceId)?.account;
}

// ---- The model ----

/** Shared by the rows of one model. */
interface Figures {
  portfolio: Portfolio;
  labels: Labels;
  context: AppContext;
  pass: PortfolioFigures;
  owners: OwnerLookup;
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

/** What earlier months left unpaid inside a month's least to pay: "₺830 (yaklaşık) gecikmiş dahil"; null for nothing. */
export function overdueIncludedText(overdue: Totals | null): string | null {
  return overdue === null ? null : `${knownTotalText(overdue)} gecikmiş dahil`;
}

function debtText(part: DebtPart | undefined): string {
  return part ? amountText(part.amount, part.status) : 'Tutar eksik';
}

// Each row is an item selector: kept in its item's cell, and made again only
// when the item or what the row shows of other figures (its label, profile,
// overdue row, statement gap, next payment: the `shown` inputs) changed. The
// model's figures `f` are read for what follows from the item's own figures
// and the context alone.

interface RowInputs<S> {
  f: Figures;
  shown: S;
}

type CardShown = readonly [label: Label | undefined, owner: string, gap: StatementGap | undefined, late: DueItem | undefined, usage: LimitUsage];

const cardRowOf = itemSelector<RowInputs<CardShown>, CardRow>('overview card row', {
  extra: ({ shown }) => shown,
  compute: (cell, pass, { f, shown: [label, owner, gap, late, usage] }) => {
    const entry = (cell.item as { entry: CardEntry }).entry;
    const { labels, context } = f;
    const id = entry.account.source_id;
    const figures = cardFiguresOf(pass, entry);
    const { card } = figures;
    const period = late ? parseItemRef(late.item_ref) : null;
    const item = currentItemOf(pass, entry, period?.kind === 'card' ? period.period : gap ? awaitedCardPeriod(pass, entry, gap.period) : null);
    const supplementary = isSupplementaryCard(card);
    const debt = supplementary ? null : figures.debt();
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
  },
});

function cardRow(f: Figures, cell: ItemCell, entry: CardEntry): CardRow {
  const id = entry.account.source_id;
  const shown: CardShown = [
    f.labels.get(id),
    ownerNameOf(f.portfolio, id, f.owners),
    f.summary.gap(entry, id),
    f.summary.overdue(entry, id),
    limitUsageIn(f.pass, entry),
  ];
  return cardRowOf(f.pass, cell, { f, shown });
}

/**
 * The main cards' limits, debts and what they still allow. Kept on its own:
 * Today's summary reads only this, in the page's first frame, before anything
 * else needs the whole overview.
 */
const cardLimitSummaryOfPass = selector('card limit summary', {
  inputs: (pass: PortfolioFigures) => [pass] as const,
  compute: ([pass]): CardLimitSummary | null => {
    const summary = limitSummaryOfSums(mainCardLimitSums(mainCardUsages(pass)));
    if (summary.card_count === 0 && summary.missing_limit_count === 0 && summary.unknown_debt_count === 0) return null;
    const status = summary.status === 'EXACT' ? 'exact' : 'estimated';
    const known = summary.card_count > 0;
    const used = known && summary.used_bp !== null ? summary.used_bp : null;
    return {
      limit: summaryAmountText(summary.total_limit + summary.unknown_debt_limit, 'exact'),
      debt: known ? summaryAmountText(summary.total_debt, status) : null,
      available: known ? summaryAmountText(summary.total_available, status) : null,
      used: used === null ? null : Math.min(1, used / 10000),
      usedText: used === null ? '' : `%${Math.round(used / 100)} dolu`,
      partial: known && summary.unknown_debt_count > 0,
      missingLimit: summary.missing_limit_count,
      unknownDebt: summary.unknown_debt_count,
      over: summary.total_over_limit > 0 ? summaryAmountText(summary.total_over_limit, status) : null,
    };
  },
});

/** `cardLimitSummaryOfPass` of the state on the context's day. */
export function cardLimitSummary(state: ActiveState, app: AppContext): CardLimitSummary | null {
  return cardLimitSummaryOfPass(portfolioFigures(unarchivedPortfolio(state), app));
}

function lateMark(late: boolean): Partial<GroupRow> {
  return late ? { tag: 'Gecikti', late: true } : {};
}

type OverdraftShown = readonly [label: Label | undefined, late: boolean, next: IsoDate | null | undefined];

const overdraftRowOf = itemSelector<RowInputs<OverdraftShown>, GroupRow>('overview overdraft row', {
  extra: ({ shown }) => shown,
  compute: (cell, _pass, { f, shown: [, late, next] }) => {
    const entry = (cell.item as { entry: OverdraftEntry }).entry;
    const id = entry.account.source_id;
    const figures = overdraftSummary(entry.account, f.context);
    let sub: string;
    if (figures.accruedInterest !== null) {
      sub = `İşleyen faiz ${amountText(figures.accruedInterest, 'estimated')}`;
      if (figures.chargeDate !== null) sub += ` · tahsil ${shortDateText(figures.chargeDate, f.context.today)}`;
    } else {
      sub = next ? `Faiz tahsili ${shortDateText(next, f.context.today)} · oran eksik` : 'Faiz dönemi eksik';
    }
    return { ref: id, name: labelName(f.labels, id), icon: 'overdraft', sub, amount: amountText(figures.balance, 'exact'), ...lateMark(late) };
  },
});

function overdraftRow(f: Figures, cell: ItemCell, entry: OverdraftEntry): GroupRow {
  const id = entry.account.source_id;
  const shown: OverdraftShown = [f.labels.get(id), f.summary.overdue(entry, id) !== undefined, nextPartOf(f.pass, cell, f.months)?.due_date];
  return overdraftRowOf(f.pass, cell, { f, shown });
}

type LoanShown = readonly [label: Label | undefined, late: boolean];

const loanRowOf = itemSelector<RowInputs<LoanShown>, GroupRow>('overview loan row', {
  extra: ({ shown }) => shown,
  compute: (cell, pass, { f, shown: [, late] }) => {
    const loan = (cell.item as { entry: Loan }).entry;
    const { state, paid_count } = loanFiguresOf(pass, loan).figures();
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
  },
});

function loanRow(f: Figures, cell: ItemCell, loan: Loan): GroupRow {
  return loanRowOf(f.pass, cell, { f, shown: [f.labels.get(loan.id), f.summary.overdue(loan, loan.id) !== undefined] });
}

type ObligationShown = readonly [
  label: Label | undefined,
  late: boolean,
  debtPart: DebtPart | undefined,
  card: CardAccount | undefined,
  main: CardAccount | undefined,
  overdue: string | undefined,
];

const obligationRowOf = itemSelector<RowInputs<ObligationShown>, GroupRow>('overview obligation row', {
  extra: ({ shown }) => shown,
  compute: (cell, pass, { f, shown: [label, late, debtPart, , , overdue] }) => {
    const o = (cell.item as { entry: Obligation }).entry;
    const { labels, context, portfolio } = f;
    const onCard = isCardSourceIn(pass, o.source_id);
    const cardMark = onCard ? { tag: 'Karta yansır', muted: true } : {};
    const name = labelName(labels, o.id);
    const occurrences = o.first_date == null ? [] : occurrencesAhead(pass, o);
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
        const left = installmentsLeft(portfolio, o, occurrences, cell.figures.paymentsFor, context.today);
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
          // The amount is one month's: what earlier months left unpaid is named apart.
          ...(overdue ? { note: overdue } : {}),
        };
      }
    }
  },
});

function obligationRow(f: Figures, cell: ItemCell, o: Obligation): GroupRow {
  const { portfolio } = f;
  // A bill's row shows no debt part.
  const debtPart = o.kind === 'recurring' ? undefined : f.debtParts().get(o.id);
  // A plan charged to a card counts what the card has still to bill.
  const card = o.kind === 'installment' ? cardOf(portfolio, o.source_id) : undefined;
  const main = card ? mainCardOf(portfolio, card) : undefined;
  const overdue = o.kind === 'recurring' ? overdueText(f.labels, overdueRowsOfCell(f.pass, cell)) : undefined;
  return obligationRowOf(f.pass, cell, { f, shown: [f.labels.get(o.id), f.summary.overdue(o, o.id) !== undefined, debtPart, card, main, overdue] });
}

/** What the overdue rows of a bill come to: "₺830 (yaklaşık) gecikmiş"; none without any. */
function overdueText(labels: Labels, rows: readonly DueItem[]): string | undefined {
  if (rows.length === 0) return undefined;
  const totals = aggregateTotals(
    rows.map((row) => ({ amount: row.amount, status: row.amount === null ? 'unknown' : variableStatus(labels, row.kind, row.ref, row.status) })),
  );
  if (totals.unknown_count === totals.item_count) return 'Gecikmiş, tutar eksik';
  return `${amountText(totals.total, totals.estimated_part > 0 ? 'estimated' : 'exact')} gecikmiş`;
}

/**
 * The obligation's occurrences up to ten years ahead. An open-ended bill is
 * first looked at a year and a month ahead, which holds its next occurrence
 * whatever its frequency; only when that holds none are the ten years made.
 */
function occurrencesAhead(pass: PortfolioFigures, o: Obligation): Occurrence[] {
  const { context } = pass;
  const make = (days: number) => obligationOccurrences(o, addDays(context.today, days), context, context.custom_holidays);
  if (o.kind !== 'recurring') return make(3700);
  const near = make(400);
  return near.some((occurrence) => occurrence.due_date !== null && occurrence.due_date >= context.today) ? near : make(3700);
}

type DebtShown = readonly [label: Label | undefined, late: boolean, next: IsoDate | null | undefined, rates: Portfolio['fx_rates'] | null];

const personalDebtRowOf = itemSelector<RowInputs<DebtShown>, GroupRow>('overview personal debt row', {
  extra: ({ shown }) => shown,
  compute: (cell, pass, { f, shown: [, late, next] }) => {
    const entry = (cell.item as { entry: PersonalDebtEntry }).entry;
    const { debt } = entry;
    const view = personalDebtFiguresOf(pass, entry).view();
    const [lead, date] = next ? ['Sonraki', ` ${shortDateText(next, f.context.today)}`] : [debtStateWord(entry, view), ''];
    // What was paid beyond the debt is owed back: the row says so, as the
    // payment form promised.
    const credit = view.overpaid_unit > 0 ? ` · ${creditText(view.overpaid_unit, debt.unit)} alacak` : '';
    const row = {
      ref: debt.id,
      name: labelName(f.labels, debt.id, debt.counterparty || debt.id),
      icon: 'personal_debt' as const,
      ...lateMark(late),
    };
    if (debt.unit === 'TRY') return { ...row, sub: lead + date + credit, amount: amountText(view.try_value, view.status) };
    // Only the words go to lower case: a month name keeps its capital.
    const sub = `${unitAmountText(view.remaining_unit, debt.unit)} · ${turkishLower(lead)}${date}${credit}`;
    const rate = fxRateText(f.portfolio, debt.unit, f.context.today);
    const note = rate === null ? {} : { note: rate + (view.stale ? ' · eski' : '') };
    if (view.try_value === null) return { ...row, sub, amount: 'Kur eksik', muted: true, ...note };
    return { ...row, sub, amount: `≈ ${amountText(view.try_value, view.status)}`, ...note };
  },
});

/**
 * A debt with no payment ahead: open-ended, paid off ("Ödendi" for a debt of
 * one payment, "Taksitler bitti" for one of installments), or owed past its
 * last due date.
 */
function debtStateWord(entry: PersonalDebtEntry, view: PersonalDebtView): string {
  const { debt } = entry;
  if (debt.open_ended) return 'Vadesiz';
  if (view.remaining_unit > 0) return 'Vadesi geçti';
  return debt.count === 1 ? 'Ödendi' : 'Taksitler bitti';
}

/** An amount owed back, in the debt's unit: "₺500", "100 EUR". */
export function creditText(amount: Money, unit: Unit): string {
  return unit === 'TRY' ? amountText(amount, 'exact') : unitAmountText(amount, unit);
}

/**
 * The credits summed per unit, in the order the units come: "100 EUR",
 * "₺500 + 2,75 gr"; null for none. Units of different worth are not added.
 */
export function creditsText(credits: readonly DebtCredit[]): string | null {
  const byUnit = new Map<Unit, bigint>();
  for (const credit of credits) byUnit.set(credit.unit, (byUnit.get(credit.unit) ?? 0n) + BigInt(credit.amount));
  if (byUnit.size === 0) return null;
  return [...byUnit].map(([unit, amount]) => creditText(toSafeNumber(amount), unit)).join(' + ');
}

function personalDebtRow(f: Figures, cell: ItemCell, entry: PersonalDebtEntry): GroupRow {
  const { debt } = entry;
  const shown: DebtShown = [
    f.labels.get(debt.id),
    f.summary.overdue(entry, debt.id) !== undefined,
    nextPartOf(f.pass, cell, f.months)?.due_date,
    debt.unit === 'TRY' ? null : f.portfolio.fx_rates,
  ];
  return personalDebtRowOf(f.pass, cell, { f, shown });
}

/**
 * The item's first unpaid, unreflected part due today or later in the
 * months; kept in its cell.
 */
const nextPartOf = itemSelector<readonly IsoMonth[], MonthPart | null>('next part', {
  key: (months) => months[0]!,
  compute: (cell, pass, months) => {
    const today = pass.context.today;
    for (const month of months) {
      for (const candidate of cell.figures.partsIn(month, pass.horizon)) {
        if (candidate.note === 'reflected_on_card' || candidate.due_date === null || candidate.due_date < today) continue;
        if (!partPaidIn(cell.figures, candidate)) return candidate;
      }
    }
    return null;
  },
});

/** A monthly bill not charged to a card, as the bills' total counts it at its amount; null for any other item. */
function billTotalsItem(f: Figures, item: PortfolioItem): TotalsItem | null {
  if (item.kind !== 'obligation') return null;
  const o = item.entry;
  if (o.kind !== 'recurring' || (o.frequency ?? 'monthly') !== 'monthly' || isCardSourceIn(f.pass, o.source_id)) return null;
  return { amount: o.amount, status: o.amount === null ? 'unknown' : variableStatus(f.labels, 'recurring', o.id, 'exact') };
}

/** The model's figures of a state on a day. */
function figuresOf(pass: PortfolioFigures, labels: Labels): Figures {
  const { portfolio, context } = pass;
  const debt = currentDebtOfPass(pass);
  // This month and the projection's: the pass is told of the last one first,
  // as the projection tells it, so each item's occurrences are made once.
  const thisMonth = monthOf(context.today);
  const months = Array.from({ length: 1 + PROJECTED_MONTHS }, (_, k) => addMonths(thisMonth, k));
  pass.cover(months.at(-1)!);
  let debtParts: Map<string, DebtPart> | undefined;
  return {
    portfolio,
    labels,
    context,
    pass,
    owners: ownersOf(portfolio),
    debtParts: () => (debtParts ??= firstByRef(debt.parts)),
    months,
    summary: summaryOfItems(pass),
  };
}

/** The overview's card rows alone, for a list that needs nothing else of it. */
export function overviewCards(state: ActiveState, app: AppContext): CardRow[] {
  const pass = portfolioFigures(unarchivedPortfolio(state), app);
  const f = figuresOf(pass, state.labels);
  return (pass.portfolio.cards ?? []).map((entry) => cardRow(f, pass.cellOf(entry)!, entry));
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

/**
 * What is left to pay of the month's parts (`remainingTotal` of them): one
 * tally per item, kept with its parts and the labels of the bills they are
 * of, and summed by swapping the tallies of the items that changed. A
 * label's change asks again its item and the cards whose parts read it.
 */
const minimumTallyOf = itemSelector<{ month: IsoMonth; labels: Labels }, readonly (Tally | null)[]>('month minimum tally', {
  key: ({ month }) => month,
  extra: ({ labels }) => labels,
  compute: (cell, pass, { month, labels }) => [minimumTally(labels, cell.figures.partsIn(month, pass.horizon))],
});

const minimumTallies = perItemList('month minimum tallies', {
  inputs: (pass: PortfolioFigures, labels: Labels, month: IsoMonth) => [pass, labels, month] as const,
  touches: [touchesRelabeledAndTheirCards, touchesEveryItem],
  key: ([, , month]) => month,
  piece: ([pass, labels, month], cell) => minimumTallyOf(pass, cell, { month, labels }),
});

function minimumTally(labels: Labels, parts: readonly MonthPart[]): Tally | null {
  try {
    return parts.length === 0 ? NOTHING : tallyOf(remainingTotalsItems(labels, parts));
  } catch {
    return null;
  }
}

const minimumFold = foldOver<Tally | null, Tally | null>('month minimum tallies summed', {
  anew: ({ list }) => {
    const tally = emptyTally();
    for (const piece of list.joined) {
      if (piece === null) return null;
      addTally(tally, piece, 1);
    }
    return tally;
  },
  swap: (last, from, swapped) => {
    if (last === null) return undefined;
    const tally = copyTally(last);
    for (const [position, [now]] of swapped) {
      if (now === null) return undefined;
      swapInTally(tally, from.pieces[position]![0]!, now!);
    }
    return tally;
  },
});

/** What must still be paid this month at least. */
export interface MonthMinimum {
  /** This month's parts still to pay, and what earlier months left unpaid. */
  total: Totals;
  /**
   * What of it earlier months left unpaid, named beside the total; null for
   * nothing. A card's unpaid statement is not among it: its rest is carried
   * into the card's later statements, which this month's parts hold.
   */
  overdue: Totals | null;
}

/** This month's least to pay of the pass's items, named by `labels`; never changed. */
export const monthMinimumOfPass = selector('month minimum', {
  inputs: (pass: PortfolioFigures, labels: Labels) => [pass, labels] as const,
  compute: ([pass, labels]): MonthMinimum => {
    const thisMonth = monthTotalsOf(pass, monthOf(pass.context.today));
    const tally = minimumFold(minimumTallies(pass, labels, thisMonth.month));
    // A part that cannot be counted: the tally of every part says which one.
    const total = tally === null ? tallyOf(remainingTotalsItems(labels, thisMonth.parts)) : copyTally(tally);
    const earlier = earlierOverdueOfPass(pass, labels);
    addTally(total, tallyOf(earlier.map(rowTotalsItem)), 1);
    return { total: totalsOfTally(total), overdue: earlier.length === 0 ? null : rowsTotal(earlier) };
  },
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

/** The months the projection shows after this one. */
const PROJECTED_MONTHS = 12;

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
