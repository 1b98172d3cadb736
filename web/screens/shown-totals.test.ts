// Every total a screen shows is the sum of what it shows next to it, or says
// what else it holds: a reader adding up the rows and parts on the screen
// comes to the total. Checked over the models the screens draw, on a state
// whose card holds installments no statement has billed yet (the card's rows
// show period debts only), with debts in euros and grams, a plan charged to
// the card, bills of every frequency and a card whose debt is unknown. Then,
// on a new user's portfolio with things paid ahead and things left unpaid:
// what is paid ahead weighs on no month of any chart, and what is overdue is
// in a total that says what must be paid, or named beside it.

import { describe, expect, it } from 'vitest';
import { monthOf, monthTotals, type Loan, type Portfolio } from '../engine';
import type { ActiveState } from '../state/shown-state';
import { activeOf } from '../test-support/shown-states';
import { card, ctx, obligation, overdraft, paid, stateOf } from '../test-support/view-fixtures';
import { benchState, app as benchApp } from '../test-support/bench-portfolio';
import { periodSummary, upcomingDays, type Period } from '../views/agenda';
import { wholePercents } from '../views/analysis';
import { calendarMonth } from '../views/calendar';
import { monthRowsOf, type DayRow } from '../views/day-rows';
import { projectionOfPortfolio } from '../views/figures/month-selectors';
import { remainingTotal } from '../state/variable-amounts';
import { overviewModel, type OverviewModel } from '../views/overview';
import { analysisScreenModel } from './analysis/analysis-model';
import { todayChart, todayModel } from './today/today-model';

const loan: Loan = {
  id: 'L',
  principal: 1_200_000,
  installment_amount: 110_000,
  count: 12,
  first_date: '2026-03-10',
  drawn_on: '2026-02-10',
  rates: [{ rate_monthly_bp: 250, valid_from: '2026-02-10', installment_amount: null }],
  balance_snapshots: [],
  early_close_fee_bp: null,
};

// Today is 17 June 2026. K was cut on 10 June for ₺10.000, due on the 20th;
// the phone plan T on K has billed 2 of its 8 installments of ₺2.000.
const state = stateOf(
  {
    cards: [card('K', 10, { '2026-06-10': 1_000_000 }), card('Z', 25)],
    overdrafts: [overdraft('O', 500_000)],
    loans: [loan],
    obligations: [
      obligation('T', { kind: 'installment', source_id: 'K', amount: 200_000, count: 8, first_date: '2026-05-10' }),
      obligation('P', { kind: 'installment', source_id: 'bank', amount: 100_000, count: 10, first_date: '2026-03-01' }),
      obligation('C', { kind: 'cheque', amount: 750_000, first_date: '2026-07-01', count: 1 }),
      obligation('R', { kind: 'recurring', source_id: 'bank', amount: 80_000, first_date: '2026-01-20' }),
      obligation('Y', { kind: 'recurring', source_id: 'bank', amount: 600_000, first_date: '2026-09-01', frequency: 'yearly' }),
      obligation('N', { kind: 'recurring', source_id: 'K', amount: 30_000, first_date: '2026-01-12' }),
    ],
    personal_debts: [
      { debt: { id: 'E', unit: 'EUR', principal: 100_000, open_ended: true }, payments: [] },
      { debt: { id: 'G', unit: 'XAU_G', principal: 37_250, open_ended: true }, payments: [] },
    ],
    fx_rates: [
      { unit: 'EUR', rate_try: 4_500, as_of: '2026-06-16', source: 'user' },
      { unit: 'XAU_G', rate_try: 310_000, as_of: '2026-06-16', source: 'user' },
    ],
  },
  { K: { name: 'Ana kart' }, Z: { name: 'Yeni kart' }, T: { name: 'Telefon' }, R: { name: 'Doğalgaz' } },
);

