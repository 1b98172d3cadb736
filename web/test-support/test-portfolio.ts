// A small portfolio with one item of most kinds, for the totals tests; its
// June 2026 figures are worked out by hand in engine/month-totals.test.ts.

import {
  itemIdOf,
  trRules,
  type AppContext,
  type IsoDate,
  type ItemRef,
  type Money,
  type Obligation,
  type Payment,
  type Portfolio,
} from '../engine';

export const TODAY: IsoDate = '2026-05-20';
export const app: AppContext = { today: TODAY, rules: trRules };

let serial = 0;

export function paid(ref: ItemRef, amount: Money | null, paid_on: IsoDate = TODAY): Payment {
  serial += 1;
  return {
    id: `pay-${serial}`,
    target_type: ref.kind === 'card' ? 'statement' : ref.kind === 'overdraft' ? 'overdraft' : 'obligation_item',
    target_id: itemIdOf(ref),
    paid_on,
    kind: amount === null ? 'mark_paid' : 'other',
    amount,
  };
}

export function obligation(id: string, extra: Partial<Obligation>): Obligation {
  return { id, kind: 'recurring', source_id: null, amount: null, first_date: null, count: null, end_date: null, billed_count: null, ...extra };
}

const installment = (number: number): ItemRef => ({ kind: 'installment', obligation_id: 'L', number });

export const handPortfolio: Portfolio = {
  cards: [
    {
      account: {
        source_id: 'K',
        limit: 2_000_000,
        terms: [{ statement_day: 10, due_rule: 'offset_days', due_value: 10, valid_from: null }],
        statements: [
          { id: 'k-mayis', period_start: null, period_end: '2026-05-10', statement_amount: 500_000, minimum_amount: null, due_date: null, entered_by: 'user' },
        ],
      },
      rates: [{ rate_monthly_bp: 425, valid_from: null }],
    },
  ],
  overdrafts: [
    {
      account: {
        source_id: 'O',
        tax_profile: 'individual',
        balance: 1_000_000,
        terms: [{ charge_frequency: 'monthly', charge_day: 31, anchor_month: null, valid_from: '2026-01-01' }],
        rates: [{ rate_monthly_bp: 500, valid_from: null }],
      },
    },
  ],
  loans: [
    {
      id: 'L',
      principal: 1_200_000,
      installment_amount: 100_000,
      count: 12,
      first_date: '2026-01-15',
      drawn_on: '2026-01-01',
      rates: [{ rate_monthly_bp: 0, valid_from: '2026-01-01', installment_amount: null }],
      balance_snapshots: [],
      early_close_fee_bp: null,
    },
  ],
  obligations: [
    obligation('R', { name: 'Kira', amount: 1_500_000, first_date: '2026-01-01' }),
    obligation('E', { name: 'Elektrik', amount: 100_000, first_date: '2026-01-28', variable_amount: true }),
    obligation('P', { kind: 'installment', source_id: 'K', amount: 50_000, first_date: '2026-03-10', count: 6 }),
    obligation('C', { kind: 'cheque', amount: 2_000_000, first_date: '2026-06-30' }),
    obligation('N', { name: 'Aidat', first_date: '2026-03-05' }),
  ],
  personal_debts: [
    {
      debt: { id: 'D', unit: 'TRY', principal: 900_000, open_ended: false, installment_amount: 300_000, count: 3, first_date: '2026-04-10' },
      payments: [{ id: 'd-1', paid_on: '2026-05-01', amount: 100_000, item_number: 3 }],
    },
    {
      debt: { id: 'U', unit: 'USD', principal: 30_000, open_ended: false, installment_amount: 10_000, count: 3, first_date: '2026-04-10', interest_rate_bp: 100 },
      payments: [],
    },
  ],
  payments: [
    paid(installment(1), null, '2026-01-15'),
    paid(installment(2), null, '2026-02-16'),
    paid(installment(3), 100_000, '2026-03-16'),
    paid(installment(4), 100_000, '2026-04-15'),
    paid(installment(6), 30_000, '2026-05-02'),
    paid({ kind: 'recurring', obligation_id: 'E', original_date: '2026-06-28' }, 123_400, '2026-05-19'),
  ],
  fx_rates: [{ unit: 'USD', rate_try: 3_900, as_of: '2026-05-15', source: 'user' }],
};
