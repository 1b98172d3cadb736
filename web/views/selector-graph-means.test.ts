// Bills at their means after an edit to the list of bills: the means kept
// from the list before are those worked out from nothing, and the state's own
// function gives the same.

import { describe, expect, it } from 'vitest';
import type { Obligation, Payment } from '../engine';
import type { AppState } from '../state/store';
import { withVariableAmounts } from '../state/variable-amounts';
import { expectSelectorsFromScratch } from '../test-support/selector-oracle';
import { ctx, obligation, paid, stateOf } from '../test-support/view-fixtures';
import { withMeanAmounts } from './shown-state-selectors';

describe('bills at their means after an edit to the list', () => {
  // A variable water bill paid in April and May, a fixed rent and a cheque.
  const water = obligation('su', { amount: 100_000, first_date: '2025-01-05' });
  const rent = obligation('kira', { amount: 1_500_000, first_date: '2025-01-10' });
  const cheque = obligation('cek', { kind: 'cheque', amount: 500_000, first_date: '2026-07-01' });
  const payments: Payment[] = ['2026-04', '2026-05'].map((month, k) =>
    paid({ kind: 'recurring', obligation_id: 'su', original_date: `${month}-05` }, 90_000 + 30_000 * k, `${month}-06`),
  );
  const labels = { su: { name: 'Su', degisken: true }, kira: { name: 'Kira' } };
  const withBills = (obligations: Obligation[]): AppState => stateOf({ obligations, payments }, labels);

  it.each([
    ['the variable bill moved to another day', [{ ...water, first_date: '2025-01-07' }, rent, cheque]],
    ['the variable bill given another amount', [{ ...water, amount: 80_000 }, rent, cheque]],
    ['a fixed bill given another amount', [water, { ...rent, amount: 1_600_000 }, cheque]],
    ['the variable bill made a cheque', [{ ...water, kind: 'cheque' }, rent, cheque]],
  ] as const)('%s: as worked out from nothing', (name, edited) => {
    withMeanAmounts(withBills([water, rent, cheque]), ctx);
    const next = withBills([...edited]);
    expectSelectorsFromScratch(() => withMeanAmounts(next, ctx), name);
    const shown = withMeanAmounts(next, ctx);
    const own = withVariableAmounts(next, ctx, next);
    expect(shown.portfolio.obligations).toEqual(own.portfolio.obligations);
    // No bill at a mean: the state itself.
    expect(shown === next).toBe(own === next);
  });
});
