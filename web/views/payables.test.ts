import { describe, expect, it } from 'vitest';
import type { Portfolio } from '../engine';
import {
  filterPayables,
  filterStatementCards,
  groupsPresent,
  overdraftPseudoRef,
  payableItems,
  personPseudoRef,
  statementCardChoices,
} from './payables';
import { card, ctx, obligation, overdraft, stateOf, TODAY } from '../test-support/view-fixtures';
import { activeOf } from '../test-support/shown-states';

const cheque = (id: string, date: string) => obligation(id, { kind: 'cheque', amount: 100_000, first_date: date });

// Wednesday 17 June 2026: cheques due yesterday, today, next Tuesday and
// next Wednesday; a card without statements cut on the 1st (11 July is a
// Saturday); an overdraft charged at each month's end.
const portfolio: Portfolio = {
  cards: [card('K', 1, {}, { limit: null })],
  overdrafts: [overdraft('O', 1_000_000), overdraft('Z', 0)],
  obligations: [cheque('dun', '2026-06-16'), cheque('bugun', '2026-06-17'), cheque('sali', '2026-06-23'), cheque('cars', '2026-06-24')],
  personal_debts: [
    { debt: { id: 'ali', unit: 'TRY', principal: 500_000, open_ended: true, counterparty: 'Ali' }, payments: [] },
    { debt: { id: 'veli', unit: 'TRY', principal: 500_000, open_ended: true }, payments: [{ paid_on: '2026-06-01', amount: 500_000 }] },
    { debt: { id: 'john', unit: 'USD', principal: 50_000, open_ended: true }, payments: [] },
  ],
};
const state = stateOf(portfolio, { K: { name: 'Kart', last4: '1234' }, O: { name: 'Ek hesap', bank: 'İş Bankası' } });
const items = payableItems(activeOf(state, ctx), ctx, 30);
const refs = (period: string) => filterPayables(items, { period }, TODAY).map((item) => item.item_ref);

describe('payable items', () => {
  it('list overdue entries first, then by date, then the balances payable at any time', () => {
    expect(items.map((item) => [item.item_ref, item.dueText, item.dateText])).toEqual([
      ['installment|dun|1', '1 gün gecikti', '16 Haz'],
      ['card|K|2026-05', 'Ekstre girilmedi', '11 May'],
      ['overdraft|O|2026-05-31', 'Tahsil edildi mi?', '31 May'],
      ['card|K|2026-06', 'Ekstre girilmedi', '11 Haz'],
      ['installment|bugun|1', 'Bugün', '17 Haz'],
      ['installment|sali|1', '6 gün', '23 Haz'],
      ['installment|cars|1', '7 gün', '24 Haz'],
      ['overdraft|O|2026-06-30', '13 gün', '30 Haz'],
      ['card|K|2026-07', '26 gün', '13 Tem'],
      ['kmh:O', 'Vadesiz', 'KMH'],
      ['kisi:ali', 'Vadesiz', 'Kişi'],
    ]);
    expect(items.find((item) => item.ref === 'K')).toMatchObject({ subtitle: 'Kart •••• 1234', amountText: 'Tutar eksik', amountMissing: true, group: 'kart' });
    expect(items.at(-2)).toMatchObject({ name: 'Ek hesap', amountText: '₺10.000', iso: '9999-12-31', group: 'kart', ownerName: 'Kişisel' });
    expect(items.at(-1)).toMatchObject({ name: 'Ali', subtitle: 'Kişiye borç · vadesiz, istediğin zaman öde', group: 'kisi' });
    expect(groupsPresent(items)).toEqual(['cek', 'kart', 'kisi']);
  });

  it.each([
    ['tumu', 11],
    ['vadesiz', ['kmh:O', 'kisi:ali']],
    ['geciken', ['installment|dun|1']],
    ['hafta', ['installment|dun|1', 'card|K|2026-05', 'overdraft|O|2026-05-31', 'card|K|2026-06', 'installment|bugun|1', 'installment|sali|1']],
    [
      'ay',
      [
        'installment|dun|1',
        'card|K|2026-05',
        'overdraft|O|2026-05-31',
        'card|K|2026-06',
        'installment|bugun|1',
        'installment|sali|1',
        'installment|cars|1',
        'overdraft|O|2026-06-30',
      ],
    ],
    ['ileri', ['installment|sali|1', 'installment|cars|1', 'overdraft|O|2026-06-30', 'card|K|2026-07']],
  ] as const)('"%s" keeps what it names', (period, kept) => {
    if (typeof kept === 'number') expect(refs(period)).toHaveLength(kept);
    else expect(refs(period)).toEqual(kept);
  });

  it('filter by every query word, group and profile', () => {
    expect(filterPayables(items, { q: 'İŞ BAKİYE' }, TODAY).map((item) => item.item_ref)).toEqual(['kmh:O']);
    expect(filterPayables(items, { group: 'kisi', sahip: 'kisisel' }, TODAY).map((item) => item.item_ref)).toEqual(['kisi:ali']);
    expect(filterPayables(items, { sahip: 'baska' }, TODAY)).toEqual([]);
  });

  it('read the pseudo references', () => {
    expect([overdraftPseudoRef('kmh:O'), personPseudoRef('kisi:ali'), overdraftPseudoRef('kisi:ali'), personPseudoRef('card|K|2026-06')]).toEqual([
      'O',
      'ali',
      null,
      null,
    ]);
  });
});

describe('statement card choices', () => {
  const cards: Portfolio = {
    cards: [
      card('eski', 1, {}, { inactive: true }),
      card('yeni', 20, { '2026-05-20': 100_000 }),
      card('bekleyen', 1, { '2026-05-01': 100_000 }),
      card('ek', 1, {}, { parent_card_id: 'yeni' }),
    ],
  };
  const choices = statementCardChoices(activeOf(stateOf(cards, { yeni: { name: 'Yeni', bank_id: 'garanti', last4: '5555' } }), ctx), ctx);

  it('put cards awaiting a statement first and inactive cards last, leaving out supplementary cards', () => {
    expect(choices.map((choice) => [choice.ref, choice.awaitingStatement, choice.inactive, choice.note])).toEqual([
      ['bekleyen', true, false, 'Kesim geçti, ekstre bekleniyor'],
      ['yeni', false, false, 'Son ödeme 1 Haz'],
      ['eski', false, true, 'Ekstre girilmedi'],
    ]);
    expect(choices[1]!.subtitle).toBe('Garanti · •••• 5555 · Kişisel');
    expect(filterStatementCards(choices, { q: 'garanti 5555' }).map((choice) => choice.ref)).toEqual(['yeni']);
  });
});
