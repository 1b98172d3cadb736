// The detail drawer of one item: what is due next, the payment history, the
// information rows, the statement history of a card and its limit panel.

import { selector } from '../state/selector';
import type { Shown, VisibleState } from '../state/shown-state';
import {
  addMonths,
  bankById,
  dedupePayments,
  formatMoney,
  isCardSource,
  isSupplementaryCard,
  monthOf,
  partSettled,
  personalDebtFiguresOf,
  type AmountStatus,
  type AppContext,
  type CardEntry,
  type DebtPayment,
  type ForeignUnit,
  type MonthPart,
  type IsoDate,
  type Money,
  type Payment,
  type PersonalDebtFigures,
  type PersonalDebtEntry,
  type Portfolio,
  type Unit,
} from '../engine';
import { isArchived } from '../state/archive';
import { partPaidIn, unitTextOf } from './day-rows';
import { shortDateText } from '../text/display-texts';
import {
  debtUnitText,
  detailKindName,
  findItem,
  foundEntry,
  foundId,
  fullMoneyText,
  itemInfoRows,
  itemTargetIds,
  type FoundItem,
  type InfoRow,
  type Suggestion,
} from './item-info';
import type { Label, StatementEntry } from '../state/item-label';
import { awaitedCardPeriod, currentCardItem } from './card-current-item';
import { ownerNameOf } from '../state/profiles';
import type { AppState } from '../state/store';
import { overdueRowOf, statementGapOf } from './upcoming';
import { isVariableAmount, variableStatus } from '../state/variable-amounts';
import { portfolioFigures } from './figures/portfolio-figures';
import { limitUsageIn } from './figures/limit-usage';
import { monthTotalsOf } from './figures/month-selectors';
import { paymentIndexOf } from './figures/payment-index';
import { labelName } from './label-name';
import { unarchivedPortfolio, withMeanAmounts } from './shown-state-selectors';

export const paymentKindTexts: Readonly<Record<string, string>> = Object.freeze({
  full: 'Tamamı ödendi',
  minimum: 'Asgari ödendi',
  partial: 'Kısmi ödeme',
  other: 'Ödeme',
  mark_paid: 'Ödendi',
  reversal: 'Geri alındı',
});

export function paymentKindText(kind: string): string {
  return Object.hasOwn(paymentKindTexts, kind) ? paymentKindTexts[kind]! : 'Ödeme';
}

/** The ids of the payments some reversal in the list cancels. */
export function reversedIds(payments: readonly Payment[]): Set<string> {
  return new Set(payments.flatMap((p) => (p.kind === 'reversal' && p.reverses !== undefined ? [p.reverses] : [])));
}

export interface NextPayment {
  item_ref: string;
  amount: Money | null;
  status: AmountStatus;
  due: IsoDate | null;
  overdue: boolean;
  minimum: Money | null;
  minimumStatus: AmountStatus;
  /** A debt kept in dollars, euros or gold: what is due in that unit, known without a rate too. */
  unitText?: string;
}

export interface HistoryRow {
  id: string;
  date: string;
  label: string;
  amount: string | null;
  muted: boolean;
  markPaid: boolean;
}

export interface StatementHistoryRow {
  key: string;
  periodText: string;
  amount: string;
  minimum: string | null;
  due: string | null;
  note: string;
  /** A later entry for the same period replaced this one. */
  replaced: boolean;
  period: IsoDate | null;
}

export interface LimitPanel {
  available: string | null;
  limit: string | null;
  debt: string | null;
  used: number | null;
  usedText: string | null;
  over: string | null;
  note: string;
  supplementary: boolean;
}

export type EditKind = 'card' | 'overdraft' | 'loan' | 'personal_debt' | 'cheque' | 'recurring' | 'installment';

/** A debt kept in dollars, euros or gold: the rate line and the installment a payment in the unit goes to. */
export interface ForeignDebt {
  unit: ForeignUnit;
  /** "Kullanılan kur" or "Kullanılan gram fiyatı". */
  rateLabel: string;
  rateText: string;
  /** The first installment not paid in full, or null for an open-ended debt or one paid off. */
  itemNumber: number | null;
  /** What is left to pay, in the unit. */
  remaining: Money;
}

export interface DetailModel {
  ref: string;
  name: string;
  typeLabel: string;
  label: Label | undefined;
  archived: boolean;
  next: NextPayment | null;
  nextNote: string;
  /** Why there is nothing to mark paid here; null when there is a next payment. */
  payNote: string | null;
  history: HistoryRow[];
  info: InfoRow[];
  suggestion: Suggestion | null;
  lastUpdate: string | null;
  statementHistory: StatementHistoryRow[] | null;
  canStatement: boolean;
  canRate: boolean;
  isLoan: boolean;
  limit: LimitPanel | null;
  editKind: EditKind | null;
  foreign: ForeignDebt | null;
}

