import { describe, expect, it } from 'vitest';
import { stateOf } from '../../test-support/view-fixtures';
import { addCardRows, changeCardRow, checkCardRows, emptyCardRow, isCardRowFilled, type CardRowDraft, type CardRowsCheck } from './card-rows';

const row = (fields: Partial<CardRowDraft>): CardRowDraft => ({ ...emptyCardRow('ev'), ...fields });
const valid = row({ bank: 'ziraat', day: '11', due: '21' });

describe('the card table rows', () => {
  it.each<[string, Partial<CardRowDraft>, boolean]>([
    ['blank', {}, false],
    ['only the profile and kind changed', { owner: 'is', tax: 'commercial' }, false],
    ['a bank chosen', { bank: 'ziraat' }, true],
    ['a limit typed', { limit: '5' }, true],
  ])('%s: filled %s', (_, fields, filled) => {
    expect(isCardRowFilled(row(fields))).toBe(filled);
  });

  it('a value in the last row appends a blank row with the profile and kind that row had; an emptied field appends nothing', () => {
    const rows = [row({}), row({ owner: 'is', tax: 'commercial' })];
    const typed = changeCardRow(rows, 1, 'owner', 'ev');
    expect(typed.map((r) => [r.owner, r.tax])).toEqual([
      ['ev', 'individual'],
      ['ev', 'commercial'],
      ['is', 'commercial'],
    ]);
    expect(isCardRowFilled(typed[2]!)).toBe(false);
    expect(changeCardRow(rows, 0, 'name', 'Maaş')).toHaveLength(2);
    expect(changeCardRow(rows, 1, 'name', '')).toHaveLength(2);
  });

  it.each<[string, CardRowDraft[], CardRowsCheck['errors']]>([
    ['only a name', [row({ name: 'Maaş' })], [{ row: 1, field: 'bank', message: 'Banka seç' }]],
    ['an unknown bank', [row({ ...valid, bank: 'yok' })], [{ row: 1, field: 'bank', message: 'Banka seç' }]],
    ['no statement day', [row({ ...valid, day: '' })], [{ row: 1, field: 'day', message: 'Kesim günü: Bunu doldurman gerekiyor' }]],
    [
      'the second of two rows with due day 32',
      [valid, row({ ...valid, due: '32' })],
      [{ row: 2, field: 'due', message: 'Son ödeme günü: 1 ile 31 arasında bir gün yaz' }],
    ],
    ['an unreadable limit', [row({ ...valid, limit: 'on bin' })], [{ row: 1, field: 'limit', message: 'Limit: Tutar okunamadı; örnek: 1.250,50' }]],
    ['three digits', [row({ ...valid, last4: '482' })], [{ row: 1, field: 'last4', message: 'Son 4 hane: Yalnız 4 rakam yaz' }]],
    [
      'a full card number',
      [row({ ...valid, last4: '4111 1111 1111 1111' })],
      [{ row: 1, field: 'last4', message: 'Son 4 hane: Tam kart numarasını istemiyoruz; yalnız son 4 haneyi yaz' }],
    ],
  ])('%s: nothing is ready', (_, rows, errors) => {
    expect(checkCardRows(rows)).toEqual({ errors, ready: [] });
  });

  it('saves every filled row as a fixed-day card with its profile and kind; an empty name takes the bank chip; blank rows are skipped', () => {
    const rows = [
      row({ ...valid, limit: '25.000', last4: '4821', name: ' Maaş ' }),
      row({}),
      row({ bank: 'akbank', day: '27', due: '1', owner: 'is', tax: 'commercial' }),
    ];
    const checked = checkCardRows(rows);
    expect(checked.errors).toEqual([]);
    const state = addCardRows(
      stateOf({ owners: [{ id: 'ev', name: 'Ev', color: '#19b5a8' }, { id: 'is', name: 'İş', color: '#4c7dff' }] }),
      checked.ready.map((r, k) => ({ ...r, id: `c${k}` })),
    );
    const cards = state.portfolio.cards ?? [];
    expect(
      cards.map((c) => [c.account.source_id, c.owner_id, c.account.limit, c.account.terms, c.account.parent_card_id, c.account.tax_profile, c.rates]),
    ).toEqual([
      ['c0', 'ev', 2_500_000, [{ statement_day: 11, due_rule: 'fixed_day', due_value: 21, valid_from: null }], null, 'individual', undefined],
      ['c1', 'is', null, [{ statement_day: 27, due_rule: 'fixed_day', due_value: 1, valid_from: null }], null, 'commercial', undefined],
    ]);
    expect([state.labels.get('c0')?.name, state.labels.get('c0')?.last4, state.labels.get('c1')?.name, state.labels.get('c1')?.last4]).toEqual([
      'Maaş',
      '4821',
      'Akbank',
      undefined,
    ]);
  });
});
