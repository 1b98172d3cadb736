// One item as the detail drawer describes it: where it is in the portfolio,
// which payment targets belong to it, and its information rows with the first
// thing worth adding to it.

import {
  addDays,
  cardFiguresOf,
  addMonths,
  cardNetworks,
  cardPeriodItemId,
  chargeDatesBetween,
  formatMoney,
  isSupplementaryCard,
  itemIdOfPassing,
  monthOf,
  obligationOccurrences,
  rateOnDate,
  statementTargetId,
  termsForMonth,
  type AppContext,
  type CardEntry,
  type DatedRate,
  type IsoDate,
  type Loan,
  type Money,
  type Obligation,
  type OverdraftEntry,
  type PersonalDebtEntry,
  type Portfolio,
  type Unit,
  loanFiguresOf,
  personalDebtFiguresOf,
} from '../engine';
import { chequeDueText, frequencyName, fxRateText, ratePercentText, shortDateText, unitAmountText } from '../text/display-texts';
import type { ItemEntry, ItemListName } from '../state/item-lists';
import type { Labels } from '../state/item-label';
import { isVariableAmount } from '../state/variable-amounts';
import { overdraftFrequencyTexts, overdraftSummary } from './upcoming';
import { labelName } from './label-name';
import { portfolioFigures } from './figures/portfolio-figures';
import { calcContextOf } from './figures/portfolio-inputs';

export type FoundItem =
  | { kind: 'card'; entry: CardEntry }
  | { kind: 'overdraft'; entry: OverdraftEntry }
  | { kind: 'loan'; loan: Loan }
  | { kind: 'obligation'; o: Obligation }
  | { kind: 'personal_debt'; pd: PersonalDebtEntry };

export function findItem(portfolio: Portfolio, id: string): FoundItem | null {
  const card = (portfolio.cards ?? []).find((entry) => entry.account.source_id === id);
  if (card) return { kind: 'card', entry: card };
  const overdraft = (portfolio.overdrafts ?? []).find((entry) => entry.account.source_id === id);
  if (overdraft) return { kind: 'overdraft', entry: overdraft };
  const loan = (portfolio.loans ?? []).find((entry) => entry.id === id);
  if (loan) return { kind: 'loan', loan };
  const o = (portfolio.obligations ?? []).find((entry) => entry.id === id);
  if (o) return { kind: 'obligation', o };
  const pd = (portfolio.personal_debts ?? []).find((entry) => entry.debt.id === id);
  return pd ? { kind: 'personal_debt', pd } : null;
}

/** The found item of an entry of one of the item lists. */
export function foundItemOf(list: ItemListName, entry: ItemEntry): FoundItem {
  switch (list) {
    case 'cards':
      return { kind: 'card', entry: entry as CardEntry };
    case 'overdrafts':
      return { kind: 'overdraft', entry: entry as OverdraftEntry };
    case 'loans':
      return { kind: 'loan', loan: entry as Loan };
    case 'obligations':
      return { kind: 'obligation', o: entry as Obligation };
    case 'personal_debts':
      return { kind: 'personal_debt', pd: entry as PersonalDebtEntry };
  }
}

export function foundId(found: FoundItem): string {
  switch (found.kind) {
    case 'card':
    case 'overdraft':
      return found.entry.account.source_id;
    case 'loan':
      return found.loan.id;
    case 'obligation':
      return found.o.id;
    case 'personal_debt':
      return found.pd.debt.id;
  }
}

/** The found item's own entry of its list. */
export function foundEntry(found: FoundItem): object {
  switch (found.kind) {
    case 'card':
    case 'overdraft':
      return found.entry;
    case 'loan':
      return found.loan;
    case 'obligation':
      return found.o;
    case 'personal_debt':
      return found.pd;
  }
}

/** Stands for every value the user has not entered. */
export const notAdded = 'Eklenmedi';

/** Money as the drawer shows it: every kuruş. */
export function fullMoneyText(amount: Money, estimated = false): string {
  return formatMoney(amount, { style: 'full', estimated });
}

