// Today, its suggestions, the due finder and Analysis draw from one state at
// once and share the figures worked out for it. Whichever screen asks first,
// each must get exactly what it would work out alone, from nothing (a deep
// copy, which no kept figure knows), also right after a change.

import { describe, expect, it } from 'vitest';
import { cardPeriodItemId, monthOf, type AppContext } from '../engine';
import { activeState, allOwners } from '../state/active-state';
import { addPayment } from '../state/mutations';
import type { ActiveState } from '../state/shown-state';
import type { AppState } from '../state/store';
import { visibleState } from '../state/visible-state';
import { app, benchState } from '../test-support/bench-portfolio';
import { overviewModel } from '../views/overview';
import { analysisScreenModel } from './analysis/analysis-model';
import { spendOptionsModel } from './due-finder/spend-options';
import { buildForYouItems } from './today/for-you';
import { todayChart, todayModel } from './today/today-model';

const screens = {
  today: (state: ActiveState, ctx: AppContext) => ({ model: todayModel(state, ctx), chart: todayChart(state, ctx) }),
  forYou: buildForYouItems,
  dueFinder: (state: ActiveState, ctx: AppContext) => spendOptionsModel(state, ctx, { amount: 250_000, date: ctx.today, owner: '', tax: '' }),
  analysis: analysisScreenModel,
};
type Screen = keyof typeof screens;

const shown = (state: AppState) => activeState(visibleState(state), allOwners, app);
const before = benchState(1);
const card = before.portfolio.cards!.find((entry) => entry.account.statements.length > 0)!.account.source_id;
const after = addPayment(before, {
  id: 'ortak-odeme',
  target_type: 'statement',
  target_id: cardPeriodItemId(card, monthOf(app.today)),
  paid_on: app.today,
  kind: 'other',
  amount: 150_000,
});

describe('figures shared by the screens of one state', () => {
  const orders: Screen[][] = [
    ['today', 'forYou', 'dueFinder', 'analysis'],
    ['analysis', 'dueFinder', 'forYou', 'today'],
  ];
  it.each(orders)('equal each screen worked out alone, asked in the order %s, %s, %s, %s', (...order) => {
    // The state before the change fills the kept figures the changed one meets.
    for (const name of order) screens[name](shown(before), app);
    const state = shown(after);
    const asked = Object.fromEntries(order.map((name) => [name, screens[name](state, app)]));
    for (const name of order) {
      const alone = structuredClone({ state: shown(after), app });
      expect(asked[name], name).toEqual(screens[name](alone.state, alone.app));
    }
  });

  it('work the overview out once for all of them', () => {
    const state = shown(after);
    expect(analysisScreenModel(state, app).analiz).toBe(overviewModel(state, app).analysis);
    expect(todayModel(state, app)).toBe(todayModel(state, app));
  });
});
