// The oracle of the derived-figure layer. Figures are kept with each item
// from one state to the next, and lists and totals start from those of the
// state before; whatever a change touches, every selector's result must be
// exactly the one worked out from nothing, and the figures of a state gone
// back to must be its own again. The same figures worked out by the engine's
// and the state's own functions (which keep nothing) agree with them.

import { beforeAll, describe, expect, it } from 'vitest';
import {
  addDays,
  addMonths,
  costRanking,
  currentDebtTotals,
  dueAndGaps,
  monthOf,
  monthTotals,
  projectMonths,
  type AppContext,
  type Obligation,
  type Payment,
} from '../engine';
import { activeState, allOwners } from '../state/active-state';
import type { Label } from '../state/item-label';
import { addPayment } from '../state/mutations';
import type { AppState } from '../state/store';
import { withVariableAmounts } from '../state/variable-amounts';
import { visibleState } from '../state/visible-state';
import { expectSelectorsFromScratch } from '../test-support/selector-oracle';
import { changes, fixtures, type Case, type Change } from '../test-support/state-changes';
import { testCard, testObligation } from '../test-support/test-fixtures';
import { handPortfolio } from '../test-support/test-portfolio';
import { card, ctx, obligation, overdraft, paid, stateOf } from '../test-support/view-fixtures';
import { agenda, periodSummary, upcomingDays } from './agenda';
import { billsSummary } from './bill-history';
import { calendarMonth } from './calendar';
import { monthRows } from './day-rows';
import { detailModel } from './detail';
import { costRankingOfPass } from './figures/cost-selectors';
import { currentDebtOfPass } from './figures/debt-selectors';
import { monthTotalsOf, projectionOfPass } from './figures/month-selectors';
import { portfolioFigures } from './figures/portfolio-figures';
import { overviewModel } from './overview';
import { payableItems, statementCardChoices } from './payables';
import { fromScratch } from './selector';
import { activeStateOf, visibleStateOf, withMeanAmounts } from './shown-state-selectors';
import { transactionsList } from './transactions';
import { upcomingSummary } from './upcoming';

// ---- The screens' figures of a state ----

function detailIds(data: AppState): string[] {
  const p = data.portfolio;
  const ids = [p.cards?.[0]?.account.source_id, 'ek-kart', p.overdrafts?.[0]?.account.source_id, p.loans?.[0]?.id, 'ek-plan', 'su', p.personal_debts?.[0]?.debt.id];
  return ids.filter((id): id is string => id !== undefined);
}

const monthsAround = (ctx: AppContext) => [-2, -1, 0, 1, 2, 3].map((k) => addMonths(monthOf(ctx.today), k));

function figuresFor(state: AppState, ctx: AppContext, sahip: string) {
  const data = visibleStateOf(state);
  const aktif = activeStateOf(data, sahip, ctx);
  const { portfolio } = aktif;
  const pass = portfolioFigures(portfolio, ctx);
  const month = monthOf(ctx.today);
  const months = monthsAround(ctx);
  return {
    aktif,
    engine: {
      month: monthTotalsOf(pass, month),
      projection: projectionOfPass(pass),
      debt: currentDebtOfPass(pass),
      cost: costRankingOfPass(pass),
    },
    overview: overviewModel(aktif, ctx),
    rows: months.map((m) => monthRows(aktif, ctx, m)),
    days: upcomingDays(aktif, ctx),
    agenda: agenda(aktif, ctx, addDays(ctx.today, 10)),
    // From a day months back: what is overdue before that month, back to each item's first payment.
    pastAgenda: agenda(aktif, ctx, addDays(ctx.today, -100)),
    periods: (['bugun', 'hafta', 'ay'] as const).map((period) => periodSummary(aktif, ctx, period)),
    calendar: calendarMonth(aktif, ctx, addMonths(month, 1), projectionOfPass(pass)),
    upcoming: upcomingSummary(portfolio, ctx),
    payables: payableItems(aktif, ctx),
    choices: statementCardChoices(aktif, ctx),
    bills: billsSummary(aktif, ctx),
    transactions: transactionsList(data, ctx),
    // The drawer of each kind of item the changes touch.
    details: detailIds(data).map((id) => detailModel(data, id, ctx)),
  };
}

/** For every profile at once and, when there are profiles, for the first one alone. */
function figures({ state, ctx }: Case) {
  const first = state.portfolio.owners?.[0]?.id;
  return { all: figuresFor(state, ctx, allOwners), first: first === undefined ? null : figuresFor(state, ctx, first) };
}

/** What the state's and the engine's own functions, which keep nothing, give for the same figures. */
function ownFigures({ state, ctx }: Case, sahip: string) {
  const aktif = activeState(visibleState(state), sahip, ctx);
  const { portfolio } = aktif;
  const month = monthOf(ctx.today);
  return {
    aktif,
    engine: {
      month: monthTotals(portfolio, month, ctx),
      projection: projectMonths(portfolio, ctx),
      debt: currentDebtTotals(portfolio, ctx),
      cost: costRanking(portfolio, ctx),
    },
  };
}

