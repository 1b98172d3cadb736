// Small states for the view-model tests, on Wednesday 17 June 2026.

import { trRules, type AppContext, type CardEntry, type IsoDate, type OverdraftEntry, type Portfolio, type Statement } from '../engine';
import type { Label } from '../state/item-label';
import type { AppState } from '../state/store';

export { obligation, paid } from './test-portfolio';

export const TODAY: IsoDate = '2026-06-17';
export const ctx: AppContext = { today: TODAY, rules: trRules };

export function stateOf(portfolio: Portfolio, labels: Record<string, Label> = {}): AppState {
  return { portfolio, labels: new Map(Object.entries(labels)) };
}

/** A card cut on `day` and due ten days later, with the given statements (amount per cut date). */
export function card(id: string, day: number, statements: Record<IsoDate, number> = {}, extra: Partial<CardEntry['account']> = {}): CardEntry {
  const list: Statement[] = Object.entries(statements).map(([period_end, statement_amount]) => ({
    id: `${id}-${period_end}`,
    period_start: null,
    period_end,
    statement_amount,
    minimum_amount: null,
    due_date: null,
    entered_by: 'user',
  }));
  return {
    account: {
      source_id: id,
      limit: 5_000_000,
      terms: [{ statement_day: day, due_rule: 'offset_days', due_value: 10, valid_from: null }],
      statements: list,
      ...extra,
    },
  };
}

/** An overdraft owing `balance` kuruş at 5 % a month, charged at each month's end. */
export const overdraft = (id: string, balance: number): OverdraftEntry => ({
  account: {
    source_id: id,
    tax_profile: 'individual',
    balance,
    terms: [{ charge_frequency: 'monthly', charge_day: 31, anchor_month: null, valid_from: '2026-01-01' }],
    rates: [{ rate_monthly_bp: 500, valid_from: null }],
  },
});
