import { describe, expect, it } from 'vitest';
import type { Loan, Portfolio } from '../../engine';
import { card, ctx, obligation, paid, stateOf } from '../../test-support/view-fixtures';
import { currentDebtOfPortfolio } from '../../views/figures';
import { analysisScreenModel, changeText, debtAtDate, debtTrend, ownerLimitSummaries } from './analysis-model';
import { activeOf } from '../../test-support/shown-states';
import { app, benchState } from '../../test-support/bench-portfolio';
import { overviewModel } from '../../views/overview';

// Today is Wednesday 17 June 2026; the trend runs from January to December.

function loan(id: string, installment: number, count: number, first_date: string): Loan {
  return {
    id,
    principal: installment * count,
    installment_amount: installment,
    count,
    first_date,
    frequency: 'monthly',
    drawn_on: null,
    rates: [{ rate_monthly_bp: 0, valid_from: first_date, installment_amount: null }],
    balance_snapshots: [],
    early_close_fee_bp: null,
  };
}

/**
 * A card whose statements grew from March to June, with 150.000 kuruş paid on
 * June's; an account whose balance was higher in spring; a loan of four
 * installments from May; a cheque in September; a lira debt paid down in
 * April; a dollar debt without a rate; and a bill, which is no debt.
 */
const portfolio: Portfolio = {
  cards: [card('K', 5, { '2026-03-05': 100_000, '2026-05-05': 300_000, '2026-06-05': 500_000 })],
  overdrafts: [
    {
      account: {
        source_id: 'O',
        tax_profile: 'individual',
        balance: 200_000,
        terms: [{ charge_frequency: 'monthly', charge_day: 31, anchor_month: null, valid_from: '2026-01-01' }],
        rates: [],
        balance_snapshots: [
          { as_of: '2026-03-15', amount: 600_000, entered_by: 'user' },
          { as_of: '2026-06-01', amount: 200_000, entered_by: 'user' },
        ],
      },
    },
  ],
  loans: [loan('L', 100_000, 4, '2026-05-20')],
  obligations: [
    obligation('C', { kind: 'cheque', source_id: 'bank', amount: 250_000, first_date: '2026-09-10', count: 1 }),
    obligation('F', { kind: 'recurring', source_id: 'bank', amount: 50_000, first_date: '2026-01-10' }),
  ],
  personal_debts: [
    {
      debt: { id: 'P', unit: 'TRY', principal: 300_000, open_ended: true },
      payments: [{ paid_on: '2026-04-10', amount: 100_000 }],
    },
    { debt: { id: 'D', unit: 'USD', principal: 10_000, open_ended: true }, payments: [] },
  ],
  payments: [paid({ kind: 'card', source_id: 'K', period: '2026-06' }, 150_000, '2026-06-10')],
};

