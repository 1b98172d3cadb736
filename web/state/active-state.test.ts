import { describe, expect, it } from 'vitest';
import type { Payment } from '../engine';
import { activeState, allOwners } from './active-state';
import { visibleState } from './visible-state';
import type { Label } from './item-label';
import type { AppState } from './store';
import { testObligation } from '../test-support/test-fixtures';
import { ctx, obligation, paid, stateOf } from '../test-support/view-fixtures';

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
    const shown = activeState(visibleState(data), allOwners, ctx).portfolio.obligations![0];
    expect(shown).toMatchObject({ amount: 90_000, variable_amount: true });
  });

  const owned = (withOwners: boolean): AppState => ({
    portfolio: {
      ...(withOwners
        ? {
            owners: [
              { id: 'is', name: 'İş', color: null },
              { id: 'ev', name: 'Ev', color: null },
            ],
          }
        : {}),
      obligations: [
        testObligation('sahipsiz', null),
        testObligation('evin', null, 'installment', 'ev'),
        testObligation('arsiv', null),
      ],
    },
    labels: new Map<string, Label>([['arsiv', { name: 'Eski', archived: true }]]),
  });

  it.each<[string, boolean, string, string[]]>([
    ['every profile, archived items left out', true, allOwners, ['sahipsiz', 'evin']],
    ['one profile', true, 'ev', ['evin']],
    ['the first profile, which holds the items without an owner', true, 'is', ['sahipsiz']],
    ['the default profile before any profile exists', false, 'kisisel', ['sahipsiz']],
  ])('shows %s', (_name, withOwners, sahip, ids) => {
    expect(activeState(visibleState(owned(withOwners)), sahip, ctx).portfolio.obligations?.map((o) => o.id)).toEqual(ids);
  });
});
