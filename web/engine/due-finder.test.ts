import { describe, expect, it } from 'vitest';
import { rankCardsForSpending, type DueFinderRequest } from './due-finder';
import { MoneyError } from './errors';
import type { CardAccount } from './portfolio';
import { card, context, terms } from './test-cards';

const ctx = context('2025-06-15');

// A card with a limit of 1,000 lira and a known current debt.
function ready(source_id: string, cutDay: number, debt = 0, extra: Partial<CardAccount> = {}): CardAccount {
  return card({
    source_id,
    limit: 100_000,
    terms: [terms(cutDay, 'offset_days', 10)],
    balance_snapshots: [{ as_of: '2025-06-01', amount: debt, entered_by: 'user' }],
    ...extra,
  });
}

const rank = (cards: CardAccount[], request: Partial<DueFinderRequest> = {}) =>
  rankCardsForSpending(cards, { amount: 5_000, ...request }, ctx, []);

describe('due finder ranking', () => {
  it('ranks by the days until the due date of the cut the purchase lands on', () => {
    const result = rank([ready('x', 15), ready('y', 20)], { date: '2025-06-15' });
    expect(result.options).toEqual([
      {
        source_id: 'y',
        statement_date: '2025-06-20',
        due_date: '2025-06-30',
        days: 15,
        available: 100_000,
        available_after: 95_000,
        status: 'exact',
      },
      {
        source_id: 'x',
        statement_date: '2025-06-15', // a spend on the cut day lands on that cut
        due_date: '2025-06-25',
        days: 10,
        available: 100_000,
        available_after: 95_000,
        status: 'exact',
      },
    ]);
    expect(result.best?.source_id).toBe('y');
    expect([result.date, result.amount, result.excluded]).toEqual(['2025-06-15', 5_000, []]);
  });

  it('orders equal waits by available limit, then by id', () => {
    const result = rank([ready('c', 15, 30_000), ready('b', 15), ready('a', 15)]);
    expect(result.options.map((o) => o.source_id)).toEqual(['a', 'b', 'c']);
  });

  it('moves the due date past holidays', () => {
    // Cut on Sunday 2025-06-01; five days later is a festival day.
    const result = rank([ready('x', 1, 0, { terms: [terms(1, 'offset_days', 5)] })], { date: '2025-06-01' });
    expect(result.options[0]).toMatchObject({ statement_date: '2025-06-01', due_date: '2025-06-10', days: 9 });
  });

  it('excludes each card with the first reason that applies, in card order', () => {
    const cards = [
      ready('inactive', 15, 0, { inactive: true, limit: null }),
      ready('no-limit', 15, 0, { limit: null, terms: [] }),
      card({ source_id: 'no-debt', limit: 100_000, terms: [terms(15)] }),
      ready('full', 15, 96_000, { terms: [] }),
      ready('no-terms', 15, 0, { terms: [] }),
      ready('no-rule', 15, 0, { terms: [terms(15, null, null)] }),
      ready('fits', 15, 95_000),
    ];
    const result = rank(cards);
    expect(result.excluded).toEqual([
      { source_id: 'inactive', reason: 'inactive', available: null },
      { source_id: 'no-limit', reason: 'limit_missing', available: null },
      { source_id: 'no-debt', reason: 'debt_unknown', available: null },
      { source_id: 'full', reason: 'insufficient_limit', available: 4_000 },
      { source_id: 'no-terms', reason: 'terms_missing', available: null },
      { source_id: 'no-rule', reason: 'due_rule_missing', available: null },
    ]);
    // A purchase of exactly the available amount still fits.
    expect(result.options).toMatchObject([{ source_id: 'fits', available: 5_000, available_after: 0 }]);
  });

  it('skips supplementary cards, other tax profiles and cards not asked for, without a reason', () => {
    const cards = [
      ready('main', 15),
      ready('extra', 20, 0, { parent_card_id: 'main' }),
      ready('firm', 20, 0, { tax_profile: 'commercial' }),
      ready('home', 20, 0, { tax_profile: 'individual', inactive: true }),
    ];
    const ids = (request: Partial<DueFinderRequest>) => {
      const result = rank(cards, request);
      return [...result.options, ...result.excluded].map((entry) => entry.source_id);
    };
    expect(ids({})).toEqual(['firm', 'main', 'home']);
    expect(ids({ tax_profile: 'individual' })).toEqual(['main', 'home']);
    expect(ids({ tax_profile: 'commercial' })).toEqual(['firm']);
    expect(ids({ source_ids: ['home', 'extra'] })).toEqual(['home']);
    expect(rank(cards, { source_ids: [] })).toEqual({ date: '2025-06-15', amount: 5_000, options: [], best: null, excluded: [] });
  });

  it.each<[Partial<DueFinderRequest>, Error]>([
    [{ amount: -1 }, new MoneyError('negative_amount', 'amount negatif olamaz')],
    [{ amount: 1.5 }, new MoneyError('non_integer_money', 'amount tam sayı değil: 1.5')],
    [{ date: '2025-6-15' }, new RangeError('geçersiz tarih: 2025-6-15')],
  ])('refuses %j', (request, error) => {
    expect(() => rank([ready('x', 15)], request)).toThrow(error);
  });
});
