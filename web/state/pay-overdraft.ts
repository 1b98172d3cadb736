// A payment into an overdraft account: on the day the interest charge falls
// due it first settles the charge; the rest lowers the drawn balance.

import {
  itemIdOf,
  monthOf,
  overdraftBalanceOn,
  overdraftMonthPart,
  parseItemRef,
  paymentsOf,
  type AppContext,
  type BalanceSnapshot,
  type IsoDate,
  type Payment,
} from '../engine';
import { touchLabel } from './item-label';
import { addPayment, replaceAt } from './mutations';
import type { AppState } from './store';

export function payOverdraft(
  state: AppState,
  accountId: string,
  date: IsoDate,
  amount: number,
  ctx: AppContext,
  paymentId: string,
): AppState {
  const overdrafts = state.portfolio.overdrafts ?? [];
  const index = overdrafts.findIndex((e) => e.account.source_id === accountId);
  if (!(amount > 0) || index < 0) return state;
  const entry = overdrafts[index]!;

  let next = state;
  let toCharge = 0;
  const charge = overdraftMonthPart(entry, monthOf(date), ctx, paymentsOf(state.portfolio));
  if (charge.due_date === date && charge.item_ref !== null && charge.remaining !== null && charge.remaining > 0) {
    toCharge = Math.min(amount, charge.remaining);
    const payment: Payment = {
      id: paymentId,
      target_type: 'overdraft',
      target_id: itemIdOf(parseItemRef(charge.item_ref)),
      paid_on: date,
      kind: 'other',
      amount: toCharge,
    };
    next = addPayment(next, payment);
  }

  const rest = amount - toCharge;
  if (rest > 0) {
    const account = entry.account;
    const onDate = overdraftBalanceOn(account, date).amount;
    const snapshots: BalanceSnapshot[] = [
      ...(account.balance_snapshots ?? [])
        .filter((s) => s.as_of !== date)
        .map((s) => (s.as_of > date ? { ...s, amount: Math.max(0, s.amount - rest) } : s)),
      { as_of: date, amount: Math.max(0, onDate - rest), entered_by: 'user' },
    ];
    const updated = { ...entry, account: { ...account, balance_snapshots: snapshots } };
    next = { ...next, portfolio: { ...next.portfolio, overdrafts: replaceAt(overdrafts, index, updated) } };
  }
  return { ...next, labels: touchLabel(next.labels, accountId, ctx.today) };
}
