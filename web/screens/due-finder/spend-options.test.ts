import { describe, expect, it } from 'vitest';
import { cardPeriodItemId, filterByOwner, type CardEntry, type Payment, type Portfolio } from '../../engine';
import { card, ctx, stateOf } from '../../test-support/view-fixtures';
import { parseSpendAmount, spendOptionsModel, spendTopOptions, type SpendRequest } from './spend-options';
import { activeOf } from '../../test-support/shown-states';
import { app as benchApp, benchState } from '../../test-support/bench-portfolio';

// Today is Wednesday 17 June 2026. The fixture cards are cut on their day
// and fall due ten days later, with a limit of ₺50.000.

describe('the amount box', () => {
  it.each([
    ['₺ 50.000', 5_000_000],
    ['50.000 TL', 5_000_000],
    ['50.000 tl', 5_000_000],
    ['12,345', 1_234_500],
    ['12,34', 1_234],
    ['1.234,56', 123_456],
    ['0,005', 1],
    ['', null],
    ['-5', null],
    ['(5)', null],
    ['beş', null],
    ['99999999999999999', null],
  ])('%j reads as %j', (text, kurus) => {
    expect(parseSpendAmount(text)).toBe(kurus);
  });
});

const spend = (portfolio: Portfolio, request: Partial<SpendRequest> = {}, labels = {}) =>
  spendOptionsModel(activeOf(stateOf(portfolio, labels), ctx), ctx, { amount: 0, date: ctx.today, owner: '', tax: '', ...request });

/** A card whose last statement, of May, left `debt` of its limit used. */
const used = (id: string, day: number, debt: number, extra: Partial<CardEntry['account']> = {}) =>
  card(id, day, { [`2026-05-${String(day).padStart(2, '0')}`]: debt }, extra);