describe('debtTrend', () => {
  const trend = debtTrend(portfolio, ctx);

  it('reads past months from their statements and balances, and lowers later months only by scheduled payments', () => {
    // card + account + loan installments after the date + cheque + lira debt.
    // May's installment (the 20th) was never paid: owed today and ahead;
    // the months before take a loan's installments as paid on their dates.
    expect(trend.noktalar.map((point) => [point.ay, point.tutar, point.gelecek])).toEqual([
      ['2026-01', 0 + 200_000 + 400_000 + 250_000 + 300_000, false],
      ['2026-02', 0 + 200_000 + 400_000 + 250_000 + 300_000, false],
      ['2026-03', 100_000 + 600_000 + 400_000 + 250_000 + 300_000, false],
      ['2026-04', 100_000 + 600_000 + 400_000 + 250_000 + 200_000, false],
      ['2026-05', 300_000 + 600_000 + 300_000 + 250_000 + 200_000, false],
      // Today: June's statement less what was paid on it; the loan's June
      // installment (Saturday 20th, moved to the 22nd) is still ahead.
      ['2026-06', 350_000 + 200_000 + 400_000 + 250_000 + 200_000, false],
      // Ahead, the installments falling due are taken as paid; May's stays owed.
      ['2026-07', 350_000 + 200_000 + 200_000 + 250_000 + 200_000, true],
      ['2026-08', 350_000 + 200_000 + 100_000 + 250_000 + 200_000, true],
      ['2026-09', 350_000 + 200_000 + 100_000 + 0 + 200_000, true],
      ['2026-10', 850_000, true],
      ['2026-11', 850_000, true],
      ['2026-12', 850_000, true],
    ]);
    expect(trend.son3).toBeCloseTo(1_400_000 / 1_650_000 - 1, 12);
    expect(trend.sonraki6).toBeCloseTo(850_000 / 1_400_000 - 1, 12);
  });

  it('agrees with the debt at each reference date', () => {
    const cards = 350_000;
    expect(debtAtDate(portfolio, ctx, '2026-05-31', cards)).toBe(trend.noktalar[4]!.tutar);
    expect(debtAtDate(portfolio, ctx, ctx.today, cards)).toBe(trend.noktalar[5]!.tutar);
    // The card's debt is taken as given from today on.
    expect(debtAtDate(portfolio, ctx, '2026-12-31', 0)).toBe(850_000 - 350_000);
  });

  it('counts a foreign debt at its rate, and nothing without one', () => {
    const withRate: Portfolio = { ...portfolio, fx_rates: [{ unit: 'USD', rate_try: 4_000, as_of: '2026-06-01', source: 'user' }] };
    // 100 dollars at 40 lira.
    expect(debtAtDate(withRate, ctx, ctx.today, 350_000) - debtAtDate(portfolio, ctx, ctx.today, 350_000)).toBe(400_000);
    const onlyDollars: Portfolio = { personal_debts: portfolio.personal_debts!.slice(1) };
    expect(debtTrend(onlyDollars, ctx).noktalar.every((point) => point.tutar === 0)).toBe(true);
  });

  it.each<[string, Portfolio['personal_debts'], number[]]>([
    // 100 dollars at 40 lira, paid in full on 10 May: owed before then, at today's rate.
    ['a dollar debt paid in full stays in the months before it was paid', [
      { debt: { id: 'D', unit: 'USD', principal: 10_000, open_ended: true }, payments: [{ paid_on: '2026-05-10', amount: 10_000 }] },
    ], [400_000, 400_000, 400_000, 400_000, 0, 0]],
    // 1.000 lira paid with 1.500 on 10 April: what was paid over it was never owed.
    ['a lira debt paid over counts only what was owed', [
      { debt: { id: 'T', unit: 'TRY', principal: 100_000, open_ended: true }, payments: [{ paid_on: '2026-04-10', amount: 150_000 }] },
    ], [100_000, 100_000, 100_000, 0, 0, 0]],
  ])('%s', (_, personal_debts, points) => {
    const paidOff: Portfolio = { personal_debts, fx_rates: [{ unit: 'USD', rate_try: 4_000, as_of: '2026-06-15', source: 'user' }] };
    expect(debtTrend(paidOff, ctx).noktalar.slice(0, 6).map((point) => point.tutar)).toEqual(points);
  });

  it('lowers a debt in installments as they fall due, an installment overdue today still owed', () => {
    // 300 dollars at 40 lira in three installments from 10 June; June's is
    // unpaid, and 50 dollars of July's are paid already.
    const dollars: Portfolio = {
      personal_debts: [
        {
          debt: { id: 'D', unit: 'USD', principal: 30_000, open_ended: false, installment_amount: 10_000, count: 3, first_date: '2026-06-10' },
          payments: [{ paid_on: '2026-06-15', amount: 5_000, item_number: 2 }],
        },
      ],
      fx_rates: [{ unit: 'USD', rate_try: 4_000, as_of: '2026-06-15', source: 'user' }],
    };
    const dollar = 4_000;
    expect(debtTrend(dollars, ctx).noktalar.slice(4).map((point) => [point.ay, point.tutar])).toEqual([
      // Before today the payment of 15 June was not made yet.
      ['2026-05', 300 * dollar],
      ['2026-06', 250 * dollar],
      // July's 50 still to pay fall due; August's 100; June's 100 stay owed.
      ['2026-07', 200 * dollar],
      ['2026-08', 100 * dollar],
      ['2026-09', 100 * dollar],
      ['2026-10', 100 * dollar],
      ['2026-11', 100 * dollar],
      ['2026-12', 100 * dollar],
    ]);
  });

  it('counts a cheque paid ahead as owed until the day it was paid, and at no point after', () => {
    // September's cheque paid on 2 June, half of it on 10 April.
    const ahead = (...paidOn: [string, number][]): Portfolio => ({
      obligations: [portfolio.obligations![0]!],
      payments: paidOn.map(([day, amount]) => paid({ kind: 'installment', obligation_id: 'C', number: 1 }, amount, day)),
    });
    const points = (p: Portfolio) => debtTrend(p, ctx).noktalar.map((point) => point.tutar);
    expect(points(ahead(['2026-06-02', 250_000]))).toEqual([250_000, 250_000, 250_000, 250_000, 250_000, 0, 0, 0, 0, 0, 0, 0]);
    expect(points(ahead(['2026-04-10', 125_000]))).toEqual([250_000, 250_000, 250_000, 125_000, 125_000, 125_000, 125_000, 125_000, 0, 0, 0, 0]);
  });

  it('has no change to tell when the debt three months ago or today is zero', () => {
    // A card cut for the first time in May: nothing owed at the end of March.
    const late = debtTrend({ cards: [card('K', 5, { '2026-05-05': 300_000 })] }, ctx);
    expect(late.noktalar[2]!.tutar).toBe(0);
    expect(late.son3).toBeNull();
    expect(debtTrend({}, ctx)).toMatchObject({ son3: null, sonraki6: null });
  });
});

