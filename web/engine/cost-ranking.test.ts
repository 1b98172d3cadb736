import { describe, expect, it } from 'vitest';
import { costItems, costRanking } from './cost-ranking';
import type { CardEntry, PersonalDebtEntry, Portfolio } from './portfolio';
import { app, handPortfolio, paid } from '../test-support/test-portfolio';

describe('cost ranking of the hand portfolio, today 2026-05-20', () => {
  const { ranking, excluded, status } = costRanking(handPortfolio, app);

  it('ranks by the taxed monthly rate', () => {
    expect(ranking.map((entry) => [entry.ref, entry.cost, entry.effective_rate_bp, entry.status, entry.tax_unverified])).toEqual([
      // May's charge: 1,000,000 × 500 bp × 31 days / 300,000, × 1.30.
      ['O', 67_167, 650, 'estimated', true],
      // 425 bp × 1.30 on the May statement of 500,000.
      ['K', 27_625, 552.5, 'estimated', true],
      // 1 % a month on 300 dollars at 39.00 lira.
      ['U', 11_700, 100, 'estimated', false],
    ]);
    expect(ranking[1]!.effective_rate).toEqual({ num: 5_525_000n, den: 100_000_000n });
    expect(status).toBe('estimated');
  });

  it('leaves out a debt that runs up nothing', () => {
    expect(excluded.map((entry) => [entry.ref, entry.cost, entry.reason, entry.in_ranking])).toEqual([['L', 0, 'no_balance', false]]);
  });
});

describe('cost entries', () => {
  const card = (source_id: string, amount: number, rate: number | null): CardEntry => ({
    account: {
      source_id,
      limit: null,
      terms: [],
      statements: [{ id: `${source_id}-s`, period_start: null, period_end: '2026-05-10', statement_amount: amount, minimum_amount: null, due_date: '2026-05-20', entered_by: 'user' }],
    },
    rates: rate === null ? [] : [{ rate_monthly_bp: rate, valid_from: null }],
  });

  it('orders equal rates by cost, then by ref', () => {
    const portfolio: Portfolio = { cards: [card('b', 100_000, 400), card('c', 300_000, 400), card('a', 100_000, 400)] };
    expect(costRanking(portfolio, app).ranking.map((entry) => entry.ref)).toEqual(['c', 'a', 'b']);
  });

  it('moves the entries a change touched to where a sort of all of them puts them', () => {
    const rated = (p: Portfolio, at: number, rate: number | null, source_id?: string, amount = 100_000 * (at + 1)): Portfolio => ({
      ...p,
      cards: p.cards!.map((entry, k) => (k === at ? card(source_id ?? entry.account.source_id, amount, rate) : entry)),
    });
    const first: Portfolio = { cards: ['a', 'b', 'c', 'd', 'e'].map((id, k) => card(id, 100_000 * (k + 1), 300 + 10 * k)) };
    const steps: [string, (p: Portfolio) => Portfolio][] = [
      ['the last to the first place', (p) => rated(p, 0, 900)],
      ['the first to the last place', (p) => rated(p, 0, 100)],
      ['out of the ranking', (p) => rated(p, 2, null)],
      ['back in, tied with nothing', (p) => rated(p, 2, 320)],
      ['two entries at once', (p) => rated(rated(p, 1, 500), 3, 200)],
      // The same ref and kind at the same rate and cost: only list order tells them apart.
      ['tied with another', (p) => rated(p, 4, 500, 'b', 200_000)],
      ['out of the tie', (p) => rated(p, 4, 340, 'e')],
    ];
    const portfolios = steps.reduce<Portfolio[]>((list, [, change]) => [...list, change(list.at(-1)!)], [first]);
    // Each step's ranking starts from the last one's; the ones from nothing come after.
    const stepped = portfolios.map((p) => costRanking(p, app));
    portfolios.forEach((p, k) => expect(stepped[k], steps[k - 1]?.[0] ?? 'first').toStrictEqual(costRanking(structuredClone(p), app)));
  });

  it.each<[string, Portfolio, object]>([
    ['a card without a rate', { cards: [card('k', 100_000, null)] }, { reason: 'rate_missing', status: 'unknown', cost: null, effective_rate: null }],
    [
      'a paid-off card',
      { cards: [card('k', 100_000, 400)], payments: [paid({ kind: 'card', source_id: 'k', period: '2026-05' }, 100_000)] },
      { reason: 'no_balance', status: 'estimated', cost: 0, effective_rate_bp: 520 },
    ],
  ])('excludes %s', (_, portfolio, entry) => {
    expect(costItems(portfolio, app)).toMatchObject([{ ...entry, in_ranking: false }]);
  });

  const dollars = (interest_rate_bp: number): PersonalDebtEntry => ({
    debt: { id: 'usd', unit: 'USD', principal: 100_000, open_ended: true, interest_rate_bp },
    payments: [],
  });

  it('values a foreign debt at the rate of the day, never at a later one', () => {
    const later = { unit: 'USD' as const, rate_try: 4_000, as_of: '2026-05-25', source: 'user' as const };
    expect(costItems({ personal_debts: [dollars(150)], fx_rates: [later] }, app)).toMatchObject([
      { ref: 'usd', cost: null, status: 'unknown', reason: 'fx_rate_missing', effective_rate_bp: 150, in_ranking: false },
    ]);
    const before = { ...later, as_of: '2026-05-01' };
    // 1,000 dollars × 40.00 lira × 1.5 %.
    expect(costItems({ personal_debts: [dollars(150)], fx_rates: [before] }, app)).toMatchObject([{ cost: 60_000, in_ranking: true }]);
  });

  it('refuses a debt rate that is not whole basis points', () => {
    expect(() => costItems({ personal_debts: [dollars(1.5)] }, app)).toThrow(
      new RangeError('faiz oranı negatif olmayan tam sayı (baz puan) olmalı'),
    );
  });

  it('costs a loan at the rate of its next installment on the remaining principal', () => {
    const loan = {
      id: 'L',
      principal: 1_000_000,
      installment_amount: null,
      count: 10,
      first_date: '2026-01-15',
      drawn_on: '2026-01-01',
      rates: [
        { rate_monthly_bp: 100, valid_from: '2026-01-01', installment_amount: null },
        { rate_monthly_bp: 300, valid_from: '2026-03-01', installment_amount: null },
      ],
      balance_snapshots: [{ as_of: '2026-05-16', amount: 600_000, entered_by: 'bank' as const }],
      early_close_fee_bp: null,
    };
    const payments = [1, 2, 3, 4, 5].map((number) => paid({ kind: 'installment', obligation_id: 'L', number }, null));
    // Five paid; the bank says 600,000 remain; 300 bp × 1.30 from installment 3 on.
    expect(costItems({ loans: [loan], payments }, app)).toMatchObject([
      { ref: 'L', kind: 'loan', cost: 23_400, effective_rate_bp: 390, status: 'estimated', tax_unverified: false, in_ranking: true },
    ]);
  });
});