/** An amount in a personal debt's own unit. */
export function debtUnitText(amount: Money, unit: Unit): string {
  return unit === 'TRY' ? fullMoneyText(amount) : unitAmountText(amount, unit);
}

export const detailKindNames: Readonly<Record<string, string>> = Object.freeze({
  card: 'Kart',
  overdraft: 'Hesap (KMH)',
  loan: 'Kredi',
  personal_debt: 'Kişiye borç',
  installment: 'Taksit',
  recurring: 'Düzenli ödeme',
  cheque: 'Çek',
  note: 'Senet',
});

export function detailKindName(found: FoundItem): string {
  const kind = found.kind === 'obligation' ? found.o.kind : found.kind;
  return Object.hasOwn(detailKindNames, kind) ? detailKindNames[kind]! : '';
}

export function dueRuleText(rule: { due_rule: string | null; due_value: number | null } | null | undefined): string {
  if (!rule || rule.due_rule === null || rule.due_value === null) return notAdded;
  if (rule.due_rule === 'offset_days') return `Kesimden ${rule.due_value} gün sonra`;
  if (rule.due_rule === 'fixed_day') return `Sonraki ayın ${rule.due_value}. günü`;
  return notAdded;
}

/**
 * The ids payments aimed at the item carry: its card periods three years back
 * and two months ahead and its statements; its overdraft charges; its
 * installments; its occurrences up to 400 days ahead. A personal debt keeps
 * its payments in its own entry. Only the item, the day, the rules and the
 * portfolio's holidays are read (the transactions list keeps the ids on that).
 */
export function itemTargetIds(found: FoundItem, portfolio: Portfolio, context: AppContext): Set<string> {
  const ids = new Set<string>();
  const { today } = context;
  switch (found.kind) {
    case 'card': {
      const id = found.entry.account.source_id;
      const month = monthOf(today);
      for (let k = -36; k <= 2; k++) ids.add(cardPeriodItemId(id, addMonths(month, k)));
      // The card as the engine reckons it takes its terms and plans from
      // elsewhere but keeps its own statements, so their ids need no pass.
      const { account } = found.entry;
      for (const statement of account.statements) ids.add(statementTargetId(account, statement));
      break;
    }
    case 'overdraft': {
      const { account, periods } = found.entry;
      const charge = (date: IsoDate) => ids.add(itemIdOfPassing({ kind: 'overdraft', source_id: account.source_id, charge_date: date }));
      if (account.terms.length > 0) chargeDatesBetween(account.terms, addDays(today, -1100), addDays(today, 100)).forEach(charge);
      for (const period of periods ?? []) charge(period.charge_date);
      break;
    }
    case 'loan':
      for (let n = 1; n <= found.loan.count; n++) ids.add(itemIdOfPassing({ kind: 'installment', obligation_id: found.loan.id, number: n }));
      break;
    case 'obligation': {
      if (found.o.first_date == null) break;
      const calc = calcContextOf(portfolio, context);
      for (const occurrence of obligationOccurrences(found.o, addDays(today, 400), calc, calc.custom_holidays)) {
        if (occurrence.key !== null) ids.add(itemIdOfPassing(occurrence.key));
      }
      break;
    }
    case 'personal_debt':
      break;
  }
  return ids;
}

export interface InfoRow {
  label: string;
  value: string;
}

export interface Suggestion {
  text: string;
  action: 'rate' | 'edit' | 'statement' | 'limit';
}

export interface ItemInfo {
  info: InfoRow[];
  suggestion: Suggestion | null;
  /** The item's own dates, for its last update. */
  dates: IsoDate[];
}

/** Rows are written in order; of the suggestions the first one offered is kept. */
class InfoBuilder {
  readonly info: InfoRow[] = [];
  readonly dates: IsoDate[] = [];
  suggestion: Suggestion | null = null;

  row(label: string, value: string): void {
    this.info.push({ label, value });
  }

  suggest(text: string, action: Suggestion['action']): void {
    this.suggestion ??= { text, action };
  }