describe('changeText', () => {
  it.each([
    [null, null],
    [0, 'değişmedi'],
    [-0.004, 'değişmedi'],
    [-0.2, '%20 azaldı'],
    [0.25, '%25 arttı'],
    [1.5, '%150 arttı'],
  ])('%s → %s', (relative, text) => {
    expect(changeText(relative)).toBe(text);
  });

  it.each([
    [0, 'değişmeyecek'],
    [-0.49, '%49 azalacak'],
    [0.25, '%25 artacak'],
  ])('a change the plan foresees, %s → %s', (relative, text) => {
    expect(changeText(relative, 'ahead')).toBe(text);
  });
});

describe('ownerLimitSummaries', () => {
  const noLimit = { limit: null };
  const state = stateOf({
    owners: [
      { id: 'ev', name: 'Ev', color: '#19b5a8' },
      { id: 'is', name: 'İş', color: null },
      { id: 'bos', name: 'Kartsız', color: '#4c7dff' },
      { id: 'eski', name: 'Eski', color: '#e0457f', archived: true },
    ],
    cards: [
      { ...card('E1', 5, {}, noLimit), owner_id: 'ev' },
      { ...card('E2', 5, {}, noLimit), owner_id: 'ev' },
      { ...card('I1', 5, { '2026-06-05': 4_500_000 }), owner_id: 'is' },
      // A card whose debt is unknown: its limit is known, what it allows is not.
      { ...card('I3', 5, {}, { limit: 8_000_000 }), owner_id: 'is' },
      // A supplementary card counts with its main card only.
      { ...card('I2', 5, {}, { parent_card_id: 'I1' }) },
    ],
  });

  it('gives each visible profile with main cards its limits, in the profiles’ order', () => {
    expect(ownerLimitSummaries(activeOf(state, ctx), ctx)).toEqual([
      { sahip: 'ev', ad: 'Ev', renk: '#19b5a8', kartSayisi: 2, used: null, available: null, limit: '₺0', limitEksik: 2, unknownDebt: 0 },
      {
        sahip: 'is',
        ad: 'İş',
        renk: '#8c97b0',
        kartSayisi: 2,
        used: 0.9,
        available: '₺5.000 (yaklaşık)',
        limit: '₺130.000',
        limitEksik: 0,
        unknownDebt: 1,
      },
    ]);
  });

  it('gives a profile holding every card the fill and the limit left that the overview shows', () => {
    // The benchmark portfolio: cards with statements, snapshots and payments on both.
    const shown = activeOf(benchState(2), app);
    const [owner] = ownerLimitSummaries(shown, app);
    const { cardLimits } = overviewModel(shown, app);
    expect([owner!.used, owner!.available]).toEqual([cardLimits!.used, cardLimits!.available]);
  });

  it('leaves out archived cards', () => {
    const archived = {
      ...state,
      labels: new Map([
        ['I1', { name: 'İş kartı', archived: true }],
        ['I3', { name: 'Yeni kart', archived: true }],
      ]),
    };
    expect(ownerLimitSummaries(activeOf(archived, ctx), ctx).map((owner) => owner.sahip)).toEqual(['ev']);
  });
});