function editKindOf(found: FoundItem): EditKind | null {
  if (found.kind !== 'obligation') return found.kind;
  switch (found.o.kind) {
    case 'cheque':
    case 'note':
      return 'cheque';
    case 'recurring':
    case 'installment':
      return found.o.kind;
    default:
      return null;
  }
}

function onExistingCard(state: AppState, found: FoundItem): boolean {
  return found.kind === 'obligation' && isCardSource(state.portfolio, found.o.source_id);
}

function cardNext(state: AppState, entry: CardEntry, context: AppContext): NextPayment | null {
  const gap = statementGapOf(state.portfolio, entry, context);
  const period = gap ? awaitedCardPeriod(portfolioFigures(state.portfolio, context), entry, gap.period) : null;
  const item = currentCardItem(state.portfolio, entry, context, period);
  if (!item) return null;
  return {
    item_ref: item.item_ref,
    amount: item.remaining,
    status: item.status,
    due: item.due_date,
    overdue: item.due_date !== null && item.due_date < context.today && item.amount !== null,
    minimum: item.minimum_remaining,
    minimumStatus: item.minimum_status,
  };
}

/** The item's overdue row, else its first unpaid part due from today on, this month or in the twelve after. */
function otherNext(state: AppState, found: FoundItem, context: AppContext): NextPayment | null {
  const { portfolio } = state;
  const id = foundId(found);
  const late = overdueRowOf(portfolio, foundEntry(found), context);
  const none = { minimum: null, minimumStatus: 'unknown' as const };
  const pass = portfolioFigures(portfolio, context);
  // The item's own parts, when it is an item of this state.
  const cell = pass.cellOf(foundEntry(found));
  const inUnit = (itemRef: string) => {
    const unitText = cell?.item.kind === 'personal_debt' ? unitTextOf(cell.figures as PersonalDebtFigures, itemRef, false) : undefined;
    return unitText ? { unitText } : {};
  };
  if (late) return { item_ref: late.item_ref, amount: late.amount, status: late.status, due: late.due_date, overdue: true, ...none, ...inUnit(late.item_ref) };
  const first = monthOf(context.today);
  pass.cover(addMonths(first, 12));
  const paid = (part: MonthPart) =>
    cell ? partPaidIn(cell.figures, part) : isPaidOver(part, (target) => pass.index.get(target) ?? []);
  for (let k = 0; k <= 12; k++) {
    const month = addMonths(first, k);
    for (const part of cell ? cell.figures.partsIn(month, pass.horizon) : monthTotalsOf(pass, month).parts) {
      if (part.ref !== id || part.item_ref === null || part.due_date === null || part.due_date < context.today) continue;
      if (part.note === 'reflected_on_card' || paid(part)) continue;
      return { item_ref: part.item_ref, amount: part.remaining, status: part.status, due: part.due_date, overdue: false, ...none, ...inUnit(part.item_ref) };
    }
  }
  return null;
}

// A part of no item of the pass: read over every payment, shown as still to pay when unreadable.
function isPaidOver(part: MonthPart, paymentsFor: (target: string) => readonly Payment[]): boolean {
  try {
    return partSettled(part, paymentsFor);
  } catch {
    return false;
  }
}

function nextPayment(state: AppState, found: FoundItem, context: AppContext): NextPayment | null {
  if (found.kind === 'card') return cardNext({ ...state, portfolio: countedPortfolio(state, found.entry) }, found.entry, context);
  const id = foundId(found);
  if (found.kind === 'obligation' && found.o.kind === 'recurring' && isVariableAmount(state.labels, id)) {
    const shown = withMeanAmounts(state, context);
    const next = otherNext(shown, findItem(shown.portfolio, id) ?? found, context);
    return next && next.amount !== null && next.amount > 0
      ? { ...next, status: variableStatus(state.labels, 'recurring', id, next.status) }
      : next;
  }
  return otherNext(state, found, context);
}

function debtHistory(payments: readonly DebtPayment[], unit: Unit, today: IsoDate): HistoryRow[] {
  return [...payments]
    .sort((a, b) => (a.paid_on < b.paid_on ? 1 : a.paid_on > b.paid_on ? -1 : 0))
    .map((p, index) => ({
      id: p.id ?? `${p.paid_on}-${index}`,
      date: shortDateText(p.paid_on, today),
      label: 'Ödeme',
      amount: debtUnitText(p.amount, unit),
      muted: false,
      markPaid: false,
    }));
}

