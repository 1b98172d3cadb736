import { describe, expect, it } from 'vitest';
import { MoneyError } from './errors';
import { Pass } from './figures-pass';
import { cardLimitUsage, cardsLimitSummary, latestCardSnapshot, limitUsageIn, type LimitUsage } from './limits';
import type { BalanceSnapshot, CardAccount, Portfolio } from './portfolio';
import { cardPeriodItemId } from './card-statements';
import type { Payment } from './payments';
import { card, context, payment, reversal, statement, terms } from './test-cards';

const ctx = context('2025-06-10');
const snap = (as_of: string, amount: number, entered_by: BalanceSnapshot['entered_by'] = 'user'): BalanceSnapshot => ({
  as_of,
  amount,
  entered_by,
});
const may = statement('may', '2025-05-15', 10_000);

describe('snapshot that counts', () => {
  it('takes the latest reading not older than the latest statement, the first of equal dates', () => {
    const k = card({
      statements: [may],
      balance_snapshots: [snap('2025-05-14', 1), snap('2025-05-15', 2), snap('2025-06-01', 3, 'bank'), snap('2025-06-01', 4)],
    });
    expect(latestCardSnapshot(k)).toEqual(snap('2025-06-01', 3, 'bank'));
    expect(latestCardSnapshot({ ...k, balance_snapshots: [snap('2025-05-14', 1), snap('2025-05-15', 2)] })?.amount).toBe(2);
    expect(latestCardSnapshot({ ...k, balance_snapshots: [snap('2025-05-14', 1)] })).toBeUndefined();
    expect(latestCardSnapshot(card({ balance_snapshots: [snap('2020-01-01', 5)] }))?.amount).toBe(5);
  });

  it.each<[BalanceSnapshot, Error]>([
    [snap('2025-06-31', 1), new RangeError('geçersiz tarih: 2025-06-31')],
    [snap('2025-06-01', -1), new MoneyError('negative_amount', 'balance_snapshots.amount negatif olamaz')],
  ])('refuses %j', (bad, error) => {
    expect(() => latestCardSnapshot(card({ balance_snapshots: [snap('2025-06-02', 1), bad] }))).toThrow(error);
  });
});

describe('limit usage', () => {
  const withSnapshot = card({ limit: 100_000, terms: [terms(15)], statements: [may], balance_snapshots: [snap('2025-06-01', 30_000)] });
  const usage = (figures: Partial<LimitUsage>): LimitUsage => ({
    source_id: 'k1',
    limit: 100_000,
    debt: 25_000,
    available: 75_000,
    over_limit: 0,
    used_bp: 2500,
    status: 'exact',
    basis: 'current_debt',
    as_of: '2025-06-01',
    ...figures,
  });

  it('takes the snapshot less the standing payments made after it', () => {
    const reversed = payment('2025-06', 2_000, '2025-06-03');
    const payments = [
      payment('2025-06', 5_000, '2025-06-05'),
      payment('2025-06', 1_000, '2025-06-01'), // on the snapshot day: already in it
      reversed,
      reversal(reversed, '2025-06-04'),
      payment('2025-06', 0, '2025-06-06'), // a stored amount no payment can have
      payment(cardPeriodItemId('other', '2025-06'), 9_000, '2025-06-06'),
      payment('2025-04', 9_000, '2025-06-06'), // a month too far back to be this card's target
    ];
    expect(cardLimitUsage(withSnapshot, ctx, payments)).toEqual(usage({}));
  });

  it('counts payments to statement targets and to the months around today', () => {
    const undated = statement('u', null, 1, { entered_by: 'import' });
    const k = { ...withSnapshot, statements: [may, undated] };
    const payments = ['2025-05', '2025-07', '2025-08', 'u'].map((target) => payment(target, 1_000, '2025-06-02'));
    expect(cardLimitUsage(k, ctx, payments).debt).toBe(26_000);
    expect(cardLimitUsage(k, ctx, [payment('2025-09', 1_000, '2025-06-02')]).debt).toBe(30_000);
  });

  it('reads a payment that arrived as two differing copies by the copy every device keeps, wherever it is aimed', () => {
    // Of differing copies the one with the smaller canonical text stays: here the one of 1.000.
    const small = payment('2025-06', 1_000, '2025-06-05');
    const large = { ...small, amount: 4_000 };
    const elsewhere = (copy: typeof small) => ({ ...copy, target_id: cardPeriodItemId('other', '2025-06') });
    for (const [copies, debt] of [
      [[small, elsewhere(large)], 29_000],
      [[elsewhere(large), small], 29_000],
      [[elsewhere(small), large], 30_000],
      [[large, elsewhere(small)], 30_000],
    ] as const) {
      expect(cardLimitUsage(withSnapshot, ctx, copies).debt).toBe(debt);
    }
  });

  it('reads a payment list again once it grew in place', () => {
    const payments = [payment('2025-06', 1_000, '2025-06-05')];
    expect(cardLimitUsage(withSnapshot, ctx, payments).debt).toBe(29_000);
    payments.push(payment('2025-07', 2_000, '2025-06-06'));
    expect(cardLimitUsage(withSnapshot, ctx, payments).debt).toBe(27_000);
  });

  it('falls back to the statement debt after a settlement without an amount', () => {
    const payments = [payment('2025-06', null, '2025-06-05')];
    expect(cardLimitUsage(withSnapshot, ctx, payments)).toEqual(
      usage({ debt: 10_000, available: 90_000, used_bp: 1000, status: 'estimated', basis: 'statement', as_of: null }),
    );
  });

  it('never counts a statement-based debt as exact', () => {
    const fromStatement = card({ limit: 100_000, terms: [terms(15)], statements: [may] });
    expect(cardLimitUsage(fromStatement, ctx, [])).toMatchObject({ debt: 10_000, status: 'estimated', basis: 'statement' });
    expect(cardLimitUsage(fromStatement, context('2025-06-15'), [])).toMatchObject({ status: 'unverified', basis: 'statement' });
    expect(cardLimitUsage(card({ limit: 100_000 }), ctx, [])).toEqual(
      usage({ debt: null, available: null, used_bp: null, status: 'unknown', basis: 'none', as_of: null }),
    );
  });

  it.each<[number | null, number, Partial<LimitUsage>]>([
    [null, 300, { limit: null, debt: 300, available: null, over_limit: 0, used_bp: null, status: 'unknown' }],
    [0, 100, { limit: 0, debt: 100, available: 0, over_limit: 100, used_bp: null }],
    [10_000, 12_000, { available: 0, over_limit: 2_000, used_bp: 12000 }],
    [3, 1, { available: 2, used_bp: 3333 }],
    [3, 2, { available: 1, used_bp: 6667 }],
  ])('limit %s with debt %i', (limit, debt, expected) => {
    const k = card({ limit, balance_snapshots: [snap('2025-06-01', debt)] });
    expect(cardLimitUsage(k, ctx, [])).toMatchObject(expected);
  });

  it('refuses a negative limit', () => {
    expect(() => cardLimitUsage(card({ limit: -1 }), ctx, [])).toThrow(new MoneyError('negative_amount', 'limit negatif olamaz'));
  });

  it("reports a supplementary card with its main card's usage", () => {
    const supplementary = card({ source_id: 'ek', limit: null, parent_card_id: 'k1' });
    const cards: CardAccount[] = [supplementary, withSnapshot];
    expect(cardLimitUsage(supplementary, ctx, [], cards)).toEqual(
      usage({ source_id: 'ek', debt: 30_000, available: 70_000, used_bp: 3000, basis: 'supplementary' }),
    );
    expect(cardLimitUsage(supplementary, ctx, [])).toEqual({
      source_id: 'ek',
      limit: null,
      debt: null,
      available: null,
      over_limit: 0,
      used_bp: null,
      status: 'unknown',
      basis: 'supplementary',
      as_of: null,
    });
  });
});

