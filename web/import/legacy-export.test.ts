import { describe, expect, it } from 'vitest';
import { uuidV5 } from '../engine';
import { defaultOwner, ownerColors, ownerIdOf } from '../state/profiles';
import type { AppState } from '../state/store';
import { importLegacyJson, isLegacyExport, LEGACY_ID_NAMESPACE, legacyAmountToMinor, type LegacyExport } from './legacy-export';
import { legacyResultText } from './result-texts';
import { bankGradients } from '../state/label-gradients';

const TODAY = '2026-11-14';
const fresh: AppState = { portfolio: {}, labels: new Map() };

/** An older export of a household: a personal and a business owner, their cards, a log of transactions. */
const household: LegacyExport = {
  owners: [
    { id: 'o1', name: 'Ayşe', color: '#112233', owner_type: 'personal' },
    { id: 'o2', name: 'Ayşe Kırtasiye', owner_type: 'business' },
  ],
  cards: [
    // A supplementary card listed before its main card.
    { id: 'c2', bank: 'Garanti', nickname: 'Eşimin kartı', statement_day: 3, due_day: 13, parent_card_id: 'c1', current_debt: 99, owner_id: 'o1' },
    { id: 'c1', bank: 'Garanti BBVA', nickname: ' Bonus ', statement_day: 3, due_day: 13, limit_amount: '50000,5', current_debt: 1234.56, last4: '4321', network: 'master', owner_id: 'o1' },
    { id: 'c3', bank: 'İş Bankası', statement_day: 20, due_day: 30, current_debt: '2500', network: 'diners', is_active: false, owner_id: 'o2' },
    { id: 'c4', bank: 'Akbank', statement_day: 0, due_day: 10 },
    { id: 'c5', bank: 'Akbank', statement_day: 5, due_day: 15, parent_card_id: 'yok' },
  ],
  transactions_count: 812,
};

const cardIds = (state: AppState) => (state.portfolio.cards ?? []).map((c) => c.account.source_id);
const card = (state: AppState, id: string) => state.portfolio.cards!.find((c) => c.account.source_id === id)!;
const counts = ({ state: _, ...rest }: ReturnType<typeof importLegacyJson>) => rest;

