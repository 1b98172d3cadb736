// Every dated event of the portfolio, newest first: payments and their
// reversals, statements, debts and balances entered, rate changes and
// archivings.

import { dedupePayments, type AppContext, type CustomHoliday, type IsoDate, type PersonalDebtEntry, type Portfolio, type RateRow, type RulesPackage } from '../engine';
import { paymentKindText, reversedIds } from './detail';
import { ratePercentText, shortDateText } from '../text/display-texts';
import { debtUnitText, foundItemOf, fullMoneyText, itemTargetIds } from './item-info';
import { ITEM_LISTS, itemKey, itemList, type ItemEntry, type ItemListName } from '../state/item-lists';
import { allOwners, profilePortfolio } from '../state/active-state';
import type { VisibleState } from '../state/shown-state';
import type { AppState } from '../state/store';
import { labelName } from './label-name';
import { finished, selector, selectorInSteps, type Steps } from '../state/selector';

export type TransactionType = 'odeme' | 'geri' | 'ekstre' | 'bakiye' | 'oran' | 'arsiv';

export interface Transaction {
  id: string;
  date: IsoDate;
  dateText: string;
  ref: string;
  name: string;
  type: TransactionType;
  label: string;
  amount: string | null;
  muted: boolean;
}

/** The filter chips of the transactions screen, in order. */
export const transactionTypes: readonly { id: TransactionType; title: string }[] = Object.freeze([
  { id: 'odeme', title: 'Ödemeler' },
  { id: 'geri', title: 'Geri almalar' },
  { id: 'ekstre', title: 'Ekstreler' },
  { id: 'bakiye', title: 'Güncel borç / bakiye' },
  { id: 'oran', title: 'Oran değişiklikleri' },
  { id: 'arsiv', title: 'Arşivlemeler' },
]);

const rateText = (bp: number) => `Faiz oranı aylık ${ratePercentText(bp)}`;

/** What an item is called in the list: its label's name, a person's name, else its id. */
function nameOf(state: AppState, list: ItemListName, entry: ItemEntry, id: string): string {
  const person = list === 'personal_debts' ? (entry as PersonalDebtEntry).debt.counterparty : undefined;
  return labelName(state.labels, id, person || id);
}

/**
 * `itemTargetIds` of one entry, which reads only the entry and the day,
 * rules and holidays: a change makes new objects only for the items it
 * changes, so the list worked out again after a payment or an edit asks
 * only those items for their targets.
 */
const targetsOfEntry = selector('payment targets of an item', {
  inputs: (entry: ItemEntry, list: ItemListName, today: IsoDate, rules: RulesPackage, holidays: readonly CustomHoliday[] | undefined) =>
    [entry, list, today, rules, holidays] as const,
  compute: ([entry, list, today, rules, holidays]): ReadonlySet<string> => itemTargetIds(foundItemOf(list, entry), { custom_holidays: holidays }, { today, rules }),
});

function targetsOf(list: ItemListName, entry: ItemEntry, portfolio: Portfolio, context: AppContext): ReadonlySet<string> {
  return targetsOfEntry(entry, list, context.today, context.rules, portfolio.custom_holidays);
}

export function transactionsList(state: AppState, context: AppContext): Transaction[] {
  return finished(transactionsInSteps(state, context));
}

// Payments listed between two steps.
const PAYMENTS_PER_STEP = 500;

/**
 * `transactionsList` a piece at a time: a step ends after each item's payment
 * targets (the slowest part) and after every few hundred payments.
 */