describe('analysisScreenModel', () => {
  it('leaves archived items out of the trend, and supplementary cards out of the card rows', () => {
    const state = stateOf(
      { ...portfolio, cards: [...portfolio.cards!, card('S', 5, {}, { parent_card_id: 'K' })] },
      { L: { name: 'Kredi', archived: true } },
    );
    const model = analysisScreenModel(activeOf(state, ctx), ctx);
    expect(model.gidisat.noktalar[0]!.tutar).toBe(0 + 200_000 + 0 + 250_000 + 300_000);
    expect(model.kartlar.map((row) => row.ref)).toEqual(['K']);
    expect(model.bos).toBe(false);
  });

  it('has nothing to analyse in an empty portfolio', () => {
    expect(analysisScreenModel(activeOf(stateOf({}), ctx), ctx).bos).toBe(true);
  });
});

describe('the trend and the total debt of the other screens', () => {
  // A loan of 10.000 at 2 % a month in twelve installments from 10 March,
  // three of them paid: owed is what is left of the principal, not the
  // installments still to come with their interest.
  const mortgage: Loan = {
    ...loan('M', 0, 12, '2026-03-10'),
    principal: 1_000_000,
    installment_amount: null,
    drawn_on: '2026-02-10',
    rates: [{ rate_monthly_bp: 200, valid_from: '2026-02-10', installment_amount: null }],
  };
  const paidThree = [1, 2, 3].map((number) => paid({ kind: 'installment', obligation_id: 'M', number }, 200_000, '2026-05-10'));

  it.each([
    ['a loan with its principal and rate', { loans: [mortgage], payments: paidThree }],
    ['the same with nothing paid', { loans: [mortgage] }],
    ['a loan with a card and an account', { ...portfolio, loans: [mortgage], personal_debts: [], payments: paidThree }],
  ] as [string, Portfolio][])('%s: today\'s point is the total debt', (_case, p) => {
    const total = currentDebtOfPortfolio(p, ctx).total;
    expect(total.status).not.toBe('INCOMPLETE');
    expect(debtTrend(p, ctx)).toMatchObject({ toplamBorc: null });
    expect(debtTrend(p, ctx).noktalar[5]!.tutar).toBe(total.total);
  });

  it('names the total debt beside the trend when the total leaves an amount out', () => {
    // The first portfolio: a dollar debt without a rate leaves the total incomplete.
    expect(debtTrend(portfolio, ctx).toplamBorc).toBe('₺14.000');
  });

  it.each([
    // Right after setup: today's card debt entered, nothing from before.
    [
      'a card known only by today\'s debt, beside a cheque',
      {
        cards: [card('K', 5, {}, { balance_snapshots: [{ as_of: ctx.today, amount: 300_000, entered_by: 'user' }] })],
        obligations: [obligation('C', { kind: 'cheque', source_id: 'bank', amount: 250_000, first_date: '2026-09-10', count: 1 })],
      },
      null,
    ],
    ['a card whose statements reach back', { cards: [card('K', 5, { '2026-03-05': 100_000, '2026-06-05': 300_000 })] }, 2],
  ] as [string, Portfolio, number | null][])('%s', (_case, p, expected) => {
    const son3 = debtTrend(p, ctx).son3;
    expect(son3 === null ? null : Number(son3.toFixed(4))).toBe(expected);
  });
});