  rates(rows: readonly DatedRate[], today: IsoDate): void {
    for (const row of rows) if (row.valid_from) this.dates.push(row.valid_from);
    const rate = rateOnDate(rows, today);
    if (rate) this.row('Faiz oranı', `Aylık ${ratePercentText(rate.rate_monthly_bp)}`);
    else {
      this.row('Faiz oranı', notAdded);
      this.suggest('Faiz oranını ekle', 'rate');
    }
  }
}

export function itemInfoRows(found: FoundItem, portfolio: Portfolio, context: AppContext, labels: Labels): ItemInfo {
  const b = new InfoBuilder();
  const { today } = context;
  switch (found.kind) {
    case 'card':
      cardInfo(b, found.entry, portfolio, context, labels);
      break;
    case 'overdraft': {
      const { account } = found.entry;
      const figures = overdraftSummary(account, context);
      const start = figures.periodStart === null ? '' : ` · ${shortDateText(figures.periodStart, today)} – bugün`;
      b.row('Ana para (KMH)', fullMoneyText(figures.balance));
      b.row('İşleyen faiz', figures.accruedInterest === null ? 'oran eksik' : fullMoneyText(figures.accruedInterest, true) + start);
      if (figures.chargeDate !== null) b.row('Faiz tahsili', shortDateText(figures.chargeDate, today));
      const terms = account.terms.at(-1);
      b.row('Dönem', terms ? (overdraftFrequencyTexts[terms.charge_frequency] ?? notAdded) : notAdded);
      b.rates(account.rates, today);
      for (const snapshot of account.balance_snapshots ?? []) b.dates.push(snapshot.as_of);
      break;
    }
    case 'loan': {
      const { loan } = found;
      const { state, paid_count } = loanFiguresOf(portfolioFigures(portfolio, context), loan).figures();
      const remaining = state.remaining_principal;
      b.row('Çekilen tutar', loan.principal === null ? notAdded : fullMoneyText(loan.principal));
      const installment = state.current;
      b.row('Taksit tutarı', installment.amount === null ? notAdded : fullMoneyText(installment.amount, installment.status !== 'exact'));
      b.row('Taksitler', `${paid_count} / ${loan.count} ödendi`);
      b.row('Kalan borç', remaining.amount === null ? 'kalan eksik' : fullMoneyText(remaining.amount, remaining.status !== 'exact'));
      b.rates(loan.rates, today);
      if (loan.principal === null) b.suggest('Çekilen tutarı ekle', 'edit');
      for (const snapshot of loan.balance_snapshots) b.dates.push(snapshot.as_of);
      if (loan.drawn_on) b.dates.push(loan.drawn_on);
      break;
    }
    case 'obligation': {
      // A cheque or note falling on a closed day is paid on the next business day.
      const calc = calcContextOf(portfolio, context);
      const single = found.o.kind === 'cheque' || found.o.kind === 'note';
      const first = single && found.o.first_date ? obligationOccurrences(found.o, addDays(found.o.first_date, 40), calc, calc.custom_holidays)[0] : undefined;
      obligationInfo(b, found.o, labels, today, first?.due_date ?? null);
      break;
    }
    case 'personal_debt':
      personalDebtInfo(b, found.pd, portfolio, context);
      break;
  }
  return { info: b.info, suggestion: b.suggestion, dates: b.dates };
}

