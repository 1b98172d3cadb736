import { describe, expect, it } from 'vitest';
import {
  cardInstallmentSpec,
  cardLinkedObligations,
  effectiveCard,
  inferredTerms,
  supplementaryCards,
} from './effective-card';
import type { CardInstallment, Obligation, Portfolio } from './portfolio';
import { card, statement, terms } from './test-cards';

function plan(id: string, source_id: string | null, extra: Partial<Obligation> = {}): Obligation {
  return {
    id,
    kind: 'installment',
    source_id,
    amount: 1_000,
    first_date: '2026-01-10',
    count: 6,
    end_date: null,
    billed_count: null,
    ...extra,
  };
}

const own = (obligation_id: string): CardInstallment => ({
  obligation_id,
  installment_amount: 500,
  count: 3,
  first_date: '2026-02-01',
  billed_count: 1,
});

describe('inferred terms', () => {
  it('reads the cut day and the days to the due date off the latest statement', () => {
    const k = card({ statements: [statement('old', '2026-02-05', 1), statement('s', '2026-03-05', 1, { due_date: '2026-03-15' })] });
    expect(inferredTerms(k)).toEqual({ statement_day: 5, due_rule: 'offset_days', due_value: 10, valid_from: null });
  });

  it.each([
    ['a latest statement without due date', card({ statements: [statement('s', '2026-03-05', 1)] })],
    ['a due date before the cut', card({ statements: [statement('s', '2026-03-05', 1, { due_date: '2026-03-04' })] })],
    ['only undated statements', card({ statements: [statement('s', null, 1, { due_date: '2026-03-15' })] })],
    ['terms of its own', card({ terms: [terms(1)], statements: [statement('s', '2026-03-05', 1, { due_date: '2026-03-15' })] })],
  ])('gives nothing for %s', (_, k) => {
    expect(inferredTerms(k)).toBeNull();
  });

  it('accepts a due date on the cut day', () => {
    const k = card({ statements: [statement('s', '2026-03-05', 1, { due_date: '2026-03-05' })] });
    expect(inferredTerms(k)?.due_value).toBe(0);
  });
});

describe('card installment spec', () => {
  const k = card({ statements: [statement('s', '2026-06-12', 1)] });

  it('copies a plan with a first date', () => {
    expect(cardInstallmentSpec(k, plan('o', 'k1', { billed_count: 2 }))).toEqual({
      obligation_id: 'o',
      installment_amount: 1_000,
      count: 6,
      first_date: '2026-01-10',
      billed_count: 2,
    });
  });

  it.each([
    [3, '2026-04-12'], // installment 3 fell on the latest statement
    [1, '2026-06-12'],
    [0, '2026-06-12'],
  ])('places a plan without a first date by its billed count %i', (billed_count, first_date) => {
    expect(cardInstallmentSpec(k, plan('o', 'k1', { first_date: null, billed_count }))?.first_date).toBe(first_date);
  });

  it.each<[string, Partial<Obligation>]>([
    ['no amount', { amount: null }],
    ['no count', { count: null }],
    ['another kind', { kind: 'recurring' }],
  ])('gives nothing for a plan with %s', (_, change) => {
    expect(cardInstallmentSpec(k, plan('o', 'k1', change))).toBeNull();
  });

  it('needs a statement and a billed count to place a plan without a first date', () => {
    const message = new RangeError('karta bağlı taksitte ilk tarih ya da ekstreye giren sayı gerekli: o');
    expect(() => cardInstallmentSpec(k, plan('o', 'k1', { first_date: null }))).toThrow(message);
    expect(() => cardInstallmentSpec(card(), plan('o', 'k1', { first_date: null, billed_count: 2 }))).toThrow(message);
  });
});

describe('effective card', () => {
  const main = card({
    source_id: 'main',
    installments: [own('main-own')],
    statements: [statement('s', '2026-03-05', 1, { due_date: '2026-03-15' })],
  });
  const extra = card({ source_id: 'extra', parent_card_id: 'main', installments: [own('extra-own')] });
  const other = card({ source_id: 'other', installments: [own('other-own')] });
  const portfolio: Portfolio = {
    cards: [{ account: extra }, { account: main }, { account: other }],
    obligations: [
      plan('on-extra', 'extra'),
      plan('no-amount', 'main', { amount: null }),
      plan('on-main', 'main'),
      plan('from-bank', 'bank'),
      plan('rent', 'main', { kind: 'recurring' }),
      plan('on-other', 'other'),
      plan('direct', null),
    ],
  };

  it('finds supplementary cards and the plans charged to the card or to them', () => {
    expect(supplementaryCards(portfolio, 'main').map((entry) => entry.account.source_id)).toEqual(['extra']);
    expect(supplementaryCards(portfolio, 'other')).toEqual([]);
    expect(cardLinkedObligations(portfolio, 'main').map((o) => o.id)).toEqual(['on-extra', 'no-amount', 'on-main', 'rent']);
  });

  it('gathers installments in order: own, supplementary cards, linked plans; and infers terms', () => {
    const effective = effectiveCard(portfolio, { account: main });
    expect(effective.installments?.map((i) => i.obligation_id)).toEqual(['main-own', 'extra-own', 'on-extra', 'on-main']);
    expect(effective.terms).toEqual([{ statement_day: 5, due_rule: 'offset_days', due_value: 10, valid_from: null }]);
    expect(effective.statements).toBe(main.statements);
    expect(main.installments).toHaveLength(1);
  });

  it('keeps the terms of a card that has them', () => {
    const withTerms = { ...other, terms: [terms(20)] };
    const effective = effectiveCard(portfolio, { account: withTerms });
    expect(effective.terms).toBe(withTerms.terms);
    expect(effective.installments?.map((i) => i.obligation_id)).toEqual(['other-own', 'on-other']);
    expect(effectiveCard({}, { account: card() })).toEqual({ ...card(), installments: [] });
  });
});
