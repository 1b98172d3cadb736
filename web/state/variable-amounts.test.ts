import { describe, expect, it } from 'vitest';
import type { MonthPart, Obligation } from '../engine';
import { ctx, obligation, paid, stateOf } from '../test-support/view-fixtures';
import type { AppState } from './store';
import { remainingTotal, variableStatus, withVariableAmounts } from './variable-amounts';

const labels = new Map([
  ['su', { name: 'Su', degisken: true }],
  ['kira', { name: 'Kira', degisken: false }],
]);

describe('variable amounts', () => {
  it.each([
    ['recurring', 'su', 'exact', 'estimated'],
    ['recurring', 'kira', 'exact', 'exact'],
    ['installment', 'su', 'exact', 'exact'],
    ['recurring', 'su', 'unknown', 'unknown'],
  ] as const)('%s %s %s reads %s', (kind, id, status, read) => expect(variableStatus(labels, kind, id, status)).toBe(read));

  it('totals what is left: unknown remainders, settled parts and variable bills', () => {
    const part = (ref: string, remaining: number | null, status: MonthPart['status'] = 'exact'): MonthPart => ({
      ref,
      kind: 'recurring',
      item_ref: null,
      due_date: null,
      amount: remaining,
      remaining,
      status,
      verified_by: null,
      note: null,
    });
    const totals = remainingTotal(labels, [part('su', 40_000), part('kira', 1_500_000), part('su', 0), part('x', null, 'unknown')]);
    expect(totals).toMatchObject({ total: 1_540_000, exact_part: 1_500_000, estimated_part: 40_000, unknown_count: 1, status: 'INCOMPLETE' });
  });
});

describe('bills at their means after an edit to the list', () => {
  // A variable water bill paid in April and May, a fixed rent and a cheque.
  const water = obligation('su', { amount: 100_000, first_date: '2025-01-05' });
  const rent = obligation('kira', { amount: 1_500_000, first_date: '2025-01-10' });
  const cheque = obligation('cek', { kind: 'cheque', amount: 500_000, first_date: '2026-07-01' });
  const payments = ['2026-04', '2026-05'].map((month, k) =>
    paid({ kind: 'recurring', obligation_id: 'su', original_date: `${month}-05` }, 90_000 + 30_000 * k, `${month}-06`),
  );
  const labels = { su: { name: 'Su', degisken: true }, kira: { name: 'Kira' } };
  const withBills = (obligations: Obligation[]): AppState => stateOf({ obligations, payments }, labels);
  const means = (state: AppState) => withVariableAmounts(state, ctx, state);

  it.each([
    ['the variable bill moved to another day', [{ ...water, first_date: '2025-01-07' }, rent, cheque]],
    ['the variable bill given another amount', [{ ...water, amount: 80_000 }, rent, cheque]],
    ['a fixed bill given another amount', [water, { ...rent, amount: 1_600_000 }, cheque]],
    ['the variable bill made a cheque', [{ ...water, kind: 'cheque' }, rent, cheque]],
  ] as const)('%s: as worked out from nothing', (_, edited) => {
    means(withBills([water, rent, cheque]));
    const next = withBills([...edited]);
    const fresh = structuredClone(next);
    const shown = means(next);
    expect(shown.portfolio.obligations).toEqual(means(fresh).portfolio.obligations);
    // No bill at a mean: the state itself.
    expect(shown === next).toBe(means(fresh) === fresh);
  });
});