function paymentHistory(state: AppState, found: FoundItem, context: AppContext): HistoryRow[] {
  if (found.kind === 'personal_debt') return debtHistory(found.pd.payments, found.pd.debt.unit, context.today);
  // The payments of each target from the list's index: the order they are
  // read in does not matter, as one copy of each id is kept, sorted by day and id.
  const byTarget = paymentIndexOf(state.portfolio.payments ?? []);
  const mine = [...itemTargetIds(found, state.portfolio, context)].flatMap((target) => byTarget.get(target) ?? []);
  const payments = dedupePayments(mine).reverse();
  const reversed = reversedIds(payments);
  return payments.map((p) => ({
    id: p.id,
    date: shortDateText(p.paid_on, context.today),
    label: p.kind !== 'reversal' && reversed.has(p.id) ? `${paymentKindText(p.kind)} · geri alındı` : paymentKindText(p.kind),
    amount: p.amount === null ? null : fullMoneyText(p.amount),
    muted: p.kind === 'reversal' || reversed.has(p.id),
    markPaid: p.kind === 'mark_paid',
  }));
}

/**
 * The statements the user entered, corrections included, then the card's
 * statements no entry stands for; newest period first, later entries first.
 */
export function statementHistory(entry: CardEntry, label: Label | undefined, today: IsoDate): StatementHistoryRow[] {
  const entries: readonly StatementEntry[] = label?.ekstreler ?? [];
  const rows: { row: StatementHistoryRow; order: number }[] = entries.map((e, index) => {
    const earlier = entries.slice(0, index).some((other) => other.period_end === e.period_end);
    const later = entries.slice(index + 1).some((other) => other.period_end === e.period_end);
    return {
      order: index,
      row: {
        key: `g${index}`,
        periodText: e.period_end ? shortDateText(e.period_end, today) : 'Tarihsiz',
        amount: formatMoney(e.statement_amount),
        minimum: e.minimum_amount === null ? null : formatMoney(e.minimum_amount),
        due: e.due_date ? shortDateText(e.due_date, today) : null,
        note: `${earlier ? 'Düzeltme · ' : ''}${shortDateText(e.entered_at, today)} girildi`,
        replaced: later,
        period: e.period_end,
      },
    };
  });
  const covered = new Set(entries.map((e) => e.period_end));
  entry.account.statements.forEach((s, index) => {
    if (covered.has(s.period_end)) return;
    rows.push({
      order: entries.length + index,
      row: {
        key: `s${s.id}`,
        periodText: s.period_end ? shortDateText(s.period_end, today) : 'Tarihsiz',
        amount: formatMoney(s.statement_amount),
        minimum: s.minimum_amount === null ? null : formatMoney(s.minimum_amount),
        due: s.due_date ? shortDateText(s.due_date, today) : null,
        note: s.entered_by === 'import' ? 'İçe aktarıldı' : 'Girildi',
        replaced: false,
        period: s.period_end,
      },
    });
  });
  return rows
    .sort((a, b) => {
      const pa = a.row.period;
      const pb = b.row.period;
      if (pa !== pb) return pa === null ? 1 : pb === null ? -1 : pa < pb ? 1 : -1;
      return b.order - a.order;
    })
    .map((r) => r.row);
}

const limitNotes: Readonly<Record<string, string>> = {
  supplementary: 'Ana kartın limitini paylaşır',
  statement: 'Son ekstreye göre; ekstreden sonraki harcamalar dahil değil',
  none: 'Borç bilinmiyor; ekstreyi ya da güncel borcu gir',
};

/**
 * The portfolio a card's figures are read from: as the totals count them,
 * without archived plans charged to it, unless the card is archived itself
 * (then it is read as it stands).
 */
function countedPortfolio(state: AppState, entry: CardEntry): Portfolio {
  const unarchived = unarchivedPortfolio(state);
  return unarchived.cards?.includes(entry) ? unarchived : state.portfolio;
}

function limitPanel(state: AppState, entry: CardEntry, context: AppContext): LimitPanel {
  const usage = limitUsageIn(portfolioFigures(countedPortfolio(state, entry), context), entry);
  const estimated = usage.status !== 'exact';
  const readOn = usage.as_of ? shortDateText(usage.as_of, context.today) : '';
  // A reading a statement was cut after no longer tells the debt, though it stands until a newer one.
  const note =
    usage.basis !== 'current_debt'
      ? (limitNotes[usage.basis] ?? limitNotes.none!)
      : usage.status === 'unverified'
        ? `Girdiğin güncel borca göre (${readOn}); o günden sonra hesap kesildi, ekstreyi ya da yeni güncel borcu gir`
        : `Girdiğin güncel borca göre (${readOn}); sonraki ödemeler düşüldü`;
  return {
    available: usage.available === null ? null : fullMoneyText(usage.available, estimated),
    limit: usage.limit === null ? null : fullMoneyText(usage.limit),
    debt: usage.debt === null ? null : fullMoneyText(usage.debt, estimated),
    used: usage.used_bp === null ? null : Math.min(1, usage.used_bp / 10000),
    usedText: usage.used_bp === null ? null : `%${Math.round(usage.used_bp / 100)} dolu`,
    over: usage.over_limit > 0 ? fullMoneyText(usage.over_limit) : null,
    note,
    supplementary: isSupplementaryCard(entry.account),
  };
}