/** Whole lira of a shown amount ("₺12.345", "≈ ₺1.234 (yaklaşık)"); null for a missing one. */
function lira(text: string): number | null {
  const digits = /₺([\d.]+)/.exec(text);
  return digits ? Number(digits[1]!.replace(/\./g, '')) : null;
}

/** The missing amounts a total names ("₺1.200 · 2 tutar eksik", "Tutar eksik"). */
function missingIn(text: string): number {
  return Number(/(\d+) tutar eksik/.exec(text)?.[1] ?? 0);
}

/** A sum of whole-lira texts is off from their total's text by half a lira per summand at most. */
function addsUp(total: number, parts: readonly number[], what: string): void {
  const sum = parts.reduce((a, b) => a + b, 0);
  expect(Math.abs(total - sum), `${what}: ${total} against ${parts.join(' + ')}`).toBeLessThanOrEqual((parts.length + 1) / 2);
}

const DEBT_GROUPS = ['hesap', 'kredi', 'taksit', 'cek', 'kisi'];

function checkPayments(m: OverviewModel): void {
  // The hero's whole debt: the cards' debt in the cards' head, then each debt group's total.
  const groupTotals = m.groups.filter((group) => DEBT_GROUPS.includes(group.id)).map((group) => lira(group.total ?? '') ?? 0);
  addsUp(m.total.total / 100, [lira(m.cardsSummary?.total ?? '') ?? 0, ...groupTotals], 'Toplam borç');
  expect(m.total.unknown_count, 'the amounts the hero names as missing').toBe(
    missingIn(m.cardsSummary?.total ?? '') + m.groups.filter((group) => DEBT_GROUPS.includes(group.id)).reduce((n, group) => n + missingIn(group.total ?? ''), 0),
  );

  // The cards' head: the period debts of the cards' rows and the installments it names.
  const periods = m.cards.filter((row) => row.amountTitle === 'Dönem borcu' && !row.supplementary).map((row) => lira(row.amount) ?? 0);
  addsUp(lira(m.cardsSummary?.total ?? '') ?? 0, [...periods, lira(m.cardsSummary?.unbilled ?? '') ?? 0], 'Kartlar');

  for (const group of m.groups) {
    // A muted row is counted elsewhere (on its card) or not known; a bill's
    // total counts the monthly bills, each row naming its frequency.
    const counted = group.rows.filter((row) => !row.muted && (group.id !== 'duzenli' || row.sub.includes('Aylık')));
    const known = counted.map((row) => lira(row.amount)).filter((amount) => amount !== null);
    addsUp(lira(group.total ?? '') ?? 0, known, group.title);
    expect(missingIn(group.total ?? ''), `${group.title}: missing amounts`).toBe(group.rows.filter((row) => lira(row.amount) === null).length);
  }
}

describe('the totals the screens show', () => {
  const aktif = activeOf(state, ctx);

  it('Ödemeler: the whole debt is the cards’ head and the groups’ totals, each of them its rows', () => {
    const m = overviewModel(aktif, ctx);
    expect([m.cardsSummary?.total, m.cardsSummary?.unbilled]).toEqual(['₺22.000 · 1 tutar eksik', '₺12.000']);
    checkPayments(m);
  });

  it('Ödemeler over a large portfolio', () => {
    checkPayments(overviewModel(activeOf(benchState(1), benchApp), benchApp));
  });

  it.each<Period>(['bugun', 'hafta', 'ay'])('Bugün, period %s: the total is its groups', (period) => {
    const summary = periodSummary(aktif, ctx, period);
    expect(summary.total.total).toBe(summary.groups.reduce((sum, group) => sum + group.total.total, 0));
    expect(summary.count).toBe(summary.groups.reduce((sum, group) => sum + group.count, 0));
  });

  it('Analiz: the distribution adds up to the known debt, its percents to 100, its cards to the cards’ head', () => {
    const m = analysisScreenModel(aktif, ctx);
    const overview = overviewModel(aktif, ctx);
    const parts = m.analiz.distribution.map((share) => lira(share.amount) ?? 0);
    addsUp(overview.total.total / 100, parts, 'Borç dağılımı');
    expect(m.analiz.distribution.reduce((sum, share) => sum + share.percent, 0)).toBe(100);
    expect(m.analiz.distribution.find((share) => share.id === 'card')?.amount).toBe(overview.cardsSummary?.total.split(' · ')[0]);
  });
});

