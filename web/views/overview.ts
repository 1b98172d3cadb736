// The one summary of a portfolio that the Payments, Cards, Today and Analysis
// screens and the quick sheet read: a row per card, the cards' limits, the
// other items grouped by kind with their totals, the whole debt, what is left
// to pay this month, and the analysis.

import {
  addDays,
  addMonths,
  aggregateTotals,
  cardGradient,
  cardInstallmentSpec,
  cardLimitUsage,
  cardsLimitSummary,
  isSupplementaryCard,
  itemIdOf,
  latestStatement,
  monthOf,
  obligationOccurrences,
  parseItemRef,
  periodOnDate,
  reconcilePayments,
  remainingInstallments,
  turkishLower,
  type AppContext,
  type CardAccount,
  type CardEntry,
  type CardPeriodItem,
  type CurrentDebt,
  type DebtPart,
  type IsoDate,
  type IsoMonth,
  type Loan,
  type MonthPart,
  type Obligation,
  type Occurrence,
  type OverdraftEntry,
  type Payment,
  type PersonalDebtEntry,
  type Portfolio,
  type Recompute,
  type Totals,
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
import { paymentIndex } from '../state/payment-index';
import type { AppState } from '../state/store';
import { overdraftSummary, upcomingSummaryOf } from './upcoming';
import { remainingTotal, variableStatus } from '../state/variable-amounts';
import {
  cardPaymentsOf,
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
  kartlar: { total: string; count: number; unknown: number } | null;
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
export function remainingInstallmentCount(
  portfolio: Portfolio,
  obligation: Obligation,
  occurrences: readonly Occurrence[],
  payments: readonly Payment[],
  today: IsoDate,
): number | null {
  const card = cardOf(portfolio, obligation.source_id);
  if (!card) {
    const index = paymentIndex(payments);
    return occurrences.filter((occurrence) => {
      if (occurrence.key === null) return true;
      const target = itemIdOf(occurrence.key);
      return !reconcilePayments(index.get(target) ?? [], { target_id: target, due: occurrence.amount }).paid;
    }).length;
  }
  if (obligation.count === null) return null;
  const main = isSupplementaryCard(card) ? (cardOf(portfolio, card.parent_card_id) ?? card) : card;
  try {
    const spec = cardInstallmentSpec(main, obligation);
    return spec === null ? null : remainingInstallments(spec, latestStatement(main)?.period_end ?? today);
  } catch {
    return null;
  }
}

function cardOf(portfolio: Portfolio, sourceId: string | null | undefined): CardAccount | undefined {
  return sourceId == null ? undefined : (portfolio.cards ?? []).find((entry) => entry.account.source_id === sourceId)?.account;
}

// ---- The model ----

/** Shared by the rows of one model. */
interface Figures {
  portfolio: Portfolio;
  labels: Labels;
  context: AppContext;
  run: Recompute;
  debt: CurrentDebt;
  nextPart: Map<string, MonthPart>;
  overdueRefs: Set<string>;
}

const isEstimate = (totals: Totals) => (totals.status === 'EXACT' ? 'exact' : 'estimated');

function debtPartsOf(debt: CurrentDebt, refs: ReadonlySet<string>): DebtPart[] {
  return debt.parts.filter((part) => part.counted && refs.has(part.ref));
}

function partsTotal(parts: readonly DebtPart[]): Totals {
  return aggregateTotals(parts.map((part) => ({ amount: part.amount, status: part.amount === null ? 'unknown' : part.status })));
}

/** The summary text of the counted debt of the items, null when nothing is counted. */
function debtTotalText(debt: CurrentDebt, refs: ReadonlySet<string>): string | null {
  const parts = debtPartsOf(debt, refs);
  if (parts.length === 0) return null;
  const totals = partsTotal(parts);
  return summaryAmountText(totals.total, isEstimate(totals));
}

function debtText(f: Figures, ref: string): string {
  const part = f.debt.parts.find((p) => p.ref === ref);
  return part ? amountText(part.amount, part.status) : 'Tutar eksik';
}

function cardRows(f: Pick<Figures, 'portfolio' | 'labels' | 'run' | 'context'>, summary: ReturnType<typeof upcomingSummaryOf>): CardRow[] {
  const { portfolio, labels, run, context } = f;
  const cards = (portfolio.cards ?? []).map((entry) => run.effectiveCard(entry));
  return (portfolio.cards ?? []).map((entry, k) => {
    const id = entry.account.source_id;
    const card = cards[k]!;
    const gap = summary.statement_gaps.find((row) => row.ref === id);
    const late = summary.overdue.find((row) => row.ref === id);
    const period = late ? parseItemRef(late.item_ref) : null;
    const item = currentCardItem(portfolio, entry, context, period?.kind === 'card' ? period.period : (gap?.period ?? null));
    const usage = cardLimitUsage(card, run.context, cardPaymentsOf(run), cards);
    const supplementary = isSupplementaryCard(card);
    const label = labels.get(id);
    return {
      ref: id,
      name: labelName(labels, id),
      label,
      gradient: cardGradient(label?.gradient),
      supplementary,
      amount: item ? amountText(item.remaining, item.status) : 'Tutar eksik',
      due: item?.due_date ? shortDateText(item.due_date) : null,
      minimum: item && item.minimum_remaining !== null ? amountText(item.minimum_remaining, item.minimum_status) : null,
      waiting: gap !== undefined,
      overdue: late !== undefined,
      available: usage.available === null ? null : amountText(usage.available, usage.status),
      used: usage.used_bp === null ? null : Math.min(1, usage.used_bp / 10000),
      over: usage.over_limit > 0 ? amountText(usage.over_limit, usage.status) : null,
      limitMissing: !supplementary && entry.account.limit === null,
      owner: ownerNameOf(portfolio, id),
      inactive: entry.account.inactive === true,
    };
  });
}

function limitSummary(f: Figures): CardLimitSummary | null {
  const cards = (f.portfolio.cards ?? []).map((entry) => f.run.effectiveCard(entry));
  const summary = cardsLimitSummary(cards, f.run.context, cardPaymentsOf(f.run));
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
}

function lateMark(f: Figures, ref: string): Partial<GroupRow> {
  return f.overdueRefs.has(ref) ? { tag: 'Gecikti', late: true } : {};
}

function overdraftRow(f: Figures, entry: OverdraftEntry): GroupRow {
  const id = entry.account.source_id;
  const figures = overdraftSummary(entry.account, f.context);
  let sub: string;
  if (figures.isleyenFaiz !== null) {
    sub = `İşleyen faiz ${amountText(figures.isleyenFaiz, 'estimated')}`;
    if (figures.tahsil !== null) sub += ` · tahsil ${shortDateText(figures.tahsil)}`;
  } else {
    const next = f.nextPart.get(id)?.due_date;
    sub = next ? `Faiz tahsili ${shortDateText(next)} · oran eksik` : 'Faiz dönemi eksik';
  }
  return { ref: id, name: labelName(f.labels, id), icon: 'overdraft', sub, amount: amountText(figures.anapara, 'exact'), ...lateMark(f, id) };
}

function loanRow(f: Figures, loan: Loan): GroupRow {
  const { state, paid_count } = f.run.loan(loan);
  const remaining = state.remaining_principal;
  return {
    ref: loan.id,
    name: labelName(f.labels, loan.id),
    icon: 'loan',
    sub: `${loan.count - paid_count} taksit kaldı · ${amountText(state.current.amount, state.current.status)}/ay`,
    amount: remaining.amount === null ? 'kalan eksik' : amountText(remaining.amount, remaining.status),
    ...(remaining.amount === null ? { muted: true } : {}),
    ...lateMark(f, loan.id),
  };
}

function obligationRow(f: Figures, o: Obligation): GroupRow {
  const { labels, context } = f;
  const onCard = f.run.isCardSource(o.source_id);
  const cardMark = onCard ? { tag: 'Karta yansır', muted: true } : {};
  const name = labelName(labels, o.id);
  const occurrences = o.first_date == null ? [] : occurrencesAhead(f.run, o);
  const base = { ref: o.id, ...cardMark, ...lateMark(f, o.id) };
  switch (o.kind) {
    case 'cheque':
    case 'note': {
      const first = occurrences[0]?.due_date;
      return {
        ...base,
        name: `${o.kind === 'cheque' ? 'Çek' : 'Senet'} · ${name}`,
        icon: 'cheque',
        sub: first ? `Vade ${shortDateText(first)}` : 'Vade eksik',
        amount: debtText(f, o.id),
      };
    }
    case 'installment': {
      const left = remainingInstallmentCount(f.portfolio, o, occurrences, f.run.payments, context.today);
      const count = left === null ? 'Kalan taksit eksik' : left === 0 ? 'Taksitler bitti' : `${left} taksit kaldı`;
      return {
        ...base,
        name,
        icon: 'installment',
        sub: `${count} · ${amountText(o.amount, 'exact')}/ay`,
        amount: onCard ? amountText(o.amount, 'exact') : debtText(f, o.id),
      };
    }
    default: {
      const category = labels.get(o.id)?.category;
      const next = occurrences.find((occurrence) => occurrence.due_date !== null && occurrence.due_date >= context.today);
      const sub =
        (category && category !== name ? `${category} · ` : '') +
        frequencyName(o.frequency ?? 'monthly') +
        (next ? ` · Sonraki ${shortDateText(next.due_date!)}` : '');
      return {
        ...base,
        name,
        icon: 'recurring',
        sub,
        amount: amountText(o.amount, variableStatus(labels, 'recurring', o.id, o.amount === null ? 'unknown' : 'exact')),
      };
    }
  }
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
  const view = f.run.debtView(entry);
  const next = f.nextPart.get(debt.id)?.due_date;
  const word = debt.open_ended ? 'Vadesiz' : next ? `Sonraki ${shortDateText(next)}` : 'Taksitler bitti';
  const row = {
    ref: debt.id,
    name: labelName(f.labels, debt.id, debt.counterparty || debt.id),
    icon: 'personal_debt' as const,
    ...lateMark(f, debt.id),
  };
  if (debt.unit === 'TRY') return { ...row, sub: word, amount: amountText(view.try_value, view.status) };
  const sub = `${unitAmountText(view.remaining_unit, debt.unit)} · ${turkishLower(word)}`;
  const rate = fxRateText(f.portfolio, debt.unit, f.context.today);
  const note = rate === null ? {} : { note: rate + (view.stale ? ' · eski' : '') };
  if (view.try_value === null) return { ...row, sub, amount: 'Kur eksik', muted: true, ...note };
  return { ...row, sub, amount: `≈ ${amountText(view.try_value, view.status)}`, ...note };
}

/** The first unpaid, unreflected part of each item due today or later, this month or in the twelve after. */
function nextParts(run: Recompute, parts: readonly MonthPart[]): Map<string, MonthPart> {
  const today = run.context.today;
  const next = new Map<string, MonthPart>();
  for (const part of parts) {
    if (next.has(part.ref) || part.note === 'reflected_on_card' || part.due_date === null || part.due_date < today) continue;
    if (!partPaidIn(run, part)) next.set(part.ref, part);
  }
  return next;
}

function groupOf(f: Figures, id: OverviewGroup['id'], title: string, rows: GroupRow[]): OverviewGroup[] {
  if (rows.length === 0) return [];
  return [{ id, title, rows, total: debtTotalText(f.debt, new Set(rows.map((row) => row.ref))) }];
}

/** The monthly bills not charged to a card, each at its amount. */
function recurringTotal(f: Figures, bills: readonly Obligation[]): string | null {
  const monthly = bills.filter((o) => (o.frequency ?? 'monthly') === 'monthly' && !f.run.isCardSource(o.source_id));
  if (monthly.length === 0) return null;
  const totals = aggregateTotals(
    monthly.map((o) => ({ amount: o.amount, status: o.amount === null ? 'unknown' : variableStatus(f.labels, 'recurring', o.id, 'exact') })),
  );
  return summaryAmountText(totals.total, isEstimate(totals));
}

/** The overview's card rows alone, for a list that needs nothing else of it. */
export function overviewCards(state: AppState, app: AppContext): CardRow[] {
  const portfolio = unarchivedPortfolio(state);
  const context = viewContext(portfolio, app);
  const run = recomputeOf(portfolio, context);
  return cardRows({ portfolio, labels: state.labels, context, run }, upcomingSummaryOf(portfolio, context));
}

export function overviewModel(state: AppState, app: AppContext): OverviewModel {
  const portfolio = unarchivedPortfolio(state);
  const context = viewContext(portfolio, app);
  const run = recomputeOf(portfolio, context);
  const { labels } = state;
  const summary = upcomingSummaryOf(portfolio, context);
  const debt = viewCurrentDebt(portfolio, context);
  const projection = viewProjection(portfolio, context);
  const thisMonth = monthTotalsIn(run, monthOf(context.today));
  const f: Figures = {
    portfolio,
    labels,
    context,
    run,
    debt,
    nextPart: nextParts(run, [thisMonth.parts, ...projection.months.map((month) => month.parts)].flat()),
    overdueRefs: new Set(summary.overdue.map((row) => row.ref)),
  };

  const obligations = portfolio.obligations ?? [];
  const ofKind = (...kinds: string[]) => obligations.filter((o) => kinds.includes(o.kind));
  const bills = ofKind('recurring');
  const groups = [
    ...groupOf(f, 'hesap', 'Hesaplar (KMH)', (portfolio.overdrafts ?? []).map((entry) => overdraftRow(f, entry))),
    ...groupOf(f, 'kredi', 'Krediler', (portfolio.loans ?? []).map((loan) => loanRow(f, loan))),
    ...groupOf(f, 'taksit', 'Taksitler', ofKind('installment').map((o) => obligationRow(f, o))),
    ...groupOf(f, 'cek', 'Çek / Senet', ofKind('cheque', 'note').map((o) => obligationRow(f, o))),
    ...groupOf(f, 'kisi', 'Kişiye borç', (portfolio.personal_debts ?? []).map((entry) => personalDebtRow(f, entry))),
    ...(bills.length === 0
      ? []
      : [
          {
            id: 'duzenli',
            title: 'Düzenli ödemeler',
            rows: bills.map((o) => obligationRow(f, o)),
            total: recurringTotal(f, bills),
            totalNote: 'aylık',
          } as const,
        ]),
  ];

  const cards = cardRows(f, summary);
  const cardParts = debt.parts.filter((part) => part.counted && part.kind === 'card');
  const cardTotals = partsTotal(cardParts);
  return {
    kartlar:
      cards.length === 0
        ? null
        : {
            total: summaryAmountText(cardTotals.total, isEstimate(cardTotals)),
            count: cards.filter((row) => !row.supplementary).length,
            unknown: cardParts.filter((part) => part.amount === null).length,
          },
    total: debt.total,
    minimum: remainingTotal(labels, thisMonth.parts),
    cards,
    kartOzeti: limitSummary(f),
    groups,
    analiz: analysisModel(portfolio, debt, projection, context, (id) => labelName(labels, id)),
    empty: cards.length === 0 && groups.length === 0,
  };
}
