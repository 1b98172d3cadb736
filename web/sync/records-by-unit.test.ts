import { describe, expect, it } from 'vitest';
import { cardPeriodItemId, itemIdOf, type Payment, type Portfolio } from '../engine';
import type { Label } from '../state/item-label';
import type { AppState } from '../state/store';
import { app, P, Q, uuid } from '../test-support/sync-world';
import { recordsByUnit, unitsOfRecords } from './records-by-unit';
import { uuidOwners } from './uuid-owners';

const payment = (id: string, target_id: string, paid_on: string): Payment => ({ id, target_type: 'obligation_item', target_id, paid_on, kind: 'other', amount: 100 });

const terms = [{ statement_day: 5, due_rule: 'offset_days' as const, due_value: 10, valid_from: null }];
const card = (source_id: string, owner_id?: string, parent_card_id?: string) => ({
  ...(owner_id ? { owner_id } : {}),
  account: { source_id, limit: 1_000_000, parent_card_id: parent_card_id ?? null, terms, statements: [] },
});

// Two profiles, P first; the items of Q are placed in Q by their own owner,
// their main card or the card they are charged to.
const portfolio: Portfolio = {
  owners: [
    { id: P, name: 'Ev', color: null },
    { id: Q, name: 'İş', color: null },
  ],
  cards: [card('ana', Q), card('ek', P, 'ana'), card('kayip', 'silinmis-profil')],
  loans: [
    {
      id: 'kredi',
      owner_id: Q,
      principal: 1_000_000,
      installment_amount: 100_000,
      count: 12,
      first_date: '2026-01-15',
      drawn_on: '2025-12-15',
      rates: [{ rate_monthly_bp: 250, valid_from: '2025-12-15', installment_amount: null }],
      balance_snapshots: [],
      early_close_fee_bp: null,
      paid_count: 10,
    },
  ],
  obligations: [
    { id: 'kartta', owner_id: P, kind: 'installment', source_id: 'ana', amount: 1_000, first_date: '2026-01-05', count: 3, end_date: null, billed_count: null },
    { id: 'fatura', owner_id: Q, kind: 'recurring', source_id: null, amount: 5_000, first_date: '2025-06-20', count: null, end_date: null, billed_count: null },
  ],
  personal_debts: [
    { owner_id: Q, debt: { id: 'borc', unit: 'TRY', principal: 100_000, open_ended: true }, payments: [{ id: 'borc-odeme', paid_on: '2026-03-01', amount: 5_000 }] },
  ],
  payments: [
    payment('fatura-mart', itemIdOf({ kind: 'recurring', obligation_id: 'fatura', original_date: '2026-03-20' }), '2026-03-18'),
    { ...payment('kart-subat', cardPeriodItemId('ana', '2026-02'), '2026-02-25'), target_type: 'statement' },
    payment('bilinmeyen', 'hic-biri', '2026-03-01'),
  ],
  fx_rates: [{ unit: 'USD', rate_try: 3_900, as_of: '2026-03-01', source: 'user' }],
};
const state: AppState = { portfolio, labels: new Map<string, Label>([['ana', { name: 'Ana kart' }]]) };

