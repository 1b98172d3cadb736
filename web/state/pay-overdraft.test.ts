import { describe, expect, it } from 'vitest';
import { defaultRules, overdraftMonthPart } from '../engine';
import { payOverdraft } from './pay-overdraft';
import { sampleLabels, samplePortfolio } from './sample-data';
import type { AppState } from './store';

const ctx = { today: '2026-11-30', rules: defaultRules };
const sample: AppState = { portfolio: samplePortfolio(), labels: sampleLabels };
const account = (s: AppState) => s.portfolio.overdrafts![0]!.account;
const charge = overdraftMonthPart(samplePortfolio().overdrafts![0]!, '2026-11', ctx, []);

describe('payOverdraft', () => {
  it('on the charge day settles the charge first and lowers the balance by the rest', () => {
    expect(charge.due_date).toBe('2026-11-30');
    const s = payOverdraft(sample, 'kmh', '2026-11-30', charge.remaining! + 50_000, ctx, 'pay-1');
    expect(s.portfolio.payments!.at(-1)).toMatchObject({ id: 'pay-1', target_type: 'overdraft', paid_on: '2026-11-30', amount: charge.remaining });
    expect(account(s).balance_snapshots).toEqual([{ as_of: '2026-11-30', amount: 1_800_000, entered_by: 'user' }]);
    expect(s.labels.get('kmh')!.updated_at).toBe('2026-11-30');
  });

  it('on another day only lowers the balance; later readings never below 0', () => {
    const withReadings: AppState = {
      ...sample,
      portfolio: {
        ...samplePortfolio(),
        overdrafts: [
          {
            ...samplePortfolio().overdrafts![0]!,
            account: {
              ...account(sample),
              balance_snapshots: [
                { as_of: '2026-11-10', amount: 900_000, entered_by: 'bank' },
                { as_of: '2026-11-20', amount: 300_000, entered_by: 'bank' },
                { as_of: '2026-11-25', amount: 500_000, entered_by: 'bank' },
              ],
            },
          },
        ],
      },
    };
    const s = payOverdraft(withReadings, 'kmh', '2026-11-20', 400_000, ctx, 'pay-2');
    expect(s.portfolio.payments).toBe(samplePortfolio().payments);
    expect(account(s).balance_snapshots).toEqual([
      { as_of: '2026-11-10', amount: 900_000, entered_by: 'bank' },
      { as_of: '2026-11-25', amount: 100_000, entered_by: 'bank' },
      { as_of: '2026-11-20', amount: 0, entered_by: 'user' },
    ]);
  });

  it.each([
    ['a zero amount', 'kmh', 0],
    ['an unknown account', 'yok', 1000],
  ])('changes nothing for %s', (_, id, amount) => {
    expect(payOverdraft(sample, id, '2026-11-30', amount, ctx, 'p')).toBe(sample);
  });
});
