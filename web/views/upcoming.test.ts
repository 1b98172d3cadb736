import { describe, expect, it } from 'vitest';
import { addDays, defaultRules, dueAndGaps, monthOf, type CardEntry, type DueItem, type OverdraftEntry, type Portfolio } from '../engine';
import { activeState, allOwners } from '../state/active-state';
import { visibleState } from '../state/visible-state';
import { sampleLabels, samplePortfolio, sampleToday } from '../state/sample-data';
import { overdraftSummary, overdueRowOf, statementGapOf, upcomingSummary, upcomingSummaryOf, weekSummaryOf } from './upcoming';
import { card, ctx, obligation } from '../test-support/view-fixtures';
import { benchState } from '../test-support/bench-portfolio';
import { ITEM_LISTS, itemKey, itemList } from '../state/item-lists';
import { monthFrom, monthsBetween } from './day-rows';

const overdraft = (terms: OverdraftEntry['account']['terms']): OverdraftEntry => ({
  account: {
    source_id: 'O',
    tax_profile: 'individual',
    balance: 1_000_000,
    terms,
    balance_snapshots: [{ as_of: '2026-06-01', amount: 800_000, entered_by: 'user' }],
    rates: [{ rate_monthly_bp: 500, valid_from: null }],
  },
});

describe('upcoming summary', () => {
  // Today is Wednesday 17 June. The bills fall due yesterday and today; the
  // card without statements is cut on the 1st (May and June cuts passed);
  // the inactive card too; the overdraft charged on 31 May.
  const portfolio: Portfolio = {
    cards: [card('K', 1), card('X', 1, {}, { inactive: true })],
    overdrafts: [overdraft([{ charge_frequency: 'monthly', charge_day: 31, anchor_month: null, valid_from: '2026-01-01' }])],
    obligations: [
      obligation('dun', { amount: 10_000, first_date: '2026-06-16' }),
      obligation('bugun', { amount: 20_000, first_date: '2026-06-17' }),
    ],
  };
  const summary = upcomingSummary(portfolio, ctx);

  it('puts what is due today in the week and what was due yesterday in the overdue list', () => {
    expect(summary.week).toMatchObject({ from: '2026-06-17', to: '2026-06-23' });
    expect(summary.week.items.map((row) => row.ref)).toEqual(['bugun']);
    expect(summary.week.total.total).toBe(20_000);
    expect(summary.overdue.map((row) => row.item_ref)).toEqual(['recurring|dun|2026-06-16']);
  });

  it('keeps the latest missing statement of each active card, and counts it for attention', () => {
    expect(summary.statement_gaps).toEqual([{ ref: 'K', period: '2026-06', item_ref: 'card|K|2026-06', cut: '2026-06-01' }]);
    expect(summary.attention_count).toBe(2);
  });

  it('leaves out card periods without an amount and overdraft interest from the overdue list', () => {
    expect(summary.overdue.some((row) => row.kind === 'card' || row.kind === 'overdraft')).toBe(false);
  });
});

describe('overdraft summary', () => {
  it('reads the balance today and the interest run up since the last charge', () => {
    const figures = overdraftSummary(overdraft([{ charge_frequency: 'monthly', charge_day: 31, anchor_month: null, valid_from: '2026-01-01' }]).account, ctx);
    expect(figures).toMatchObject({ balance: 800_000, periodStart: '2026-06-01', chargeDate: '2026-06-30' });
    expect(figures.accruedInterest).toBeGreaterThan(0);
  });

  it('without terms shows only the balance', () => {
    expect(overdraftSummary(overdraft([]).account, ctx)).toEqual({ balance: 800_000, accruedInterest: null, periodStart: null, chargeDate: null });
  });
});

describe('the demo store on its day', () => {
  it('has only the internet bill overdue: the bills with a paid history are settled by what was paid', () => {
    const app = { today: sampleToday, rules: defaultRules };
    const shown = activeState(visibleState({ portfolio: samplePortfolio(), labels: sampleLabels }), allOwners, app);
    expect(upcomingSummaryOf(shown.portfolio, app).overdue.map((row) => [row.ref, row.due_date])).toEqual([['internet', '2026-11-13']]);
  });
});

// The demo store and the benchmark portfolio on days that give overdue rows,
// awaited statements and past overdraft charges.
const cases = [
  ['the demo store', visibleState({ portfolio: samplePortfolio(), labels: sampleLabels }).portfolio, sampleToday],
  ['the benchmark portfolio', benchState(1).portfolio, '2026-05-20'],
  ['the benchmark portfolio a month on', benchState(1).portfolio, '2026-06-20'],
] as const;

describe("Today's part of the summary", () => {
  it.each(cases)("%s: the whole summary's, with the cards' overdue rows alone", (_, portfolio, today) => {
    const app = { today, rules: defaultRules };
    // Worked out from a copy, which shares no kept figure with the whole summary.
    const part = weekSummaryOf(structuredClone(portfolio), app);
    const { overdue, attention_count: _count, ...whole } = upcomingSummaryOf(portfolio, app);
    expect(overdue.some((row) => row.kind !== 'card')).toBe(true);
    expect(part).toEqual({ ...whole, overdue_cards: overdue.filter((row) => row.kind === 'card') });
  });
});

describe("the summary's due rows", () => {
  it.each(cases)('%s: those of the whole pass less the overdraft charges of earlier months, which are never shown', (_, portfolio, today) => {
    const app = { today, rules: defaultRules };
    const months = monthsBetween(monthFrom(today, -2), monthOf(addDays(today, 6)));
    const whole = dueAndGaps({ portfolio, rules: app.rules }, app, months, months);
    const lean = dueAndGaps({ portfolio, rules: app.rules }, app, months, months, { overdraftsFrom: monthOf(today) });
    const pastCharge = (row: DueItem) => row.kind === 'overdraft' && monthOf(row.due_date) < monthOf(today);
    expect(whole.due.some(pastCharge)).toBe(true);
    expect(lean).toEqual({ due: whole.due.filter((row) => !pastCharge(row)), gaps: whole.gaps });
  });
});

describe("one item's rows", () => {
  // Each item's rows, worked out from it alone, are the summary's.
  it.each(cases)('%s: the latest awaited statement of each card and the first overdue row of every other item', (_, portfolio, today) => {
    const app = { today, rules: defaultRules };
    const summary = upcomingSummaryOf(portfolio, app);
    let found = 0;
    const items = ITEM_LISTS.flatMap((list) => (itemList(portfolio, list) ?? []).map((entry) => ({ list, entry, id: itemKey(list, entry) })));
    for (const { list, entry, id } of items) {
      const own = list === 'cards' ? statementGapOf(portfolio, entry as CardEntry, app) : overdueRowOf(portfolio, entry, app);
      const rows: readonly { ref: string }[] = list === 'cards' ? summary.statement_gaps : summary.overdue;
      expect(own, id).toEqual(rows.find((row) => row.ref === id) ?? null);
      if (own) found += 1;
    }
    expect(found).toBeGreaterThan(1);
  });
});
