import { describe, expect, it } from 'vitest';
import { addMonths, defaultRules, monthOf, type Loan, type Portfolio } from '../../engine';
import { sampleLabels, samplePortfolio, sampleToday } from '../../state/sample-data';
import type { AppState } from '../../state/store';
import { benchState } from '../../test-support/bench-portfolio';
import { isReflected, monthRows } from '../../views/day-rows';
import { card, ctx, obligation, paid, stateOf } from '../../test-support/view-fixtures';
import { payRowLabel, setupChecklist, todayChart, todayModel } from './today-model';
import { activeOf, visibleOf } from '../../test-support/shown-states';

// Today is Wednesday 17 June 2026; the chart runs July 2026 to June 2027.

const loan = (id: string, count: number): Loan => ({
  id,
  principal: 1_200_000,
  installment_amount: 100_000,
  count,
  first_date: '2026-01-05',
  drawn_on: '2025-12-05',
  rates: [{ rate_monthly_bp: 0, valid_from: '2025-12-05', installment_amount: null }],
  balance_snapshots: [],
  early_close_fee_bp: null,
});

describe('the Today model', () => {
  it('of an empty portfolio has seven days and twelve empty months, and nothing else', () => {
    const state = activeOf(stateOf({}), ctx);
    const m = todayModel(state, ctx);
    expect(m.cards).toEqual([]);
    expect(m.week).toEqual([]);
    expect(m.waiting).toEqual([]);
    expect(m.days).toEqual(['2026-06-17', '2026-06-18', '2026-06-19', '2026-06-20', '2026-06-21', '2026-06-22', '2026-06-23']);
    const chart = todayChart(state, ctx);
    expect(chart.months.map((entry) => entry.amount)).toEqual(Array(12).fill(0));
    expect(chart.months.some((entry) => entry.heavy)).toBe(false);
    expect(chart.normalMonth).toBeNull();
  });

  it('takes a waiting card from the period of its gap, or the next one when that was due before today', () => {
    // Cut on the 1st and due ten days later: the June statement was never
    // entered, so the card waits for it. Nothing of it can be late, and it
    // was due on 11 June: the card's next payment is July's, on 13 July.
    // S paid its May statement and is cut next on the 20th.
    const portfolio: Portfolio = {
      cards: [card('W', 1), card('S', 20, { '2026-05-20': 300_000 })],
      payments: [paid({ kind: 'card', source_id: 'S', period: '2026-05' }, 300_000, '2026-05-29')],
    };
    const m = todayModel(activeOf(stateOf(portfolio, { W: { name: 'Bekleyen' } }), ctx), ctx);
    const [waiting, steady] = m.cards;
    expect(waiting).toMatchObject({ id: 'W', name: 'Bekleyen', waitingStatement: true, amount: null, due: '2026-07-13' });
    expect(m.waiting).toEqual([{ ref: 'W', name: 'Bekleyen' }]);
    // A card without a gap and without anything due this week: its next due
    // row, the June period cut on the 20th (the name falls back to the id).
    expect(steady).toMatchObject({ id: 'S', name: 'S', waitingStatement: false, due: '2026-06-30' });
  });

  it('takes a card with an item due this week from that item, gap or not', () => {
    // Cut on 10 June, due on the 20th: the gap period's item is the week's.
    const m = todayModel(activeOf(stateOf({ cards: [card('W', 10)] }), ctx), ctx);
    expect(m.week.map((entry) => entry.item.ref)).toEqual(['W']);
    expect(m.cards[0]).toMatchObject({ waitingStatement: true, due: '2026-06-22', amount: null, status: 'unknown' });
  });

  it('marks only the month at 1.25 times the median heavy, and shows the median as the normal month', () => {
    const cheque = (id: string, amount: number, first_date: string) =>
      obligation(id, { kind: 'cheque', amount, first_date, count: 1, source_id: 'bank' });
    const portfolio: Portfolio = {
      obligations: [cheque('a', 10_000, '2026-07-08'), cheque('b', 10_000, '2026-08-07'), cheque('c', 13_000, '2026-09-08')],
    };
    const chart = todayChart(activeOf(stateOf(portfolio), ctx), ctx);
    expect(chart.months.slice(0, 4).map(({ month, amount, heavy }) => [month, amount, heavy])).toEqual([
      ['2026-07', 10_000, false],
      ['2026-08', 10_000, false],
      ['2026-09', 13_000, true],
      ['2026-10', 0, false],
    ]);
    expect(chart.normalMonth).toBe(10_000);
  });
});

