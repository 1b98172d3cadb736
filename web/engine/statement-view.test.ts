import { describe, expect, it } from 'vitest';
import { cardPeriodItemId } from './card-statements';
import { MoneyError } from './errors';
import { statementView } from './statement-view';
import { card, context, payment, statement, terms } from './test-cards';

describe('statement view', () => {
  const ctx = context('2026-10-05');

  it('shows a dated statement with its rule-based minimum and payments', () => {
    const k = card({ limit: 10_000_000, terms: [terms(15, 'fixed_day', 25)] });
    const september = statement('s', '2026-09-15', 500_000, { entered_by: 'bank' });
    expect(statementView(k, september, [payment('2026-09', 150_000, '2026-09-20')], ctx)).toEqual({
      statement_id: 's',
      target_id: cardPeriodItemId('k1', '2026-09'),
      period: '2026-09',
      statement_date: '2026-09-15',
      due_date: '2026-09-25',
      amount: 500_000,
      status: 'exact',
      verified_by: 'bank',
      minimum: 200_000, // 40 %: the limit is above the threshold in force on the cut
      minimum_status: 'estimated',
      minimum_rate_bp: 4000,
      paid_amount: 150_000,
      remaining: 350_000,
      paid: false,
      overpaid: 0,
      minimum_remaining: 50_000,
      reconcile_warning: false,
    });
  });

  it("judges an undated statement's minimum by today's rules and pays it against its own id", () => {
    const k = card({ limit: 10_000_000 });
    const imported = statement('imp-1', null, 500_000, { entered_by: 'import' });
    expect(statementView(k, imported, [payment('imp-1', 100_000, '2026-10-01')], ctx)).toMatchObject({
      target_id: 'imp-1',
      period: null,
      due_date: null,
      status: 'unverified',
      minimum: 100_000, // 20 % under the rule of 2026-10-01
      minimum_rate_bp: 2000,
      remaining: 400_000,
      minimum_remaining: 0,
    });
  });

  it('fails on any bad statement of the card', () => {
    const k = card({ statements: [statement('bad', '2026-01-15', -5)] });
    expect(() => statementView(k, statement('s', '2026-09-15', 1), [], ctx)).toThrow(
      new MoneyError('negative_amount', 'statement_amount negatif olamaz'),
    );
  });
});