describe("a card's usage from its figures", () => {
  // The figures take the statement debt they keep for the card, worked out
  // over the payments aimed at its statements only.
  const june = statement('june', '2025-06-05', 8_000);
  const installment = { obligation_id: 'tk', installment_amount: 2_000, count: 6, first_date: '2025-04-20', billed_count: null };
  const overpaid = [payment('2025-05', 12_000, '2025-05-20'), payment('2025-06', 3_000, '2025-06-06')];
  const around = [payment('2025-07', 4_000, '2025-06-08'), payment('2025-08', null, '2025-06-09')];
  it.each<[string, CardAccount, readonly Payment[]]>([
    ['statements, an overpayment and installments to come', card({ limit: 100_000, terms: [terms(5)], statements: [may, june], installments: [installment] }), [...overpaid, ...around]],
    ['a settlement without an amount after a snapshot', { ...withSnapshotCard(), installments: [installment] }, [payment('2025-06', null, '2025-06-05'), ...around]],
    ['a snapshot', withSnapshotCard(), around.slice(0, 1)],
    ['no statement', card({ limit: 100_000, terms: [terms(5)] }), around],
  ])('is the usage over every payment: %s', (_, account, payments) => {
    const portfolio: Portfolio = { cards: [{ account }], payments: [...payments] };
    const pass = new Pass(portfolio, { today: ctx.today, rules: ctx.rules });
    expect(limitUsageIn(pass, portfolio.cards![0]!)).toEqual(cardLimitUsage(account, ctx, payments));
  });
});

function withSnapshotCard(): CardAccount {
  return card({ limit: 100_000, terms: [terms(15)], statements: [may], balance_snapshots: [snap('2025-06-01', 30_000)] });
}

describe('limit summary', () => {
  const exactCard = card({ source_id: 'a', limit: 100_000, balance_snapshots: [snap('2025-06-01', 20_000)] });
  const estimatedCard = card({ source_id: 'b', limit: 50_000, terms: [terms(15)], statements: [statement('s', '2025-05-15', 10_000)] });
  const noLimit = card({ source_id: 'c', limit: null, balance_snapshots: [snap('2025-06-01', 1)] });
  const unknownDebt = card({ source_id: 'd', limit: 10_000 });
  const supplementary = card({ source_id: 'e', limit: 7_000, parent_card_id: 'a' });

  it('sums the cards with a limit and a known debt', () => {
    const summary = cardsLimitSummary([exactCard, estimatedCard, noLimit, unknownDebt, supplementary], ctx, []);
    expect({ ...summary, cards: summary.cards.map((u) => u.source_id) }).toEqual({
      total_limit: 150_000,
      total_debt: 30_000,
      total_available: 120_000,
      total_over_limit: 0,
      used_bp: 2000,
      status: 'INCOMPLETE',
      missing_limit_count: 1,
      unknown_debt_count: 1,
      unknown_debt_limit: 10_000,
      card_count: 2,
      cards: ['a', 'b', 'c', 'd'],
    });
  });

  it.each<[string, CardAccount[], string, number | null]>([
    ['exact cards only', [exactCard], 'EXACT', 2000],
    ['an estimated card', [exactCard, estimatedCard], 'ESTIMATED', 2000],
    ['no limits at all', [noLimit], 'EXACT', null],
    ['an unknown debt among estimated ones', [unknownDebt, estimatedCard], 'INCOMPLETE', 2000],
  ])('%s', (_, cards, status, usedBp) => {
    expect(cardsLimitSummary(cards, ctx, [])).toMatchObject({ status, used_bp: usedBp });
  });
});
