import { describe, expect, it } from 'vitest';
import { itemIdOf, type Obligation, type Payment } from '../engine';
import type { AppState } from '../state/store';
import { app, cardPayment, ownersPortfolio, P, Q } from '../test-support/sync-world';
import { writeCheck } from './write-check';

const plan = (id: string, owner_id: string): Obligation => ({
  id,
  owner_id,
  kind: 'installment',
  source_id: null,
  amount: 20_000,
  first_date: '2026-02-01',
  count: 3,
  end_date: null,
  billed_count: null,
});

// P ("Ev") holds the card, the plan "taksit" and a debt; Q ("İş") the plan "fatura".
const base: AppState = {
  portfolio: ownersPortfolio({
    owners: [
      { id: P, name: 'Ev', color: null },
      { id: Q, name: 'İş', color: null },
    ],
    obligations: [...ownersPortfolio().obligations!, plan('fatura', Q)],
  }),
  labels: new Map(),
};

const planOf: Record<string, string> = { [P]: 'taksit', [Q]: 'fatura' };
const obligations = (state: AppState) => state.portfolio.obligations!;
const withObligations = (state: AppState, list: Obligation[]): AppState => ({ ...state, portfolio: { ...state.portfolio, obligations: list } });
const paymentFor = (obligation: string, id = 'yeni-odeme'): Payment => ({
  id,
  target_type: 'obligation_item',
  target_id: itemIdOf({ kind: 'installment', obligation_id: obligation, number: 1 }),
  paid_on: '2026-02-01',
  kind: 'other',
  amount: 20_000,
});

const changes: Record<string, (state: AppState, owner: string) => AppState> = {
  'adds a plan': (s, owner) => withObligations(s, [...obligations(s), plan('yeni', owner)]),
  'edits a plan': (s, owner) => withObligations(s, obligations(s).map((o) => (o.id === planOf[owner] ? { ...o, amount: 25_000 } : o))),
  'deletes a plan': (s, owner) => withObligations(s, obligations(s).filter((o) => o.id !== planOf[owner])),
  'records a payment': (s, owner) => ({ ...s, portfolio: { ...s.portfolio, payments: [...s.portfolio.payments!, paymentFor(planOf[owner]!)] } }),
  'moves a plan to the other profile': (s, owner) =>
    withObligations(s, obligations(s).map((o) => (o.id === planOf[owner] ? { ...o, owner_id: owner === P ? Q : P } : o))),
};

const accountant = 'Ev profilinde rolün Muhasebeci: yalnız Ödendi işaretleyebilirsin, kayıt değiştiremezsin.';
const viewer = 'Ev profilinde rolün Görüntüleyici: değişiklik yapamazsın.';
const noDelete = 'Ev profilinde kayıt silme yetkin yok.';

describe('writeCheck', () => {
  // The user holds P in the role given and Q as its owner.
  it.each<[string, keyof typeof changes, 'P' | 'Q', string | null]>([
    ['muhasebeci', 'adds a plan', 'P', accountant],
    ['muhasebeci', 'edits a plan', 'P', accountant],
    ['muhasebeci', 'deletes a plan', 'P', noDelete],
    ['muhasebeci', 'records a payment', 'P', null],
    ['muhasebeci', 'moves a plan to the other profile', 'P', noDelete],
    ['muhasebeci', 'moves a plan to the other profile', 'Q', accountant],
    ['goruntuleyici', 'adds a plan', 'P', viewer],
    ['goruntuleyici', 'edits a plan', 'P', viewer],
    ['goruntuleyici', 'deletes a plan', 'P', noDelete],
    ['goruntuleyici', 'records a payment', 'P', viewer],
    ['goruntuleyici', 'moves a plan to the other profile', 'Q', viewer],
    ['duzenleyici', 'adds a plan', 'P', null],
    ['duzenleyici', 'deletes a plan', 'P', null],
    ['duzenleyici', 'moves a plan to the other profile', 'P', null],
    ['muhasebeci', 'adds a plan', 'Q', null],
    ['muhasebeci', 'edits a plan', 'Q', null],
    ['goruntuleyici', 'deletes a plan', 'Q', null],
    ['goruntuleyici', 'records a payment', 'Q', null],
  ])('as %s in P, a change that %s of %s', (role, change, profile, refusal) => {
    const roles: Record<string, string> = { [P]: role, [Q]: 'sahip' };
    const next = changes[change]!(base, profile === 'P' ? P : Q);
    expect(writeCheck(base, next, app, (unit) => roles[unit] ?? null)).toBe(refusal);
  });

  it('refuses an accountant changing a payment already recorded in the shared profile', () => {
    const next: AppState = { ...base, portfolio: { ...base.portfolio, payments: [{ ...cardPayment, amount: 1 }] } };
    expect(writeCheck(base, next, app, (unit) => (unit === P ? 'muhasebeci' : null))).toBe(accountant);
  });

  it('names a profile that the state before the change lacks "Bu profil"', () => {
    const before: AppState = { portfolio: { owners: [{ id: Q, name: 'İş', color: null }], obligations: [plan('fatura', Q)] }, labels: new Map() };
    const next: AppState = { ...before, portfolio: { ...before.portfolio, owners: [...before.portfolio.owners!, { id: P, name: 'Ev', color: null }] } };
    const roles: Record<string, string> = { [P]: 'goruntuleyici', [Q]: 'muhasebeci' };
    expect(writeCheck(before, next, app, (unit) => roles[unit] ?? null)).toBe('Bu profil profilinde rolün Görüntüleyici: değişiklik yapamazsın.');
  });
});
