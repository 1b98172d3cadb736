import { describe, expect, it } from 'vitest';
import type { AppState } from '../state/store';
import { card, ctx, obligation, paid, stateOf } from '../test-support/view-fixtures';
import { transactionsList } from './transactions';

// Each item's payment targets are kept with the item's object. After a first
// list over `base`, a list over a changed state must be the one a cold start
// (the same state copied, so that nothing of it is known) gives.
const base: AppState = stateOf(
  {
    cards: [card('K', 4, { '2026-05-04': 400_000 })],
    obligations: [obligation('R', { amount: 50_000, first_date: '2026-03-10' })],
    payments: [paid({ kind: 'card', source_id: 'K', period: '2026-05' }, 400_000, '2026-05-20')],
  },
  { K: { name: 'Kart' }, R: { name: 'Kira' } },
);

const undated = { id: 'K-eski', period_start: null, period_end: null, statement_amount: 90_000, minimum_amount: null, due_date: null, entered_by: 'import' as const };
const onUndated = { ...paid({ kind: 'card', source_id: 'K', period: '2026-06' }, 90_000, '2026-06-01'), target_id: 'K-eski' };

const changes: [string, (state: AppState) => AppState][] = [
  [
    'a payment aimed at a statement the card did not have until now',
    (state) => {
      const [entry] = state.portfolio.cards!;
      return {
        ...state,
        portfolio: {
          ...state.portfolio,
          cards: [{ ...entry!, account: { ...entry!.account, statements: [...entry!.account.statements, undated] } }],
          payments: [...state.portfolio.payments!, onUndated],
        },
      };
    },
  ],
  [
    'a bill whose start moved, paid on a day it only now falls on',
    (state) => ({
      ...state,
      portfolio: {
        ...state.portfolio,
        obligations: [obligation('R', { amount: 50_000, first_date: '2026-03-12' })],
        payments: [...state.portfolio.payments!, paid({ kind: 'recurring', obligation_id: 'R', original_date: '2026-06-12' }, 50_000, '2026-06-12')],
      },
    }),
  ],
  [
    'a payment to a bill that stayed as it was',
    (state) => ({
      ...state,
      portfolio: { ...state.portfolio, payments: [...state.portfolio.payments!, paid({ kind: 'recurring', obligation_id: 'R', original_date: '2026-06-10' }, 50_000, '2026-06-10')] },
    }),
  ],
];

describe('transactionsList after a change', () => {
  it.each(changes)('lists %s as a cold start does', (_, change) => {
    transactionsList(base, ctx);
    const changed = change(base);
    const rows = transactionsList(changed, ctx);
    expect(rows).toEqual(transactionsList(structuredClone(changed), ctx));
    expect(rows.length).toBeGreaterThan(transactionsList(base, ctx).length);
  });

  it('asks the same items again for another day', () => {
    // A payment made late for a period three years back is listed only while
    // that period is among the card's last thirty-seven.
    const late = paid({ kind: 'card', source_id: 'K', period: '2023-05' }, 10_000, '2026-05-25');
    const state = { ...base, portfolio: { ...base.portfolio, payments: [...base.portfolio.payments!, late] } };
    const listed = (today: string) => transactionsList(state, { ...ctx, today }).some((row) => row.id === `pay-${late.id}`);
    expect(listed('2026-06-17')).toBe(false);
    expect(listed('2026-05-30')).toBe(true);
  });
});
