import { describe, expect, it } from 'vitest';
import type { Payment } from '../engine';
import { activeState, allOwners } from './active-state';
import { ctx, obligation, paid, stateOf } from './view-fixtures';

// A variable monthly bill from January 2025; today is 17 June 2026.
const bill = obligation('E', { amount: 100_000, first_date: '2025-01-05' });
const on = (month: string, amount: number): Payment =>
  paid({ kind: 'recurring', obligation_id: 'E', original_date: `${month}-05` }, amount, `${month}-06`);

describe('active state', () => {
  it('shows a variable bill at the mean of its recent payments', () => {
    const data = stateOf(
      { obligations: [bill], payments: [on('2026-03', 60_000), on('2026-04', 90_000), on('2026-05', 120_000)] },
      { E: { name: 'Elektrik', degisken: true } },
    );
    const shown = activeState(data, allOwners, ctx).portfolio.obligations![0];
    expect(shown).toMatchObject({ amount: 90_000, variable_amount: true });
  });
});