describe("the cards' figures of a whole portfolio", () => {
  const cases: [string, AppState, string][] = [
    ['the demo store', { portfolio: samplePortfolio(), labels: sampleLabels }, sampleToday],
    // Early April no card waits for a statement; on the 10th one has a payment due in the week.
    ['the benchmark portfolio on 1 April', benchState(1), '2026-04-01'],
    ['the benchmark portfolio on 10 April', benchState(1), '2026-04-10'],
  ];
  it.each(cases)('%s: a card with nothing due this week nor awaited shows its next unpaid row of the payment lists', (_, state, today) => {
    const app = { today, rules: defaultRules };
    const aktif = activeOf(state, app);
    const m = todayModel(aktif, app);
    const month = monthOf(today);
    const rows = [...monthRows(aktif, app, month), ...monthRows(aktif, app, addMonths(month, 1))];
    const listed = new Set([...m.view.overdue_cards, ...m.view.week.items].map((row) => row.ref));
    let compared = 0;
    for (const shown of m.cards) {
      if (shown.waitingStatement || listed.has(shown.id)) continue;
      const row = rows.find((r) => r.ref === shown.id && r.kind === 'card' && !isReflected(r) && r.date !== null && r.date >= today && r.status !== 'paid');
      if (!row) continue;
      expect({ amount: shown.amount, status: shown.status, due: shown.due }, shown.id).toEqual({ amount: row.amount, status: row.amountStatus, due: row.date });
      compared += 1;
    }
    expect(compared).toBeGreaterThan(0);
  });
});

describe('a payable row label', () => {
  const portfolio: Portfolio = {
    loans: [loan('kredi', 12)],
    obligations: [obligation('plan', { kind: 'installment', count: 6 }), obligation('fatura', {})],
  };

  it.each([
    ['a loan row numbers its installment', { ref: 'kredi', kind: 'loan', item_ref: 'installment|kredi|3' }, 'Taksit 3/12'],
    ['an installment plan the same', { ref: 'plan', kind: 'installment', item_ref: 'installment|plan|2' }, 'Taksit 2/6'],
    ['a loan that cannot be found keeps the word', { ref: 'yok', kind: 'loan', item_ref: 'installment|yok|3' }, 'Taksit'],
    ['other kinds take their word', { ref: 'fatura', kind: 'recurring', item_ref: 'recurring|fatura|2026-06-20' }, 'Düzenli ödeme'],
    ['a kind without a word shows itself', { ref: 'x', kind: 'gelecek', item_ref: null }, 'gelecek'],
  ])('%s', (_, row, typeLabel) => {
    expect(payRowLabel(row, portfolio, new Map([['kredi', { name: 'Konut' }]]))).toMatchObject({ item: row, typeLabel });
  });

  it('counts from the first of the loans, or of the plans, that share an id', () => {
    const shared: Portfolio = {
      loans: [loan('kredi', 12), loan('kredi', 24)],
      obligations: [obligation('plan', { kind: 'installment', count: 6 }), obligation('plan', { kind: 'installment', count: 9 })],
    };
    const row = (ref: string, kind: string) => ({ ref, kind, item_ref: `installment|${ref}|3` });
    expect([row('kredi', 'loan'), row('plan', 'installment')].map((r) => payRowLabel(r, shared, new Map()).typeLabel)).toEqual(['Taksit 3/12', 'Taksit 3/6']);
  });

  it('names the row by its label, else by its id', () => {
    const labels = new Map([['kredi', { name: 'Konut' }]]);
    expect(payRowLabel({ ref: 'kredi', kind: 'loan', item_ref: null }, portfolio, labels).name).toBe('Konut');
    expect(payRowLabel({ ref: 'plan', kind: 'installment', item_ref: null }, portfolio, labels).name).toBe('plan');
  });
});

describe('the setup checklist', () => {
  it.each([
    ['an empty portfolio', {}, { sahip: false, kart: false, ekstre: false, diger: false, ekstresiz: 0 }],
    [
      'a portfolio whose only card is inactive',
      { cards: [card('P', 5, {}, { inactive: true })] },
      { sahip: false, kart: true, ekstre: false, diger: false, ekstresiz: 0 },
    ],
    [
      'two active main cards without statements, a supplementary one and a bill',
      {
        owners: [{ id: 'o', name: 'Ev', color: null }],
        cards: [card('A', 5), card('B', 9), card('C', 5, {}, { parent_card_id: 'A' })],
        obligations: [obligation('f', {})],
      },
      { sahip: true, kart: true, ekstre: false, diger: true, ekstresiz: 2 },
    ],
    [
      'one card with a statement and one with a current-debt entry',
      {
        cards: [
          card('A', 5, { '2026-06-05': 100_000 }),
          card('B', 9, {}, { balance_snapshots: [{ as_of: '2026-06-01', amount: 5_000, entered_by: 'user' }] }),
        ],
      },
      { sahip: false, kart: true, ekstre: true, diger: false, ekstresiz: 0 },
    ],
  ])('of %s', (_, portfolio: Portfolio, expected) => {
    expect(setupChecklist(visibleOf(stateOf(portfolio)))).toEqual(expected);
  });
});