/** Every selector the figures reach, and the figures themselves, are those worked out from nothing. */
function expectFromNothing(c: Case, context: string): void {
  expectSelectorsFromScratch(() => figures(c), context);
  const held = figures(c);
  expect(held, context).toStrictEqual(fromScratch(() => figures(c)));
  const { aktif, engine } = held.all;
  expect({ aktif, engine }, `${context}: the engine's own`).toStrictEqual(ownFigures(c, allOwners));
  const months = monthsAround(c.ctx);
  const { portfolio } = aktif;
  expect(dueAndGaps({ portfolio, rules: c.ctx.rules }, c.ctx, months, months), `${context}: due`).toStrictEqual(
    dueAndGaps({ portfolio: structuredClone(portfolio), rules: c.ctx.rules }, c.ctx, months, months),
  );
}

// ---- Every change on its own ----

describe.each(fixtures)('after a change to %s, every figure equals the one worked out from nothing', (_, base) => {
  let before: ReturnType<typeof figures>;
  beforeAll(() => {
    before = fromScratch(() => figures(base));
  }, 60_000);

  // Each case works every screen's figures out several times, from nothing
  // too: on a busy machine that takes longer than a unit test's default.
  it.each(changes)(
    '%s',
    (name, change) => {
      figures(base);
      const next = change(base);
      expect(next).not.toEqual(base);
      expectFromNothing(next, name);
      // The earlier state is still whole: its items' figures were not taken over by the change.
      expect(figures(base)).toStrictEqual(before);
    },
    60_000,
  );
});

// ---- Sequences of changes ----

// The same pseudo-random picks for every run.
function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

describe('one change after another, each on the state the last one left', () => {
  // Lists and rows start from those of the state before: a series of changes
  // to different items, each seen, none kept from before it.
  const series = [
    'a payment on a card period',
    'a card renamed',
    'a loan installment marked paid',
    'a statement entered',
    'a profile renamed',
    'a payment on a plan charged to a card',
    'a bill renamed',
    'a variable bill paid this month',
    'a loan rate row edited',
    'a profile added and a card given to it',
    'a payment reversed',
  ];
  const byName = new Map(changes);

  it.each(fixtures)('%s', (_, base) => {
    let c = base;
    figures(c);
    for (const name of series) {
      c = byName.get(name)!(c);
      expectFromNothing(c, name);
    }
  }, 120_000);

  // Changes drawn at random from every kind, now and then a state met
  // before taken up again and changed from there.
  const STEPS = 24;
  it.each(fixtures.map(([name, c], k): [string, Case, number] => [name, c, k + 1]))('%s, in a generated order', (_, base, seed) => {
    const random = seeded(seed);
    const met: Case[] = [base];
    let c = base;
    figures(c);
    for (let step = 1; step <= STEPS; step++) {
      let name: string;
      if (met.length > 2 && random() < 0.15) {
        const k = Math.floor(random() * met.length);
        c = met[k]!;
        name = `back to the state of step ${k}`;
      } else {
        // A change that has nothing to change any more (a bill deleted
        // before, then to be renamed) is drawn again.
        let next: Case | null = null;
        name = '';
        while (next === null) {
          const [changeName, change] = changes[Math.floor(random() * changes.length)]!;
          try {
            next = change(c);
            name = changeName;
          } catch {
            next = null;
          }
        }
        c = next;
      }
      met.push(c);
      expectFromNothing(c, `step ${step}: ${name}`);
    }
  }, 240_000);
});

// ---- The shown states ----

