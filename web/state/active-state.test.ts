import { describe, expect, it } from 'vitest';
import { addDays, type AppContext, type Payment } from '../engine';
import { activeState, allOwners } from './active-state';
import { visibleState } from './visible-state';
import type { Label } from './item-label';
import type { AppState } from './store';
import { addPayment } from './mutations';
import { testCard, testObligation } from '../test-support/test-fixtures';
import { handPortfolio } from '../test-support/test-portfolio';
import { card, ctx, obligation, overdraft, paid, stateOf } from '../test-support/view-fixtures';

// A variable monthly bill from January 2025; today is 17 June 2026.
const bill = obligation('E', { amount: 100_000, first_date: '2025-01-05' });
const on = (month: string, amount: number): Payment =>
  paid({ kind: 'recurring', obligation_id: 'E', original_date: `${month}-05` }, amount, `${month}-06`);

describe('active state', () => {
  it('shows a variable bill at the mean of its recent payments', () => {
    const data = stateOf(
      { obligations: [bill], payments: [on('2026-03', 60_000), on('2026-04', 90_000), on('2026-05', 120_000)] },
      { E: { name: 'Elektrik', degisken: true } },
    );
    const shown = activeState(visibleState(data), allOwners, ctx).portfolio.obligations![0];
    expect(shown).toMatchObject({ amount: 90_000, variable_amount: true });
  });

  const owned = (withOwners: boolean): AppState => ({
    portfolio: {
      ...(withOwners
        ? {
            owners: [
              { id: 'is', name: 'İş', color: null },
              { id: 'ev', name: 'Ev', color: null },
            ],
          }
        : {}),
      obligations: [
        testObligation('sahipsiz', null),
        testObligation('evin', null, 'installment', 'ev'),
        testObligation('arsiv', null),
      ],
    },
    labels: new Map<string, Label>([['arsiv', { name: 'Eski', archived: true }]]),
  });

  it.each<[string, boolean, string, string[]]>([
    ['every profile, archived items left out', true, allOwners, ['sahipsiz', 'evin']],
    ['one profile', true, 'ev', ['evin']],
    ['the first profile, which holds the items without an owner', true, 'is', ['sahipsiz']],
    ['the default profile before any profile exists', false, 'kisisel', ['sahipsiz']],
  ])('shows %s', (_name, withOwners, sahip, ids) => {
    expect(activeState(visibleState(owned(withOwners)), sahip, ctx).portfolio.obligations?.map((o) => o.id)).toEqual(ids);
  });
});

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

  const changes: [string, (s: AppState) => AppState][] = [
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

  it('reads every change: the same as worked out afresh after each one', () => {
    type Step = { state: AppState; context: AppContext };
    const steps: Step[] = [{ state: start, context: ctx }];
    const later = (days: number, step: Step): Step => ({ ...step, context: { ...step.context, today: addDays(step.context.today, days) } });
    const onState = changes.map(([name, change]): [string, (step: Step) => Step] => [name, (step) => ({ ...step, state: change(step.state) })]);
    // The days move while the variable bill's payments are still in its window.
    const all: [string, (step: Step) => Step][] = [
      ...onState.slice(0, 3),
      ['a day later', (step) => later(1, step)],
      ['ten months later', (step) => later(300, step)],
      ...onState.slice(3),
    ];
    for (const [, change] of all) steps.push(change(steps.at(-1)!));
    const shown = ({ state, context }: Step) => {
      const data = visibleState(state);
      return { data, aktif: activeState(data, allOwners, context) };
    };
    // Worked out first from copies no kept value knows, so that the run
    // below goes from each state to the next as the page does.
    const fresh = steps.map((step) => shown(structuredClone(step)));
    steps.forEach((step, k) => expect(shown(step), k === 0 ? 'the first state' : all[k - 1]![0]).toEqual(fresh[k]));
  });
});