function foreignDebt(info: readonly InfoRow[], entry: PersonalDebtEntry, portfolio: Portfolio, context: AppContext): ForeignDebt | null {
  const { unit } = entry.debt;
  if (unit === 'TRY') return null;
  const rateLabel = unit === 'XAU_G' ? 'Kullanılan gram fiyatı' : 'Kullanılan kur';
  const view = personalDebtFiguresOf(portfolioFigures(portfolio, context), entry).view();
  const open = view.items.find((item) => item.unpaid_unit > 0);
  return {
    unit,
    rateLabel,
    rateText: info.find((row) => row.label === rateLabel)?.value ?? '',
    itemNumber: open?.number ?? null,
    remaining: view.remaining_unit,
  };
}

function payNoteOf(next: NextPayment | null, onCard: boolean, openEnded: boolean): string | null {
  if (next !== null) return null;
  if (onCard) return 'Karta yansır: ödemesini kartın ekstresinde işaretle.';
  return openEnded ? 'Vadesiz borcun işaretlenecek taksidi yok.' : 'İşaretlenecek yaklaşan ödeme yok.';
}

/** `state` holds archived items too, so that an archived item can be opened; none for an unknown id. */
/** The drawer of one item, kept by item while the state and the context are the same. */
export const detailModel = selector('drawer', {
  inputs: (state: VisibleState, id: string, context: AppContext) => [state, id, context] as const,
  key: ([, id]) => id,
  compute: ([state, id, context]) => drawerOf(state, id, context),
});

function drawerOf(state: VisibleState, id: string, context: AppContext): DetailModel | null {
  const found = findItem(state.portfolio, id);
  if (!found) return null;
  const { portfolio, labels } = state;
  const label = labels.get(id);
  const onCard = onExistingCard(state, found);
  const openEnded = found.kind === 'personal_debt' && found.pd.debt.open_ended;
  // A bill of a varying amount shows the amount its next payment reads: the mean of its recent bills.
  const variable = found.kind === 'obligation' && found.o.kind === 'recurring' && isVariableAmount(labels, id);
  const shown = variable ? (findItem(withMeanAmounts(state, context).portfolio, id) ?? found) : found;
  const { info, suggestion, dates } = itemInfoRows(shown, portfolio, context, labels);
  const bank = label?.bank || bankById(label?.bank_id)?.name;
  const head: InfoRow[] = [
    ...(bank ? [{ label: 'Banka', value: bank }] : []),
    ...(label?.last4 ? [{ label: 'Son 4 hane', value: label.last4 }] : []),
    { label: 'Profil', value: ownerNameOf(portfolio, id) },
  ];
  const next = onCard ? null : nextPayment(state, found, context);
  const latest = [...dates, ...(label?.updated_at ? [label.updated_at] : [])]
    .filter((date) => date <= context.today)
    .reduce<IsoDate | null>((a, b) => (a === null || b > a ? b : a), null);
  const mainCard = found.kind === 'card' && !isSupplementaryCard(found.entry.account);
  return {
    ref: id,
    name: labelName(labels, id),
    typeLabel: detailKindName(found),
    label,
    archived: isArchived(labels, id),
    next,
    nextNote: onCard ? 'Karta yansır; kartın ekstresiyle ödenir' : openEnded ? 'Vadesiz' : 'Yaklaşan ödeme yok',
    payNote: payNoteOf(next, onCard, openEnded),
    history: paymentHistory(state, found, context),
    info: [...head, ...info],
    suggestion,
    lastUpdate: latest === null ? null : shortDateText(latest, context.today),
    statementHistory: mainCard ? statementHistory(found.entry, label, context.today) : null,
    canStatement: mainCard,
    canRate: found.kind === 'card' || found.kind === 'overdraft' || found.kind === 'loan',
    isLoan: found.kind === 'loan',
    limit: found.kind === 'card' ? limitPanel(state, found.entry, context) : null,
    editKind: editKindOf(found),
    foreign: found.kind === 'personal_debt' ? foreignDebt(info, found.pd, portfolio, context) : null,
  };
}

/** Every figure the detail drawer of one item reads; null for an unknown id. */
export function drawerFigures({ data, ctx }: Pick<Shown, 'data' | 'ctx'>, id: string): DetailModel | null {
  return detailModel(data, id, ctx);
}