describe('the shown states after a change', () => {
  const vOn = (month: string, amount: number) => paid({ kind: 'recurring', obligation_id: 'V', original_date: `${month}-05` }, amount, `${month}-06`);
  // Every list of the state, with items in the trash and the archive and a
  // variable bill, so that each reading has something to take away or work out.
  const start: AppState = stateOf(
    {
      ...handPortfolio,
      cards: [...handPortfolio.cards!, card('M', 5), testCard('S', 'M'), card('T', 20)],
      obligations: [...handPortfolio.obligations!, obligation('V', { amount: 100_000, first_date: '2025-01-05' }), testObligation('onS', 'S')],
      payments: [...handPortfolio.payments!, vOn('2026-04', 60_000), vOn('2026-05', 90_000)],
    },
    { E: { name: 'Elektrik', degisken: true }, V: { name: 'Su', degisken: true }, T: { name: 'T', silindi: '2026-06-01' } },
  );
  const withLabel = (s: AppState, id: string, label: Label): AppState => ({ ...s, labels: new Map(s.labels).set(id, label) });

  const onState: [string, (s: AppState) => AppState][] = [
    ['a payment on a variable bill', (s) => addPayment(s, vOn('2026-06', 300_000))],
    ['a payment on another bill', (s) => addPayment(s, paid({ kind: 'recurring', obligation_id: 'R', original_date: '2026-06-01' }, 1_500_000))],
    ['another payment on the variable bill', (s) => addPayment(s, vOn('2026-03', 30_000))],
    ['a card archived, with its supplementary card', (s) => withLabel(s, 'M', { name: 'M', archived: true })],
    ['a payment while a card is archived', (s) => addPayment(s, vOn('2026-02', 10_000))],
    ['the card taken out of the archive', (s) => withLabel(s, 'M', { name: 'M' })],
    ['a loan put in the trash', (s) => withLabel(s, 'L', { name: 'L', silindi: '2026-06-10' })],
    ['a card taken out of the trash', (s) => withLabel(s, 'T', { name: 'T' })],
    ["the overdraft's charge day edited", (s) => ({ ...s, portfolio: { ...s.portfolio, overdrafts: [{ ...overdraft('O', 1_000_000) }].map((e) => ({ ...e, account: { ...e.account, terms: [{ ...e.account.terms[0]!, charge_day: 12 }] } })) } })],
    ['an overdraft added', (s) => ({ ...s, portfolio: { ...s.portfolio, overdrafts: [...s.portfolio.overdrafts!, overdraft('O2', 50_000)] } })],
    ['the loan out of the trash and edited', (s) => {
      const loans = s.portfolio.loans!.map((l) => ({ ...l, installment_amount: 110_000 }));
      return withLabel({ ...s, portfolio: { ...s.portfolio, loans } }, 'L', { name: 'L' });
    }],
    ['a variable bill renamed', (s) => ({ ...s, portfolio: { ...s.portfolio, obligations: s.portfolio.obligations!.map((o) => (o.id === 'V' ? { ...o, name: 'Şebeke suyu' } : o)) } })],
    ['a bill made variable', (s) => withLabel(s, 'R', { name: 'Kira', degisken: true })],
    ['a bill no longer variable', (s) => withLabel(s, 'V', { name: 'Su' })],
    ['a personal debt archived', (s) => withLabel(s, 'D', { name: 'D', archived: true })],
    ['a personal debt added', (s) => ({ ...s, portfolio: { ...s.portfolio, personal_debts: [...s.portfolio.personal_debts!, { debt: { id: 'D2', unit: 'TRY', principal: 10_000, open_ended: true }, payments: [] }] } })],
  ];
  const later = (days: number): Change => (c) => ({ ...c, ctx: { ...c.ctx, today: addDays(c.ctx.today, days) } });
  const onCase = onState.map(([name, change]): [string, Change] => [name, (c) => ({ ...c, state: change(c.state) })]);
  // The days move while the variable bill's payments are still in its window.
  const steps: [string, Change][] = [...onCase.slice(0, 3), ['a day later', later(1)], ['ten months later', later(300)], ...onCase.slice(3)];

  const shown = ({ state, ctx: context }: Case) => {
    const data = visibleStateOf(state);
    return { data, aktif: activeStateOf(data, allOwners, context) };
  };

  it('reads every change: the same as worked out from nothing after each one', () => {
    let c: Case = { state: start, ctx };
    shown(c);
    for (const [name, change] of steps) {
      c = change(c);
      expectSelectorsFromScratch(() => shown(c), name);
      const { data, aktif } = shown(c);
      const own = visibleState(c.state);
      expect({ data, aktif }, name).toEqual({ data: own, aktif: activeState(own, allOwners, c.ctx) });
    }
  });
});

describe('bills at their means after an edit to the list', () => {
  // A variable water bill paid in April and May, a fixed rent and a cheque.
  const water = obligation('su', { amount: 100_000, first_date: '2025-01-05' });
  const rent = obligation('kira', { amount: 1_500_000, first_date: '2025-01-10' });
  const cheque = obligation('cek', { kind: 'cheque', amount: 500_000, first_date: '2026-07-01' });
  const payments: Payment[] = ['2026-04', '2026-05'].map((month, k) =>
    paid({ kind: 'recurring', obligation_id: 'su', original_date: `${month}-05` }, 90_000 + 30_000 * k, `${month}-06`),
  );
  const labels = { su: { name: 'Su', degisken: true }, kira: { name: 'Kira' } };
  const withBills = (obligations: Obligation[]): AppState => stateOf({ obligations, payments }, labels);

  it.each([
    ['the variable bill moved to another day', [{ ...water, first_date: '2025-01-07' }, rent, cheque]],
    ['the variable bill given another amount', [{ ...water, amount: 80_000 }, rent, cheque]],
    ['a fixed bill given another amount', [water, { ...rent, amount: 1_600_000 }, cheque]],
    ['the variable bill made a cheque', [{ ...water, kind: 'cheque' }, rent, cheque]],
  ] as const)('%s: as worked out from nothing', (name, edited) => {
    withMeanAmounts(withBills([water, rent, cheque]), ctx);
    const next = withBills([...edited]);
    expectSelectorsFromScratch(() => withMeanAmounts(next, ctx), name);
    const shown = withMeanAmounts(next, ctx);
    const own = withVariableAmounts(next, ctx, next);
    expect(shown.portfolio.obligations).toEqual(own.portfolio.obligations);
    // No bill at a mean: the state itself.
    expect(shown === next).toBe(own === next);
  });
});
