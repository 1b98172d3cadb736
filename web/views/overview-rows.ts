// The overview's rows: one per card, one per item of the other groups, each
// an item selector kept in its item's cell, and the model's figures they
// are read from.

import type { ActiveState } from '../state/shown-state';
import {
  addDays,
  addMonths,
  aggregateTotals,
  cardFiguresOf,
  cardInstallmentSpec,
  isCardSourceIn,
  isSupplementaryCard,
  itemIdOf,
  latestStatement,
  loanFiguresOf,
  monthOf,
  obligationOccurrences,
  parseItemRef,
  personalDebtFiguresOf,
  reconcilePayments,
  remainingInstallments,
  turkishLower,
  type AppContext,
  type CardAccount,
  type CardEntry,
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
  type StatementGap,
  type DueItem,
} from '../engine';
import { partPaidIn } from './day-rows';
import { amountText, chequeDueText, frequencyName, fxRateText, shortDateText, unitAmountText } from '../text/display-texts';
import type { Label, Labels } from '../state/item-label';
import { cardGradient } from '../state/label-gradients';
import { ownerNameOf } from '../state/profiles';
import { variableStatus } from '../state/variable-amounts';
import { currentDebtOfPass } from './figures/debt-selectors';
import { portfolioFigures, type ItemCell, type PortfolioFigures } from './figures/portfolio-figures';
import { itemSelector } from './figures/per-item';
import { limitUsageIn } from './figures/limit-usage';
import { ownersOf } from './figures/portfolio-inputs';
import { labelName } from './label-name';
import { unarchivedPortfolio } from './shown-state-selectors';
import { firstByRef, overdraftSummary, overdueRowsOfCell, summaryOfItems, type SummaryOfItem } from './upcoming';
import { awaitedCardPeriod, cardOf, currentItemOf, mainCardOf } from './card-current-item';
import { creditText } from './overview-texts';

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

/** Shared by the rows of one model. */
export interface Figures {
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

export function cardRow(f: Figures, cell: ItemCell, entry: CardEntry): CardRow {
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

export function overdraftRow(f: Figures, cell: ItemCell, entry: OverdraftEntry): GroupRow {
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

export function loanRow(f: Figures, cell: ItemCell, loan: Loan): GroupRow {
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
        const first = occurrences[0];
        return {
          ...base,
          name: `${o.kind === 'cheque' ? 'Çek' : 'Senet'} · ${name}`,
          icon: 'cheque',
          sub: first?.due_date ? `Vade ${chequeDueText(first.original_date, first.due_date, context.today)}` : 'Vade eksik',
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

export function obligationRow(f: Figures, cell: ItemCell, o: Obligation): GroupRow {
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

export function personalDebtRow(f: Figures, cell: ItemCell, entry: PersonalDebtEntry): GroupRow {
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
export const nextPartOf = itemSelector<readonly IsoMonth[], MonthPart | null>('next part', {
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

/** The months the projection shows after this one. */
const PROJECTED_MONTHS = 12;

/** The model's figures of a state on a day. */
export function figuresOf(pass: PortfolioFigures, labels: Labels): Figures {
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