describe('importLegacyJson', () => {
  it('into a portfolio without profiles: the personal owner becomes "kisisel", main cards first, skips counted apart', () => {
    const result = importLegacyJson(fresh, household, TODAY);
    const { state } = result;
    expect(counts(result)).toEqual({ sahip: 2, kart: 3, guncellenen: 0, atlanan: 1, anaKartsiz: 1, hareket: 812 });
    expect(legacyResultText(result)).toBe(
      '3 kart ve 2 profil eklendi, 1 kart atlandı (kesim/son ödeme günü eksik), 1 ek kart atlandı (ana kartı yok). 812 hareket (harcama/ödeme günlüğü) aktarılmadı; yeni uygulama ödemeleri ekstreye bağlar.',
    );
    expect(state.portfolio.owners).toEqual([
      { id: 'kisisel', name: 'Ayşe', color: '#112233' },
      { id: 'o2', name: 'Ayşe Kırtasiye', color: ownerColors[2] },
    ]);
    expect(cardIds(state)).toEqual(['c1', 'c3', 'c2']);
    expect(cardIds(state).map((id) => state.labels.get(id)?.updated_at)).toEqual([TODAY, TODAY, TODAY]);
    expect(card(state, 'c1')).toMatchObject({
      owner_id: 'kisisel',
      account: {
        limit: 5_000_050,
        tax_profile: 'individual',
        terms: [{ statement_day: 3, due_rule: 'fixed_day', due_value: 13 }],
        balance_snapshots: [{ as_of: TODAY, amount: 123_456 }],
      },
    });
    expect(state.labels.get('c1')).toMatchObject({ name: 'Bonus', bank_id: 'garanti', last4: '4321', network: 'mastercard' });
    // A supplementary card: no limit and no balance of its own, follows its main card's profile.
    expect(card(state, 'c2').account).toMatchObject({ parent_card_id: 'c1', limit: null });
    expect(card(state, 'c2').account.balance_snapshots).toBeUndefined();
    expect(ownerIdOf(state.portfolio, 'c2')).toBe('kisisel');
    expect(card(state, 'c3')).toMatchObject({ owner_id: 'o2', account: { tax_profile: 'commercial', inactive: true } });
    expect(state.labels.get('c3')).toMatchObject({ name: 'İş' });
    expect(state.labels.get('c3')!.network).toBeUndefined();
  });

  it('into a portfolio with profiles: every new owner becomes a profile of its own', () => {
    const withProfile: AppState = { portfolio: { owners: [defaultOwner] }, labels: new Map() };
    const { state, sahip } = importLegacyJson(withProfile, household, TODAY);
    expect(sahip).toBe(2);
    expect(state.portfolio.owners!.map((o) => [o.id, o.name, o.color])).toEqual([
      ['kisisel', 'Kişisel', defaultOwner.color],
      ['o1', 'Ayşe', '#112233'],
      ['o2', 'Ayşe Kırtasiye', ownerColors[2]],
    ]);
    expect(card(state, 'c1').owner_id).toBe('o1');
  });

  it('a second run adds only what is new, refreshes changed debts, and keeps the merged owner merged', () => {
    const first = importLegacyJson(fresh, household, TODAY).state;
    const later: LegacyExport = {
      ...household,
      cards: [
        ...household.cards.map((c) => ((c as { id: string }).id === 'c1' ? { ...(c as object), current_debt: 2000 } : c)),
        { id: 'c6', bank: 'ING', statement_day: 8, due_day: 18, owner_id: 'o1' },
      ],
    };
    const second = importLegacyJson(first, later, '2026-11-20');
    expect(counts(second)).toEqual({ sahip: 0, kart: 1, guncellenen: 1, atlanan: 1, anaKartsiz: 1, hareket: 812 });
    expect(second.state.portfolio.owners).toEqual(first.portfolio.owners);
    expect(cardIds(second.state)).toEqual(['c1', 'c3', 'c2', 'c6']);
    expect(card(second.state, 'c1').account.balance_snapshots).toEqual([
      { as_of: TODAY, amount: 123_456, entered_by: 'user' },
      { as_of: '2026-11-20', amount: 200_000, entered_by: 'user' },
    ]);
    expect(card(second.state, 'c6').owner_id).toBe('kisisel');

    const third = importLegacyJson(second.state, later, '2026-11-21');
    expect(counts(third)).toMatchObject({ sahip: 0, kart: 0, guncellenen: 0 });
    expect(third.state.portfolio.cards).toEqual(second.state.portfolio.cards);
  });

  it('keeps ids the records can hold, replaces others by a stable UUID, and follows the replaced ids', () => {
    const exp: LegacyExport = {
      owners: [{ id: 'sahip|1', name: 'Ev', owner_type: 'personal' }, { id: 'x'.repeat(65), name: { adı: 'Ofis' } }],
      cards: [
        { id: '__proto__', bank: 'Akbank', statement_day: 1, due_day: 11, owner_id: 'x'.repeat(65) },
        { id: 'a|b', bank: 'Akbank', statement_day: '7', due_day: 17, parent_card_id: '__proto__' },
        { id: 'kart\u0000', bank: 'Akbank', statement_day: 2, due_day: 12, parent_card_id: 'a|b', owner_id: 'sahip|1' },
      ],
    };
    const { state } = importLegacyJson({ portfolio: { owners: [defaultOwner] }, labels: new Map() }, exp, TODAY);
    const uuid = (id: string) => uuidV5(id, LEGACY_ID_NAMESPACE);
    expect(cardIds(state)).toEqual(['__proto__', uuid('a|b'), uuid('kart\u0000')]);
    expect(card(state, uuid('a|b')).account.parent_card_id).toBe('__proto__');
    expect(card(state, uuid('kart\u0000')).account.parent_card_id).toBe(uuid('a|b'));
    expect(state.portfolio.owners!.map((o) => [o.id, o.name])).toEqual([
      ['kisisel', 'Kişisel'],
      [uuid('sahip|1'), 'Ev'],
      [uuid('x'.repeat(65)), 'Profil'],
    ]);
    expect(card(state, '__proto__').owner_id).toBe(uuid('x'.repeat(65)));
    expect(Object.getPrototypeOf(state.portfolio.cards![0])).toBe(Object.prototype);
  });

  it.each([
    ['day 45', { statement_day: 45, due_day: 10 }],
    ['a fractional day', { statement_day: 5.5, due_day: 10 }],
    ['a day as an object', { statement_day: 5, due_day: { gun: 10 } }],
    ['a missing due day', { statement_day: 5 }],
  ])('skips a card with %s', (_, days) => {
    const result = importLegacyJson(fresh, { cards: [{ id: 'k', bank: 'Akbank', ...days }] }, TODAY);
    expect([result.kart, result.atlanan]).toEqual([0, 1]);
    expect(result.state.portfolio.cards).toBeUndefined();
  });

  it('takes no colour, name or amount it cannot use', () => {
    const exp: LegacyExport = {
      owners: [
        { id: 'p', name: 'Ev', color: 'url(x)', owner_type: 'personal' },
        { id: 'q', name: 'Dükkânın uzun adı, kırk karakteri geçen bir ad burada', color: 'red' },
      ],
      cards: [
        { id: 'k', bank: 12, nickname: ['x'], statement_day: 5, due_day: 15, limit_amount: -100, current_debt: 1e300, owner_id: 'q' },
      ],
      transactions_count: 'çok',
    };
    const { state, hareket } = importLegacyJson(fresh, exp, TODAY);
    expect(hareket).toBe(0);
    expect(state.portfolio.owners).toEqual([
      { id: 'kisisel', name: 'Ev', color: defaultOwner.color },
      { id: 'q', name: 'Dükkânın uzun adı, kırk karakteri geçen', color: ownerColors[2] },
    ]);
    expect(card(state, 'k').account).toMatchObject({ limit: null });
    expect(card(state, 'k').account.balance_snapshots).toBeUndefined();
    expect(state.labels.get('k')).toMatchObject({ name: 'Banka', bank_id: 'diger', gradient: bankGradients[0]!.css });
  });
});

describe('legacyAmountToMinor', () => {
  it.each([
    [null, null],
    ['', null],
    ['  ', null],
    [undefined, null],
    [true, null],
    [1234.56, 123_456],
    ['1234,56', 123_456],
    ['1.005', 101],
    [1.005, 101],
    [0.125, 13],
    ['12,3,4', null],
    ['abc', null],
    [Number.NaN, null],
    [Number.POSITIVE_INFINITY, null],
    [-5, null],
    [-0, 0],
    [1e300, null],
  ])('%j → %j', (value, minor) => {
    expect(legacyAmountToMinor(value)).toBe(minor);
  });
});

describe('isLegacyExport', () => {
  it.each([
    [{ cards: [] }, true],
    [{ cards: {} }, false],
    [[{ cards: [] }], false],
    [null, false],
    ['cards', false],
  ])('%j → %s', (value, expected) => {
    expect(isLegacyExport(value)).toBe(expected);
  });
});
