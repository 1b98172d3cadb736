import { describe, expect, it } from 'vitest';
import { cardPeriodItem, minimumDueInMonth, type CardPeriodItem } from './card-period';
import { cardPeriodItemId } from './card-statements';
import type { Payment } from './payments';
import type { CardAccount } from './portfolio';
import { statementView } from './statement-view';
import { card, context, payment, statement, terms } from './test-cards';

// Today 2025-06-20; cut on the 15th, due ten days later; May's statement is
// the last one entered.
const ctx = context('2025-06-20');
const may = statement('may', '2025-05-15', 10_000);
const k = card({ terms: [terms(15)], statements: [may] });

const pick = (item: CardPeriodItem, keys: (keyof CardPeriodItem)[]) =>
  Object.fromEntries(keys.map((key) => [key, item[key]]));
const KEYS: (keyof CardPeriodItem)[] = [
  'basis',
  'statement_id',
  'statement_date',
  'due_date',
  'amount',
  'status',
  'minimum',
  'minimum_status',
  'verified_by',
  'included_in_totals',
];

describe('card item of a month', () => {
  it.each([
    ['2025-04', ['none', null, '2025-04-15', '2025-04-25', null, 'unknown', null, 'unknown', null, false]],
    ['2025-05', ['statement', 'may', '2025-05-15', '2025-05-26', 10_000, 'exact', 2_000, 'estimated', 'user', true]],
    ['2025-06', ['last_known', 'may', '2025-06-15', '2025-06-25', 10_000, 'unverified', 2_000, 'unverified', null, true]],
    ['2025-07', ['projection', 'may', '2025-07-15', '2025-07-25', 10_000, 'estimated', 2_000, 'estimated', null, true]],
  ])('%s', (period, values) => {
    const item = cardPeriodItem(k, period, ctx, []);
    expect(pick(item, KEYS)).toEqual(Object.fromEntries(KEYS.map((key, i) => [key, values[i]])));
    expect(item.item_ref).toBe(`card|k1|${period}`);
    expect(item.item_id).toBe(cardPeriodItemId('k1', period));
    expect([item.credit_offset, item.offset_applied, item.statement_conflict]).toEqual([0, false, false]);
  });

  it('matches the statement view for a month with its statement', () => {
    const paid = [payment('2025-05', 3_000, '2025-05-20')];
    const item = cardPeriodItem(k, '2025-05', ctx, paid);
    const view = statementView(k, may, paid, ctx);
    expect(item).toMatchObject({
      paid_amount: view.paid_amount,
      remaining: 7_000,
      minimum_remaining: 0,
      paid: false,
      overpaid: 0,
      reconcile_warning: false,
    });
    expect(view).toMatchObject({ remaining: 7_000, minimum: 2_000, minimum_rate_bp: 2000, target_id: item.item_id });
  });

  it('uses the last of two statements cut in one month and flags the conflict', () => {
    const two = card({ terms: [terms(15)], statements: [statement('b', '2025-05-15', 4_000), statement('a', '2025-05-10', 3_000)] });
    const item = cardPeriodItem(two, '2025-05', ctx, [payment('2025-05', 4_000, '2025-05-20')]);
    expect(item).toMatchObject({ statement_id: 'b', statement_conflict: true, amount: 4_000, remaining: 0, paid: true });
  });

  it('computes a carried minimum afresh instead of copying the entered one', () => {
    const entered = card({ terms: [terms(15)], statements: [statement('may', '2025-05-15', 10_000, { minimum_amount: 5_000 })] });
    expect(cardPeriodItem(entered, '2025-05', ctx, []).minimum).toBe(5_000);
    expect(cardPeriodItem(entered, '2025-06', ctx, []).minimum).toBe(2_000);
    const noLimit = card({ ...entered, limit: null });
    expect(cardPeriodItem(noLimit, '2025-06', ctx, [])).toMatchObject({ minimum: null, minimum_status: 'unknown', status: 'unverified' });
  });

  it('lowers the projection by an overpayment carried into the month', () => {
    // Paid after June's cut, so the 2,000 credit waits for July.
    const overpaid = [payment('2025-05', 12_000, '2025-06-16')];
    expect(cardPeriodItem(k, '2025-06', ctx, overpaid)).toMatchObject({ amount: 10_000, offset_applied: false });
    expect(cardPeriodItem(k, '2025-07', ctx, overpaid)).toMatchObject({
      amount: 8_000,
      credit_offset: 2_000,
      offset_applied: true,
      minimum: 1_600,
    });
    expect(cardPeriodItem(k, '2025-05', ctx, overpaid)).toMatchObject({ overpaid: 2_000, remaining: 0 });
  });

  it('reconciles payments against the period item', () => {
    const item = cardPeriodItem(k, '2025-06', ctx, [payment('2025-06', 500, '2025-06-21')]);
    expect(item).toMatchObject({ paid_amount: 500, remaining: 9_500, minimum_remaining: 1_500, paid: false });
  });

  it('treats a card without cut dates as unknown', () => {
    expect(cardPeriodItem(card(), '2025-06', ctx, [])).toMatchObject({
      basis: 'none',
      statement_date: null,
      due_date: null,
      amount: null,
    });
    // Cut day known from the statement, but no due rule.
    expect(cardPeriodItem(card({ statements: [may] }), '2025-07', ctx, [])).toMatchObject({
      basis: 'projection',
      statement_date: '2025-07-15',
      due_date: null,
    });
    // An undated statement alone is carried, its cut never known.
    const undated = card({ statements: [statement('u', null, 700, { entered_by: 'import' })] });
    expect(cardPeriodItem(undated, '2025-06', ctx, [])).toMatchObject({ basis: 'last_known', amount: 700, status: 'unverified' });
  });

  it('gives a supplementary card an empty item billed elsewhere', () => {
    const item = cardPeriodItem(card({ ...k, parent_card_id: 'k0' }), '2025-05', ctx, []);
    expect(item).toMatchObject({
      basis: 'supplementary',
      amount: 0,
      status: 'exact',
      minimum: 0,
      minimum_status: 'exact',
      statement_date: null,
      due_date: null,
      statement_id: null,
      included_in_totals: false,
    });
  });
});