describe('shares written in whole percents', () => {
  it.each([
    [[0.334, 0.333, 0.333], [34, 33, 33]],
    [[0.505, 0.495], [51, 49]],
    [[0.2, 0.6], [20, 60]],
    [[0.125, 0.125, 0.125, 0.625], [13, 13, 12, 62]],
    [[1], [100]],
    [[], []],
  ])('%j are %j', (shares, percents) => expect(wholePercents(shares)).toEqual(percents));
});

// ---- A new user's portfolio: paid ahead, and left unpaid ----

// Today is 17 June 2026. The card's May statement is unpaid; the loan's May
// and June installments are unpaid and its October one paid ahead; the
// electricity bill, paid at what it came to until April, is unpaid since May;
// the August cheque is paid ahead; the euro debt, due in July, is paid over;
// the dollar debt's May and June installments are unpaid.
const walkLoan: Loan = { ...loan, id: 'WL', first_date: '2026-03-10', drawn_on: '2026-02-10' };
const onLoan = (number: number) => ({ kind: 'installment' as const, obligation_id: 'WL', number });
const walk: Portfolio = {
  cards: [card('WK', 10, { '2026-05-10': 400_000, '2026-06-10': 500_000 })],
  loans: [walkLoan],
  obligations: [
    obligation('WV', { kind: 'recurring', source_id: 'bank', amount: 80_000, first_date: '2026-01-20' }),
    obligation('WC', { kind: 'cheque', amount: 750_000, first_date: '2026-08-14', count: 1 }),
  ],
  personal_debts: [
    {
      debt: { id: 'WE', unit: 'EUR', principal: 125_050, open_ended: false, installment_amount: 125_050, count: 1, first_date: '2026-07-06' },
      payments: [{ id: 'we', paid_on: '2026-06-16', amount: 135_050, item_number: 1 }],
    },
    {
      debt: { id: 'WD', unit: 'USD', principal: 150_000, open_ended: false, installment_amount: 50_000, count: 3, first_date: '2026-05-05' },
      payments: [],
    },
  ],
  payments: [
    paid(onLoan(1), 110_000, '2026-03-10'),
    paid(onLoan(2), 110_000, '2026-04-10'),
    paid(onLoan(8), 110_000, '2026-06-01'),
    paid({ kind: 'installment', obligation_id: 'WC', number: 1 }, 750_000, '2026-06-01'),
    ...[1, 2, 3, 4].map((month) => paid({ kind: 'recurring', obligation_id: 'WV', original_date: `2026-0${month}-20` }, 80_000 + month * 1_000, `2026-0${month}-20`)),
  ],
  fx_rates: [
    { unit: 'EUR', rate_try: 4_500, as_of: '2026-06-16', source: 'user' },
    { unit: 'USD', rate_try: 4_000, as_of: '2026-06-16', source: 'user' },
  ],
};
const walkLabels = { WK: { name: 'Kart' }, WL: { name: 'Kredi' }, WV: { name: 'Elektrik', degisken: true }, WC: { name: 'Çek' }, WE: { name: 'Euro' }, WD: { name: 'Dolar' } };

/** Every figure a chart draws of the months ahead, the current month's Gidişat point among them. */
function charts(state: ActiveState) {
  const projection = projectionOfPortfolio(state.portfolio, ctx);
  const analysis = analysisScreenModel(state, ctx);
  return {
    today: todayChart(state, ctx),
    analysis: analysis.analiz.months,
    typical: analysis.analiz.typicalMonth,
    calendar: projection.months.map((month) => calendarMonth(state, ctx, month.month, projection).heavy?.total ?? null),
    trend: analysis.gidisat.noktalar.filter((point) => point.ay >= monthOf(ctx.today)),
  };
}