function cardInfo(b: InfoBuilder, entry: CardEntry, portfolio: Portfolio, context: AppContext, labels: Labels): void {
  const account = entry.account;
  const label = labels.get(account.source_id);
  const supplementary = isSupplementaryCard(account);
  const commercial = account.tax_profile === 'commercial';
  const card = cardFiguresOf(portfolioFigures(portfolio, context), entry).card;
  if (supplementary) b.row('Ana kart', labelName(labels, account.parent_card_id!));
  if (label?.program) b.row('Program', label.program);
  if (label?.network) b.row('Kart ağı', cardNetworks.find((n) => n.id === label.network)?.name ?? label.network);
  b.row('Tür', commercial ? 'Ticari' : 'Kişisel');
  b.row('Limit', account.limit === null ? notAdded : fullMoneyText(account.limit));
  const terms = termsForMonth(card, monthOf(context.today));
  b.row('Kesim günü', terms ? `Her ayın ${terms.statement_day}. günü` : notAdded);
  b.row('Son ödeme', dueRuleText(terms));
  const minimum = account.min_payment_bp;
  b.row('Asgari oranı', minimum != null ? ratePercentText(minimum) : commercial ? notAdded : 'Yasal oran');
  b.rates(entry.rates ?? [], context.today);
  if (commercial && minimum == null) b.suggest('Asgari oranını ekle', 'edit');
  if (!supplementary && account.statements.length === 0) b.suggest('Ekstreyi ekle', 'statement');
  if (!supplementary && account.limit === null) b.suggest('Limitini ekle', 'limit');
  for (const statement of account.statements) if (statement.period_end) b.dates.push(statement.period_end);
}

/** A bill of a varying amount is handed in at the amount its next payment reads, an estimate. */
function obligationInfo(b: InfoBuilder, o: Obligation, labels: Labels, today: IsoDate, paidOn: IsoDate | null): void {
  b.row('Tutar', o.amount === null ? notAdded : fullMoneyText(o.amount, o.kind === 'recurring' && isVariableAmount(labels, o.id)));
  const category = labels.get(o.id)?.category;
  if (o.kind === 'recurring' && category) b.row('Tür', category);
  if (o.kind === 'recurring' || o.kind === 'installment') b.row('Sıklık', frequencyName(o.frequency ?? 'monthly'));
  if (o.kind === 'installment' && o.count !== null) b.row('Taksit sayısı', String(o.count));
  const single = o.kind === 'cheque' || o.kind === 'note';
  const first = !o.first_date ? notAdded : single && paidOn ? chequeDueText(o.first_date, paidOn, today) : shortDateText(o.first_date, today);
  b.row(single ? 'Vade' : 'İlk tarih', first);
  if (o.end_date) b.row('Bitiş', shortDateText(o.end_date, today));
  const source = o.source_id ? labels.get(o.source_id) : undefined;
  if (source) b.row('Ödendiği yer', source.name || o.source_id!);
  if (o.amount === null) b.suggest('Tutarı ekle', 'edit');
}

/** "Vadesiz", a single payment's date, or the number of installments. */
function dueText(debt: PersonalDebtEntry['debt'], today: IsoDate): string {
  if (debt.open_ended) return 'Vadesiz';
  if (debt.count === 1 && debt.first_date) return shortDateText(debt.first_date, today);
  return `${debt.count ?? 0} taksit`;
}

function personalDebtInfo(b: InfoBuilder, entry: PersonalDebtEntry, portfolio: Portfolio, context: AppContext): void {
  const { debt } = entry;
  const view = personalDebtFiguresOf(portfolioFigures(portfolio, context), entry).view();
  if (debt.counterparty) b.row('Kişi', debt.counterparty);
  b.row('Borç', debtUnitText(debt.principal, debt.unit));
  b.row('Kalan', debtUnitText(view.remaining_unit, debt.unit));
  // What was paid beyond the debt is kept and shown: the person owes it back.
  if (view.overpaid_unit > 0) b.row('Fazla ödenen', debtUnitText(view.overpaid_unit, debt.unit));
  if (debt.unit !== 'TRY') {
    b.row('TL karşılığı', view.try_value === null ? 'Kur eksik' : `≈ ${fullMoneyText(view.try_value)}`);
    const rate = fxRateText(portfolio, debt.unit, context.today);
    b.row(
      debt.unit === 'XAU_G' ? 'Kullanılan gram fiyatı' : 'Kullanılan kur',
      rate === null ? 'Kur girilmemiş' : rate + (view.stale ? ' · eski, güncelle' : ''),
    );
  }
  b.row('Vade', dueText(debt, context.today));
  b.row('Faiz oranı', debt.interest_rate_bp ? `Aylık ${ratePercentText(debt.interest_rate_bp)}` : 'Yok');
}
