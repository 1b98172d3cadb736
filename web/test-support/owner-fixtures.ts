// A portfolio whose items find their owners every way there is: their own,
// a main card's two levels up, a main card removed, a loop of main cards,
// a card a plan is charged to, and none at all.

import type { CardEntry, Obligation, Portfolio } from '../engine';

export const card = (source_id: string, owner_id?: string, parent_card_id?: string): CardEntry => ({
  ...(owner_id ? { owner_id } : {}),
  account: { source_id, limit: null, parent_card_id: parent_card_id ?? null, terms: [], statements: [] },
});

export const plan = (id: string, source_id: string | null, owner_id?: string): Obligation => ({
  id,
  ...(owner_id ? { owner_id } : {}),
  kind: 'installment',
  source_id,
  amount: 100,
  first_date: '2026-01-01',
  count: 3,
  end_date: null,
  billed_count: null,
});

export const ownersPortfolio: Portfolio = {
  owners: [
    { id: 'ayse', name: 'Ayşe', color: null },
    { id: 'ali', name: 'Ali', color: null },
  ],
  cards: [
    card('ana', 'ali'),
    card('ek', 'ayse', 'ana'), // follows its main card
    card('ek-ek', undefined, 'ek'), // two levels up
    card('yetim', 'ayse', 'silinmis'), // main card removed
    card('dongu-1', 'ali', 'dongu-2'),
    card('dongu-2', 'ayse', 'dongu-1'),
    card('sahipsiz'),
  ],
  overdrafts: [{ owner_id: 'ali', account: { source_id: 'kmh', tax_profile: 'individual', balance: 0, terms: [], rates: [] } }],
  loans: [{ id: 'kredi', count: 1, principal: null, installment_amount: null, first_date: null, drawn_on: null, rates: [], balance_snapshots: [], early_close_fee_bp: null }],
  obligations: [plan('kartla', 'ek', 'ayse'), plan('bankadan', 'bank', 'ali')],
  personal_debts: [{ owner_id: 'ali', debt: { id: 'borc', unit: 'TRY', principal: 100, open_ended: true }, payments: [] }],
};