describe('what is paid ahead', () => {
  const chartsOf = (portfolio: Portfolio) => charts(activeOf(stateOf(portfolio, walkLabels), ctx));
  const shown = chartsOf(walk);

  it('in full is in no future month of any chart: the charts are those of the portfolio without it', () => {
    // The cheque and the euro debt, paid in full (the euro debt over it).
    const without: Portfolio = {
      ...walk,
      obligations: walk.obligations!.filter((o) => o.id !== 'WC'),
      personal_debts: walk.personal_debts!.filter((entry) => entry.debt.id !== 'WE'),
      payments: walk.payments!.filter((payment) => !payment.target_id.includes('WC')),
    };
    expect(shown).toEqual(chartsOf(without));
  });

  it('as a loan\'s installment weighs on its month no more', () => {
    // The loan's October installment, paid ahead: October is lighter by it.
    const unpaid = chartsOf({ ...walk, payments: walk.payments!.filter((payment) => payment.paid_on !== '2026-06-01' || payment.amount !== 110_000) });
    const october = (c: ReturnType<typeof charts>) => c.today.months.find((month) => month.month === '2026-10')!.amount;
    expect(october(unpaid) - october(shown)).toBe(110_000);
  });
});

describe('what is overdue', () => {
  const aktif = activeOf(stateOf(walk, walkLabels), ctx);
  const overdue = upcomingDays(aktif, ctx).overdue;
  const thisMonth = monthOf(ctx.today);
  const earlier = overdue.filter((row) => row.kind !== 'card' && row.date! < `${thisMonth}-01`);
  const lira = (rows: readonly DayRow[]) => rows.reduce((sum, row) => sum + (row.amount ?? 0), 0);

  it('is there to be checked: the bill, the loan, the dollar debt and the card', () => {
    expect(overdue.map((row) => [row.ref, row.date])).toEqual([
      ['WD', '2026-05-05'],
      ['WL', '2026-05-11'],
      ['WK', '2026-05-20'],
      ['WV', '2026-05-20'],
      ['WD', '2026-06-05'],
      ['WL', '2026-06-10'],
    ]);
  });

  it('of earlier months is in "Bu ay en az" on Ödemeler and Today, and named beside it', () => {
    const parts = monthTotals(aktif.portfolio, thisMonth, ctx).parts;
    const month = remainingTotal(aktif.labels, parts).total;
    const overview = overviewModel(aktif, ctx);
    expect(overview.minimum.total).toBe(month + lira(earlier));
    expect(overview.minimumOverdue?.total).toBe(lira(earlier));
    const today = todayModel(aktif, ctx);
    expect(today.view.month_minimum.total).toBe(overview.minimum.total);
    expect(today.minimumOverdue?.total).toBe(lira(earlier));
  });

  it('of earlier months is in "Bu ay ödenecek", which names how many', () => {
    const summary = periodSummary(aktif, ctx, 'ay');
    const own = monthRowsOf(aktif, ctx, thisMonth).filter((row) => row.status !== 'paid' && row.reflectedOn === undefined);
    expect(summary.total.total).toBe(lira(own) + lira(earlier));
    expect(summary.earlierOverdue).toBe(earlier.length);
  });

  it('of a bill is named on its Ödemeler row beside the month\'s amount; a card\'s overdue period is its row\'s figure', () => {
    const overview = overviewModel(aktif, ctx);
    const bill = overview.groups.find((group) => group.id === 'duzenli')!.rows.find((row) => row.ref === 'WV')!;
    expect(bill).toMatchObject({ tag: 'Gecikti', amount: '₺830 (yaklaşık)', note: '₺830 (yaklaşık) gecikmiş' });
    const cardRow = overview.cards.find((row) => row.ref === 'WK')!;
    expect(cardRow).toMatchObject({ overdue: true, amount: '₺4.000', due: '20 May' });
  });
});
