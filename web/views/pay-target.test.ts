import { describe, expect, it } from 'vitest';
import { cardPeriodItemId, defaultRules, itemIdOf, parseItemRef } from '../engine';
import { payTargetOf } from './pay-target';
import { sampleLabels, samplePortfolio, sampleToday } from '../state/sample-data';
import type { AppState } from '../state/store';
import { testObligation } from '../test-support/test-fixtures';
import { activeOf } from '../test-support/shown-states';

const ctx = { today: sampleToday, rules: defaultRules };
const sample: AppState = { portfolio: samplePortfolio(), labels: sampleLabels };
const idOf = (ref: string) => itemIdOf(parseItemRef(ref));

describe('payTargetOf', () => {
  it('a card period pays the period, with its minimum', () => {
    expect(payTargetOf(activeOf(sample, ctx), ctx, 'card|sahsi|2026-11')).toMatchObject({
      ref: 'sahsi',
      name: 'Şahsi Kart',
      kind: 'card',
      due_date: '2026-11-23',
      status: 'exact',
      remaining: 870_000,
      minimum_remaining: 174_000,
      minimum_status: 'exact',
      target_type: 'statement',
      target_id: cardPeriodItemId('sahsi', '2026-11'),
    });
  });

  it.each([
    ['recurring|internet|2026-11-13', { ref: 'internet', kind: 'recurring', due_date: '2026-11-13', remaining: 65_000 }],
    ['installment|kredi|5', { ref: 'kredi', kind: 'loan', due_date: '2026-11-20', target_type: 'obligation_item' }],
    ['installment|cek|1', { ref: 'cek', kind: 'cheque', due_date: '2026-11-30', remaining: 2_500_000 }],
    ['installment|borc-selin|2', { kind: 'personal_debt', unit: 'TRY', debt_item_number: 2, due_date: '2026-12-30' }],
    ['overdraft|kmh|2026-11-30', { ref: 'kmh', kind: 'overdraft', target_type: 'overdraft', minimum_status: 'unknown' }],
  ])('%s', (ref, fields) => {
    expect(payTargetOf(activeOf(sample, ctx), ctx, ref)).toMatchObject({ item_ref: ref, target_id: idOf(ref), minimum_remaining: null, ...fields });
  });

  it.each(['card|yok|2026-11', 'loan|x|1', 'installment|kredi|13', 'recurring|internet|2026-11-14'])('%s finds nothing', (ref) => {
    expect(payTargetOf(activeOf(sample, ctx), ctx, ref)).toBeNull();
  });

  it('looks for installments up to thirteen months ahead', () => {
    const long: AppState = {
      portfolio: { obligations: [{ ...testObligation('uzun', 'bank'), first_date: '2026-11-22', count: 20 }] },
      labels: new Map(),
    };
    expect(payTargetOf(activeOf(long, ctx), ctx, 'installment|uzun|14')?.due_date).toBe('2027-12-22');
    expect(payTargetOf(activeOf(long, ctx), ctx, 'installment|uzun|15')).toBeNull();
  });
});