describe('recordsByUnit', () => {
  const guessed = new Set<string>();
  const units = recordsByUnit(state, app, null, guessed);
  const unitOf = (entity: string, id: string) => [...units].find(([, records]) => records.some((r) => r.entity === entity && r.id === id))?.[0];

  it.each([
    ['a profile is its own unit', 'owners', Q, Q],
    ['a card goes with its owner', 'sources', 'ana', Q],
    ['a supplementary card with its main card', 'sources', 'ek', Q],
    ['a card’s terms with the card', 'card_terms', 'ana|terms|start', Q],
    ['a plan charged to a card with the card', 'obligations', 'kartta', Q],
    ['a label with its item', 'labels', 'ana', Q],
    ['a bill’s payment through the payment rows', 'payments', 'fatura-mart', Q],
    ['a card period’s payment through the payment rows', 'payments', 'kart-subat', Q],
    ['a payment aimed at an open-ended debt itself', 'payments', 'borc-odeme', Q],
    ['a loan installment marked paid months after its date', 'payments', 'kredi|paid|10', Q],
    ['a payment of no known item goes to the default unit', 'payments', 'bilinmeyen', P],
    ['an exchange rate goes to the default unit', 'fx_rates', 'USD|2026-03-01|user', P],
    ['a card of a profile that is gone goes to the default unit', 'sources', 'kayip', P],
  ])('%s', (_, entity, id, unit) => {
    expect(unitOf(entity, id)).toBe(unit);
    expect(guessed.has(`${entity}|${id}`)).toBe(unit === P);
  });

  it('every profile has a list, and the given default unit takes what cannot be placed', () => {
    const bare: AppState = { portfolio: { owners: portfolio.owners, fx_rates: portfolio.fx_rates }, labels: new Map() };
    expect([...recordsByUnit(bare, app, Q)].map(([unit, records]) => [unit, records.map((r) => r.entity)])).toEqual([
      [P, ['owners']],
      [Q, ['owners', 'fx_rates']],
    ]);
    expect([...recordsByUnit({ portfolio: { fx_rates: portfolio.fx_rates }, labels: new Map() }, app).keys()]).toEqual(['']);
  });
});

describe('unitsOfRecords', () => {
  const place = (from: AppState, records: readonly Payment[]) =>
    unitsOfRecords(from, app, records.map((p) => ({ entity: 'payments', id: p.id, data: p as never })));

  it('places payments as recordsByUnit does, and finds a card added since the months were last looked at', () => {
    expect(place(state, portfolio.payments!)).toEqual([Q, Q, P]);
    const added = { ...payment('yeni-kart', cardPeriodItemId('yeni', '2026-02'), '2026-02-25'), target_type: 'statement' as const };
    const next: AppState = { ...state, portfolio: { ...portfolio, cards: [...portfolio.cards!, card('yeni', Q)], payments: [...portfolio.payments!, added] } };
    expect(place(next, [added])).toEqual([Q]);
  });
});

describe('uuidOwners', () => {
  const newIds = () => {
    let n = 0;
    return () => uuid(0xf00 + ++n);
  };

  it('gives profiles without a UUID new ids and moves what names them', () => {
    const before: AppState = {
      portfolio: {
        owners: [
          { id: 'kisisel', name: 'Kişisel', color: '#19b5a8' },
          { id: P.toUpperCase(), name: 'Ev', color: null },
        ],
        cards: [card('k1', 'kisisel'), card('k2', P.toUpperCase())],
        personal_debts: [{ owner_id: 'kisisel', debt: { id: 'b', unit: 'TRY', principal: 1, open_ended: true }, payments: [] }],
      },
      labels: new Map<string, Label>([
        ['k1', { name: 'Kart', unit_id: 'kisisel' }],
        ['k2', { name: 'Diğer' }],
      ]),
    };
    const { data: after, renamed } = uuidOwners(before, newIds(), 'Kişisel', false);
    const fresh = uuid(0xf01);
    expect(renamed).toEqual(new Map([['kisisel', fresh]]));
    expect(after.portfolio.owners?.map((o) => o.id)).toEqual([fresh, P.toUpperCase()]);
    expect(after.portfolio.cards?.map((c) => c.owner_id)).toEqual([fresh, P.toUpperCase()]);
    expect(after.portfolio.personal_debts?.[0]?.owner_id).toBe(fresh);
    expect(after.labels.get('k1')?.unit_id).toBe(fresh);
    expect(after.labels.get('k2')).toBe(before.labels.get('k2'));
  });

  it.each([
    ['profiles that all have UUIDs', { owners: [{ id: P, name: 'Ev', color: null }] }, true],
    ['no profile, none to be added', {}, false],
  ])('%s: the state itself', (_, given: Portfolio, add) => {
    const before: AppState = { portfolio: given, labels: new Map() };
    expect(uuidOwners(before, newIds(), 'Kişisel', add).data).toBe(before);
  });

  it('no profile: a first one when asked', () => {
    const { data: after } = uuidOwners({ portfolio: {}, labels: new Map() }, newIds(), 'Kişisel', true);
    expect(after.portfolio.owners).toEqual([{ id: uuid(0xf01), name: 'Kişisel', color: null }]);
  });
});