export function* transactionsInSteps(state: AppState, context: AppContext): Steps<Transaction[]> {
  const { portfolio } = state;
  const events: Transaction[] = [];
  const names = new Map<string, string>();
  for (const list of ITEM_LISTS) {
    for (const entry of itemList(portfolio, list) ?? []) {
      const id = itemKey(list, entry);
      names.set(id, nameOf(state, list, entry, id));
    }
  }
  // Events after today are not listed: they are left out before their texts are made.
  const add = (ref: string, id: string, date: IsoDate, type: TransactionType, label: string, amount: string | null, muted = false) => {
    if (date <= context.today) events.push({ id, date, dateText: shortDateText(date, context.today), ref, name: names.get(ref) ?? ref, type, label, amount, muted });
  };
  const rates = (ref: string, prefix: string, rows: readonly RateRow[]) => {
    for (const row of rows) {
      if (row.valid_from) add(ref, `${prefix}-${ref}-${row.valid_from}`, row.valid_from, 'oran', rateText(row.rate_monthly_bp), null);
    }
  };

  // Which item each payment target belongs to; of two items sharing one the later wins.
  const owners = new Map<string, string>();
  for (const list of ITEM_LISTS) {
    if (list === 'personal_debts') continue;
    for (const entry of itemList(portfolio, list) ?? []) {
      const id = itemKey(list, entry);
      for (const target of targetsOf(list, entry, portfolio, context)) owners.set(target, id);
      yield;
    }
  }
  const payments = dedupePayments(portfolio.payments ?? []);
  const reversed = reversedIds(payments);
  for (let index = 0; index < payments.length; index++) {
    if (index % PAYMENTS_PER_STEP === PAYMENTS_PER_STEP - 1) yield;
    const p = payments[index]!;
    const ref = owners.get(p.target_id);
    if (ref === undefined) continue;
    const amount = p.amount === null ? null : fullMoneyText(p.amount);
    if (p.kind === 'reversal') add(ref, `pay-${p.id}`, p.paid_on, 'geri', 'Ödeme geri alındı', amount, true);
    else if (reversed.has(p.id)) {
      add(ref, `pay-${p.id}`, p.paid_on, 'odeme', `${paymentKindText(p.kind)} · sonra geri alındı`, amount, true);
    }
    else add(ref, `pay-${p.id}`, p.paid_on, 'odeme', paymentKindText(p.kind), amount);
  }

  for (const { debt, payments: paid } of portfolio.personal_debts ?? []) {
    paid.forEach((p, index) =>
      add(debt.id, `pd-${debt.id}-${p.id ?? index}`, p.paid_on, 'odeme', 'Ödeme', debtUnitText(p.amount, debt.unit)),
    );
  }

  for (const entry of portfolio.cards ?? []) {
    const id = entry.account.source_id;
    for (const s of entry.account.statements) {
      if (!s.period_end) continue;
      const label = s.entered_by === 'import' ? "Ekstre (Excel'den)" : 'Ekstre girildi';
      add(id, `st-${s.id}`, s.period_end, 'ekstre', label, fullMoneyText(s.statement_amount));
    }
    for (const b of entry.account.balance_snapshots ?? []) {
      add(id, `cb-${id}-${b.as_of}`, b.as_of, 'bakiye', 'Güncel borç girildi', fullMoneyText(b.amount));
    }
    rates(id, 'cr', entry.rates ?? []);
  }

  for (const { account } of portfolio.overdrafts ?? []) {
    const id = account.source_id;
    for (const b of account.balance_snapshots ?? []) add(id, `ob-${id}-${b.as_of}`, b.as_of, 'bakiye', 'Bakiye girildi', fullMoneyText(b.amount));
    rates(id, 'or', account.rates);
  }

  for (const loan of portfolio.loans ?? []) {
    const id = loan.id;
    for (const b of loan.balance_snapshots) add(id, `lb-${id}-${b.as_of}`, b.as_of, 'bakiye', 'Kalan borç girildi', fullMoneyText(b.amount));
    // The first row is the rate the loan was drawn at, not a change.
    for (const row of loan.rates.slice(1)) {
      const amount = row.installment_amount === null ? null : `taksit ${fullMoneyText(row.installment_amount)}`;
      add(id, `lr-${id}-${row.valid_from}`, row.valid_from, 'oran', rateText(row.rate_monthly_bp), amount);
    }
  }

  for (const id of names.keys()) {
    const label = state.labels.get(id);
    if (label?.archived === true && label.updated_at) add(id, `ar-${id}`, label.updated_at, 'arsiv', 'Arşivlendi', null, true);
  }

  return events.sort((a, b) => (a.date !== b.date ? (a.date < b.date ? 1 : -1) : a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

/** The state the transactions of the profile `sahip` are listed from (all of `data` for every profile): the same object for the same state and profile, so that its rows are kept with it. */
export const profileState = selector('state of a profile', {
  inputs: (data: VisibleState, sahip: string) => [data, sahip] as const,
  key: ([, sahip]) => sahip,
  compute: ([data, sahip]): AppState => (sahip === allOwners ? data : { ...data, portfolio: profilePortfolio(data.portfolio, sahip) }),
});

/**
 * The transactions screen's rows, kept per state, day and profile: a screen
 * opened again over the same state shows them at once; `steps` works them
 * out a piece at a time.
 */
export const keptTransactions = selectorInSteps('transactions', {
  inputs: (state: AppState, context: AppContext) => [state, context.today, context.rules] as const,
  compute: ([state, today, rules]) => transactionsInSteps(state, { today, rules }),
});