describe('minimums due in a month', () => {
  const dues = (c: CardAccount, month: string, payments: Payment[] = []) =>
    minimumDueInMonth(c, month, ctx, payments).map((d) => [d.period, d.basis, d.due_date, d.amount, d.status, d.remaining]);

  it('counts the item whose due date falls in the month', () => {
    expect(dues(k, '2025-06', [payment('2025-06', 500, '2025-06-21')])).toEqual([
      ['2025-06', 'last_known', '2025-06-25', 2_000, 'unverified', 1_500],
    ]);
    expect(dues(k, '2025-05')).toEqual([['2025-05', 'statement', '2025-05-26', 2_000, 'estimated', 2_000]]);
  });

  it('finds a statement of an earlier month falling due in this one', () => {
    const late = card({ terms: [terms(28, 'fixed_day', 10)], statements: [statement('may', '2025-05-28', 10_000)] });
    expect(dues(late, '2025-06')).toEqual([['2025-05', 'statement', '2025-06-10', 2_000, 'estimated', 2_000]]);
  });

  it('puts a cut without a due rule in the following month, amount unknown', () => {
    const noRule = card({ statements: [may] });
    expect(dues(noRule, '2025-06')).toEqual([['2025-05', 'statement', null, null, 'unknown', null]]);
    expect(dues(noRule, '2025-07')).toEqual([['2025-06', 'last_known', null, null, 'unknown', null]]);
  });

  it('keeps months without anything to go on only for a card without statements', () => {
    const fresh = card({ terms: [terms(15)] });
    expect(dues(fresh, '2025-06')).toEqual([['2025-06', 'none', '2025-06-25', null, 'unknown', null]]);
    expect(dues(k, '2025-04')).toEqual([]);
  });

  it('gives a supplementary card nothing', () => {
    expect(minimumDueInMonth(card({ ...k, parent_card_id: 'k0' }), '2025-06', ctx, [])).toEqual([]);
  });
});
