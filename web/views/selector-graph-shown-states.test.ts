// The shown states are selectors too: after every change, `data` and `aktif`
// are the ones worked out from nothing, and the state's own functions give
// the same.

import { describe, expect, it } from 'vitest';
import { addDays } from '../engine';
import { activeState, allOwners } from '../state/active-state';
import type { Label } from '../state/item-label';
import { addPayment } from '../state/mutations';
import type { AppState } from '../state/store';
import { visibleState } from '../state/visible-state';
import { expectSelectorsFromScratch } from '../test-support/selector-oracle';
import type { Case, Change } from '../test-support/state-changes';
import { testCard, testObligation } from '../test-support/test-fixtures';
import { handPortfolio } from '../test-support/test-portfolio';
import { card, ctx, obligation, overdraft, paid, stateOf } from '../test-support/view-fixtures';
import { activeStateOf, visibleStateOf } from './shown-state-selectors';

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
