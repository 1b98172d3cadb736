// Every dated event of the portfolio, newest first: payments and their
// reversals, statements, debts and balances entered, rate changes and
// archivings.

import { dedupePayments } from '../engine/payments';
import type { AppContext, IsoDate, RateRow } from '../engine';
import { paymentKindText, reversedIds } from './detail';
import { ratePercentText, shortDateText } from './display-texts';
import { debtUnitText, foundItemOf, fullMoneyText, itemTargetIds } from './item-info';
import { ITEM_LISTS, itemKey, itemList } from './item-lists';
import type { AppState } from './store';
import { labelName } from './view-context';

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

export function transactionsList(state: AppState, context: AppContext): Transaction[] {
  const { portfolio, labels } = state;
  const events: Transaction[] = [];
  const add = (ref: string, name: string, entry: Omit<Transaction, 'ref' | 'name' | 'dateText'>) =>
    events.push({ ...entry, ref, name, dateText: shortDateText(entry.date) });
  const named = (id: string) => labelName(labels, id);
  const rates = (ref: string, prefix: string, rows: readonly RateRow[]) => {
    for (const row of rows) {
      if (row.valid_from) add(ref, named(ref), { id: `${prefix}-${ref}-${row.valid_from}`, date: row.valid_from, type: 'oran', label: rateText(row.rate_monthly_bp), amount: null, muted: false });
    }
  };

  // Which item each payment target belongs to; of two items sharing one the later wins.
  const owners = new Map<string, string>();
  for (const list of ITEM_LISTS) {
    if (list === 'personal_debts') continue;
    for (const entry of itemList(portfolio, list) ?? []) {
      const id = itemKey(list, entry);
      for (const target of itemTargetIds(foundItemOf(list, entry), portfolio, context)) owners.set(target, id);
    }
  }
  const payments = dedupePayments(portfolio.payments ?? []);
  const reversed = reversedIds(payments);
  for (const p of payments) {
    const ref = owners.get(p.target_id);
    if (ref === undefined) continue;
    const reversal = p.kind === 'reversal';
    add(ref, named(ref), {
      id: `pay-${p.id}`,
      date: p.paid_on,
      type: reversal ? 'geri' : 'odeme',
      label: reversal ? 'Ödeme geri alındı' : paymentKindText(p.kind) + (reversed.has(p.id) ? ' · sonra geri alındı' : ''),
      amount: p.amount === null ? null : fullMoneyText(p.amount),
      muted: reversal || reversed.has(p.id),
    });
  }

  for (const { debt, payments: paid } of portfolio.personal_debts ?? []) {
    const name = labelName(labels, debt.id, debt.counterparty || debt.id);
    paid.forEach((p, index) =>
      add(debt.id, name, { id: `pd-${debt.id}-${p.id ?? index}`, date: p.paid_on, type: 'odeme', label: 'Ödeme', amount: debtUnitText(p.amount, debt.unit), muted: false }),
    );
  }

  for (const entry of portfolio.cards ?? []) {
    const id = entry.account.source_id;
    for (const s of entry.account.statements) {
      if (!s.period_end) continue;
      const label = s.entered_by === 'import' ? "Ekstre (Excel'den)" : 'Ekstre girildi';
      add(id, named(id), { id: `st-${s.id}`, date: s.period_end, type: 'ekstre', label, amount: fullMoneyText(s.statement_amount), muted: false });
    }
    for (const b of entry.account.balance_snapshots ?? []) {
      add(id, named(id), { id: `cb-${id}-${b.as_of}`, date: b.as_of, type: 'bakiye', label: 'Güncel borç girildi', amount: fullMoneyText(b.amount), muted: false });
    }
    rates(id, 'cr', entry.rates ?? []);
  }

  for (const { account } of portfolio.overdrafts ?? []) {
    const id = account.source_id;
    for (const b of account.balance_snapshots ?? []) {
      add(id, named(id), { id: `ob-${id}-${b.as_of}`, date: b.as_of, type: 'bakiye', label: 'Bakiye girildi', amount: fullMoneyText(b.amount), muted: false });
    }
    rates(id, 'or', account.rates);
  }

  for (const loan of portfolio.loans ?? []) {
    for (const b of loan.balance_snapshots) {
      add(loan.id, named(loan.id), { id: `lb-${loan.id}-${b.as_of}`, date: b.as_of, type: 'bakiye', label: 'Kalan borç girildi', amount: fullMoneyText(b.amount), muted: false });
    }
    // The first row is the rate the loan was drawn at, not a change.
    for (const row of loan.rates.slice(1)) {
      const amount = row.installment_amount === null ? null : `taksit ${fullMoneyText(row.installment_amount)}`;
      add(loan.id, named(loan.id), { id: `lr-${loan.id}-${row.valid_from}`, date: row.valid_from, type: 'oran', label: rateText(row.rate_monthly_bp), amount, muted: false });
    }
  }

  for (const list of ITEM_LISTS) {
    for (const entry of itemList(portfolio, list) ?? []) {
      const id = itemKey(list, entry);
      const label = labels.get(id);
      if (label?.archived !== true || !label.updated_at) continue;
      const name = list === 'personal_debts' ? labelName(labels, id, (entry as { debt: { counterparty?: string } }).debt.counterparty || id) : named(id);
      add(id, name, { id: `ar-${id}`, date: label.updated_at, type: 'arsiv', label: 'Arşivlendi', amount: null, muted: true });
    }
  }

  return events
    .filter((t) => t.date <= context.today)
    .sort((a, b) => (a.date !== b.date ? (a.date < b.date ? 1 : -1) : a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}
