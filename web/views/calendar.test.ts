import { describe, expect, it } from 'vitest';
import type { Portfolio } from '../engine';
import { agenda, periodSummary } from './agenda';
import { calendarMonth, holidaysBetween, statementCuts } from './calendar';
import { projectionOfPortfolio } from './figures/month-selectors';
import { card, ctx, obligation, paid, stateOf } from '../test-support/view-fixtures';
import { activeOf } from '../test-support/shown-states';

describe('statement cuts', () => {
  const portfolio: Portfolio = {
    cards: [
      card('son', 31),
      card('ek', 31, {}, { parent_card_id: 'son' }),
      card('kapali', 31, {}, { inactive: true }),
      card('arsiv', 31),
      card('bos', 31, {}, { terms: [] }),
      card('cep', 28),
    ],
  };
  const state = stateOf(portfolio, { son: { name: 'Şahsi', last4: '1234' }, cep: { name: 'Cep' }, arsiv: { name: 'Eski', archived: true } });

  it('give the active main cards their cut in each month of the window, the day lowered to the month', () => {
    const cuts = statementCuts(activeOf(state, ctx), '2026-02-01', '2026-03-30');
    expect(cuts.map((c) => [c.key, c.date, c.name, c.last4])).toEqual([
      ['kesim|cep|2026-02', '2026-02-28', 'Cep', null],
      ['kesim|son|2026-02', '2026-02-28', 'Şahsi', '1234'],
      ['kesim|cep|2026-03', '2026-03-28', 'Cep', null],
    ]);
    expect(statementCuts(activeOf(state, ctx), '2028-02-01', '2028-02-29').map((c) => c.date)).toEqual(['2028-02-28', '2028-02-29']);
  });

  it('list the public holidays of the window', () => {
    const marks = holidaysBetween(ctx, '2026-05-19', '2026-05-26');
    expect([...marks.values()]).toEqual([
      { date: '2026-05-19', name: "Atatürk'ü Anma, Gençlik ve Spor Bayramı", half_day: false },
      { date: '2026-05-26', name: 'Kurban Bayramı arifesi', half_day: true },
    ]);
  });
});

// A bill on the 10th, paid in May; a cheque on 19 June; a bill without a date.
const portfolio: Portfolio = {
  obligations: [
    obligation('R', { amount: 50_000, first_date: '2026-04-10' }),
    obligation('C', { kind: 'cheque', amount: 2_000_000, first_date: '2026-06-19' }),
    obligation('A', { amount: 30_000 }),
    obligation('T', { kind: 'installment', amount: 10_000, first_date: '2026-06-19', count: 2 }),
  ],
  payments: [paid({ kind: 'recurring', obligation_id: 'R', original_date: '2026-05-10' }, 50_000, '2026-05-11')],
};
const state = stateOf(portfolio);

describe('calendar month and summaries', () => {
  it('group a month by day, with its undated rows and its count', () => {
    const month = calendarMonth(activeOf(state, ctx), ctx, '2026-06', projectionOfPortfolio(portfolio, ctx));
    expect([...month.days.keys()]).toEqual(['2026-06-10', '2026-06-19']);
    expect(month.days.get('2026-06-19')).toMatchObject({ dots: ['exact'], total: { total: 2_010_000 } });
    expect(month.undated.map((r) => r.key)).toEqual(['recurring|A|2026-06']);
    expect([month.count, month.heavy]).toEqual([4, null]);
  });

  // The month also counts April's bill, left unpaid: it is to be paid now.
  it.each([
    ['bugun', 0, 0, 0],
    ['hafta', 2_010_000, 2, 0],
    ['ay', 2_140_000, 5, 1],
  ] as const)('%s counts what is left to pay: %i in %i rows, %i of them left unpaid by earlier months', (period, total, count, earlier) => {
    const summary = periodSummary(activeOf(state, ctx), ctx, period);
    expect([summary.total.total, summary.count, summary.earlierOverdue]).toEqual([total, count, earlier]);
  });

  it('split a period by kind group, the largest first', () => {
    expect(periodSummary(activeOf(state, ctx), ctx, 'ay').groups.map((g) => [g.id, g.total.total, g.count])).toEqual([
      ['cek', 2_000_000, 1],
      ['duzenli', 130_000, 3],
      ['kredi', 10_000, 1],
    ]);
  });
});

describe('agenda', () => {
  it('starts with what is overdue when it starts today, and filters by status and kind group', () => {
    const view = agenda(activeOf(state, ctx), ctx, ctx.today, 10, { status: 'odemeler' });
    expect(view.overdue.map((r) => r.key)).toEqual(['recurring|R|2026-04-10', 'recurring|R|2026-06-10']);
    expect(view.days.map((d) => [d.date, d.rows.map((r) => r.key)])).toEqual([
      ['2026-06-19', ['installment|C|1', 'installment|T|1']],
    ]);
    expect(agenda(activeOf(state, ctx), ctx, ctx.today, 10, { group: 'kredi' }).days[0]!.rows.map((r) => r.ref)).toEqual(['T']);
  });

  it('shows only its own days when it starts later', () => {
    const view = agenda(activeOf(state, ctx), ctx, '2026-07-01', 45);
    expect(view.overdue).toEqual([]);
    expect(view.days.map((d) => d.date)).toEqual(['2026-07-10', '2026-07-20', '2026-08-10']);
  });
});
