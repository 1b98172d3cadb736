import { describe, expect, it } from 'vitest';
import { trRules, type AppContext, type IsoDate, type IsoMonth } from '../../engine';
import { dayOf, dayRow } from '../../test-support/calendar-fixtures';
import { card, obligation, stateOf } from '../../test-support/view-fixtures';
import { calendarMonth, type CalendarMonth } from '../../views/calendar';
import { projectionOfPortfolio } from '../../views/figures/month-selectors';
import {
  agendaStart,
  dayMarks,
  defaultSelectedDay,
  filteredMonth,
  monthBounds,
  twoWeekModel,
  twoWeekMonths,
  visibleChosenDay,
} from './calendar-model';
import { activeOf } from '../../test-support/shown-states';

const TODAY = '2026-11-14';
const ctx: AppContext = { today: TODAY, rules: trRules };

/** A month model with one row on each date given, in that order. */
function monthWith(month: IsoMonth, dates: IsoDate[]): CalendarMonth {
  return {
    month,
    days: new Map(dates.map((date) => [date, dayOf([dayRow(`r|${date}`, { date })])])),
    undated: [],
    count: dates.length,
    heavy: null,
  };
}

describe('the chosen day and the agenda start', () => {
  it.each([
    ["today's month: today has rows", monthWith('2026-11', ['2026-11-20', '2026-11-14']), '2026-11-14'],
    ["today's month: the next day with rows", monthWith('2026-11', ['2026-11-20', '2026-11-09', '2026-11-25']), '2026-11-20'],
    ["today's month: nothing after today", monthWith('2026-11', ['2026-11-03']), '2026-11-14'],
    ['another month: its first day with rows', monthWith('2026-12', ['2026-12-21', '2026-12-08']), '2026-12-08'],
    ['another month without rows: none', monthWith('2027-01', []), null],
  ])('by default, %s', (_, model, day) => {
    expect(defaultSelectedDay(model, TODAY, false)).toBe(day);
  });

  it.each([
    ["today's month, nothing today: today, so that the agenda opens with what is overdue", '2026-11', '2026-11-14'],
    ['another month: its first day with rows', '2026-12', '2026-12-08'],
  ])('with something overdue, %s', (_, month, day) => {
    expect(defaultSelectedDay(monthWith(month, [`${month}-20`, `${month}-08`].filter((date) => date > TODAY)), TODAY, true)).toBe(day);
  });

  const gunler = ['2026-11-09', '2026-11-10'];
  it.each([
    ['month view, the day in the month', 'ay', '2026-11-20', '2026-11', '2026-11-20'],
    ['month view, the day in another month', 'ay', '2026-12-01', '2026-11', null],
    ['two weeks, the day among the 14', 'iki', '2026-11-10', '2026-12', '2026-11-10'],
    ['two weeks, the day outside them', 'iki', '2026-11-20', '2026-11', null],
    ['the list', 'liste', '2026-11-20', '2026-11', null],
  ] as const)('the visible day: %s', (_, view, chosen, month, visible) => {
    expect(visibleChosenDay(view, chosen, month, gunler)).toBe(visible);
  });

  it.each([
    ['month view, a visible day', 'ay', '2026-11-20', '2026-11', '2026-11-20'],
    ["month view, today's month without a day", 'ay', null, '2026-11', TODAY],
    ['month view, another month without a day', 'ay', null, '2027-01', '2027-01-01'],
    ['two weeks without a day', 'iki', null, '2026-11', '2026-11-09'],
    ['the list', 'liste', '2026-11-20', '2026-11', null],
  ] as const)('the agenda starts: %s', (_, view, visible, month, start) => {
    expect(agendaStart(view, visible, month, '2026-11-09', TODAY)).toBe(start);
  });
});

describe('cuts and holidays', () => {
  // A card cut on the 31st by its terms.
  const state = stateOf({ cards: [card('k', 31)] }, { k: { name: 'Kart', last4: '1234' } });

  it.each([
    ['2026-02', '2026-02-28'],
    ['2028-02', '2028-02-29'],
    ['2026-04', '2026-04-30'],
    ['2026-05', '2026-05-31'],
  ])('a cut on the 31st lands on the last day of %s', (month, last) => {
    const { first, last: bound } = monthBounds(month);
    expect([first, bound]).toEqual([`${month}-01`, last]);
    expect([...dayMarks(activeOf(state, ctx), ctx, first, bound, 'tumu').kesim.keys()]).toEqual([last]);
  });

  it('show cuts under "Tümü" and "Kesimler" only, holidays under every filter', () => {
    const { first, last } = monthBounds('2026-10');
    for (const filter of ['tumu', 'kesimler', 'odemeler', 'gecikenler', 'odenenler'] as const) {
      const marks = dayMarks(activeOf(state, ctx), ctx, first, last, filter);
      expect([marks.kesim.size, marks.tatil.get('2026-10-29')?.name]).toEqual([
        filter === 'tumu' || filter === 'kesimler' ? 1 : 0,
        'Cumhuriyet Bayramı',
      ]);
    }
  });
});

describe('the filtered month and the two weeks', () => {
  // A bill on the 10th, another on the 30th, and one without a date.
  const state = stateOf({
    obligations: [
      obligation('A', { amount: 50_000, first_date: '2026-10-10' }),
      obligation('B', { amount: 70_000, first_date: '2026-10-30' }),
      obligation('U', { amount: 10_000 }),
    ],
  });
  const projection = projectionOfPortfolio(state.portfolio, ctx);
  const month = (m: IsoMonth) => calendarMonth(activeOf(state, ctx), ctx, m, projection);

  it('keeps no payment row under "Kesimler", and the rows that match otherwise', () => {
    const november = month('2026-11');
    expect([...filteredMonth(november, 'kesimler').days.keys()]).toEqual([]);
    expect(filteredMonth(november, 'kesimler').undated).toEqual([]);
    // The 10th is past, so overdue; the 30th is still to come.
    expect([...filteredMonth(november, 'gecikenler').days.keys()]).toEqual(['2026-11-10']);
    expect([...filteredMonth(november, 'odemeler').days.keys()].sort()).toEqual(['2026-11-10', '2026-11-30']);
    expect(filteredMonth(november, 'odemeler').undated.map((row) => row.ref)).toEqual(['U']);
  });

  it('takes the two weeks across a month end from both months, and only their 14 days', () => {
    const start = '2026-11-23';
    expect(twoWeekMonths(start)).toEqual(['2026-11', '2026-12']);
    const grid = twoWeekModel(start, twoWeekMonths(start).map(month), 'tumu');
    expect([...grid.days.keys()].sort()).toEqual(['2026-11-30']);
    expect(twoWeekMonths('2026-11-02')).toEqual(['2026-11']);
  });
});