describe('the spend options', () => {
  it('counts a spend on the cut day toward that statement', () => {
    const { options } = spend({ cards: [used('K', 20, 0)] }, { date: '2026-06-20' });
    expect(options.map(({ statement, due, days, cut }) => ({ statement, due, days, cut }))).toEqual([
      { statement: '20 Haz', due: '30 Haz', days: 10, cut: 0 },
    ]);
    // A day later the spend waits for the July statement.
    expect(spend({ cards: [used('K', 20, 0)] }, { date: '2026-06-21' }).options[0]).toMatchObject({ statement: '20 Tem', cut: 29, days: 39 });
  });

  it('ranks equal waits by the larger available limit, then by the smaller id', () => {
    const cards = [used('B', 5, 0), used('A', 5, 0), used('C', 5, 0, { limit: 6_000_000 })];
    expect(spend({ cards }).options.map((option) => option.ref)).toEqual(['C', 'A', 'B']);
  });

  it('says why each card left out was left out, in the order the reasons are tested', () => {
    const cards: CardEntry[] = [
      used('pasif', 5, 0, { inactive: true, limit: null }),
      used('limitsiz', 5, 0, { limit: null }),
      card('borcsuz', 5),
      used('dolu', 5, 4_990_000),
      { account: { source_id: 'kesimsiz', limit: 100_000, terms: [], statements: [], balance_snapshots: [{ as_of: '2026-06-10', amount: 0, entered_by: 'user' }] } },
      used('kuralsiz', 5, 0, { terms: [{ statement_day: 5, due_rule: null, due_value: null, valid_from: null }] }),
      used('ek', 5, 0, { parent_card_id: 'dolu' }),
    ];
    const model = spend({ cards }, { amount: 50_000 }, { dolu: { name: 'Dolu kart' } });
    expect(model.excluded).toEqual([
      { ref: 'pasif', name: 'pasif', reason: 'pasif kart' },
      { ref: 'limitsiz', name: 'limitsiz', reason: 'limit eksik' },
      { ref: 'borcsuz', name: 'borcsuz', reason: 'borcu bilinmiyor' },
      { ref: 'dolu', name: 'Dolu kart', reason: 'limit yetmiyor (kullanılabilir yaklaşık ₺100)' },
      { ref: 'kesimsiz', name: 'kesimsiz', reason: 'kesim günü eksik' },
      { ref: 'kuralsiz', name: 'kuralsiz', reason: 'son ödeme kuralı eksik' },
    ]);
    // The supplementary card is skipped without a word.
    expect(model.cardCount).toBe(6);
    expect(model.options).toEqual([]);
  });

  it('ranks only the cards of the chosen profile and tax profile, and lists every profile', () => {
    const portfolio: Portfolio = {
      owners: [
        { id: 'ev', name: 'Ev', color: null },
        { id: 'dukkan', name: 'Dükkan', color: null },
      ],
      cards: [
        { ...used('E', 5, 0), owner_id: 'ev' },
        { ...used('D', 5, 0, { tax_profile: 'commercial' }), owner_id: 'dukkan' },
      ],
    };
    const refs = (request: Partial<SpendRequest>, p = portfolio) => spend(p, request).options.map((option) => option.ref);
    expect(refs({})).toEqual(['D', 'E']);
    expect(refs({ owner: 'ev' })).toEqual(['E']);
    expect(refs({ tax: 'commercial' })).toEqual(['D']);
    expect(refs({ tax: 'individual' })).toEqual(['E']);
    // The sidebar shows Ev, the panel asks for Dükkan: nothing is ranked.
    const evOnly = filterByOwner(portfolio, 'ev');
    const model = spend(evOnly, { owner: 'dukkan' });
    expect([model.cardCount, model.options.length]).toEqual([0, 0]);
    expect(model.owners).toEqual([
      { id: 'ev', name: 'Ev' },
      { id: 'dukkan', name: 'Dükkan' },
    ]);
    expect(spend(portfolio, { owner: 'ev' }).options[0]!.owner).toBe('Ev');
  });

  it('writes the available limit now and after the spend', () => {
    const [option] = spend({ cards: [used('K', 5, 1_000_000)] }, { amount: 250_000 }).options;
    expect([option!.available, option!.after]).toEqual(['₺40.000 (yaklaşık)', '₺37.500 (yaklaşık)']);
  });

  it('sees a payment on a card in its available limit, the other cards as they were', () => {
    // The same card objects in both states: what is kept for them must not hide the payment.
    const cards = [used('K', 5, 3_000_000), used('L', 6, 1_000_000)];
    const available = (portfolio: Portfolio) => Object.fromEntries(spend(portfolio).options.map((option) => [option.ref, option.available]));
    expect(available({ cards })).toEqual({ K: '₺20.000 (yaklaşık)', L: '₺40.000 (yaklaşık)' });
    const paid: Payment = { id: 'p', target_type: 'statement', target_id: cardPeriodItemId('K', '2026-05'), paid_on: ctx.today, kind: 'other', amount: 2_000_000 };
    expect(available({ cards, payments: [paid] })).toEqual({ K: '₺40.000 (yaklaşık)', L: '₺40.000 (yaklaşık)' });
  });

  it('reads a date that is not an ISO calendar date as today', () => {
    const today = spend({ cards: [used('K', 5, 0)] }).options[0];
    for (const date of ['', '2026-02-30', '17.06.2026']) {
      expect(spend({ cards: [used('K', 5, 0)] }, { date }).options[0]).toEqual(today);
    }
  });
});

describe('the best options only', () => {
  // Nine cards in two profiles; the larger amount leaves three out.
  const bench = benchState(3);
  const cards = (bench.portfolio.cards ?? []).map((entry, k) => ({ ...entry, owner_id: k % 3 === 0 ? 'dukkan' : 'ev' }));
  const owners = [
    { id: 'ev', name: 'Ev', color: null },
    { id: 'dukkan', name: 'Dükkan', color: null },
  ];
  const state = activeOf({ ...bench, portfolio: { ...bench.portfolio, owners, cards } }, benchApp);
  it.each([
    ['any card', { amount: 0, owner: '' }],
    ['an amount some cards have no room for', { amount: 10_000_000, owner: '' }],
    ['one profile', { amount: 0, owner: 'ev' }],
  ])('are the first of every option, counted alike: %s', (_, asked) => {
    const request: SpendRequest = { date: benchApp.today, tax: '', ...asked };
    const all = spendOptionsModel(state, benchApp, request);
    expect(all.optionCount).toBe(all.options.length);
    expect(all.options.length).toBeGreaterThan(4);
    for (const count of [0, 1, 4, all.options.length + 1]) {
      expect(spendTopOptions(state, benchApp, request, count)).toEqual({ ...all, options: all.options.slice(0, count) });
    }
  });
});
