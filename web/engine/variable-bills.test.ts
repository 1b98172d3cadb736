import { describe, expect, it } from 'vitest';
import { itemIdOf } from './item-id';
import type { Occurrence } from './obligations';
import type { Payment } from './payments';
import { occurrenceRemaining, variablePaidAmount } from './variable-bills';

const key = { kind: 'recurring' as const, obligation_id: 'elektrik', original_date: '2026-03-20' };
const occurrence: Occurrence = {
  obligation_id: 'elektrik',
  number: 3,
  original_date: '2026-03-20',
  due_date: '2026-03-20',
  month: '2026-03',
  key,
  amount: 100_000,
  status: 'exact',
  variable: true,
};
const fixed: Occurrence = { ...occurrence, variable: undefined };

const record = (id: string, kind: Payment['kind'], amount: number | null, extra: Partial<Payment> = {}): Payment => ({
  id,
  target_type: 'obligation_item',
  target_id: itemIdOf(key),
  paid_on: '2026-03-20',
  kind,
  amount,
  ...extra,
});

describe('what is owed on an occurrence', () => {
  it.each<[string, Occurrence, Payment[], number | null, number | null]>([
    ['a variable bill paid more than expected', occurrence, [record('a', 'other', 123_400)], 123_400, 0],
    ['a variable bill not paid', occurrence, [], null, 100_000],
    ['a variable bill whose payment was reversed', occurrence, [record('a', 'other', 90_000), record('r', 'reversal', null, { reverses: 'a' })], null, 100_000],
    ['a variable bill marked paid', occurrence, [record('m', 'mark_paid', null)], 100_000, 0],
    ['a variable bill of unknown amount marked paid', { ...occurrence, amount: null }, [record('m', 'mark_paid', null)], 0, 0],
    ['a fixed bill paid in part', fixed, [record('a', 'other', 40_000)], null, 60_000],
    ['a payment of another item', fixed, [record('a', 'other', 40_000, { target_id: 'başka' })], null, 100_000],
    ['a placeholder without a key', { ...occurrence, key: null }, [record('a', 'other', 40_000)], null, 100_000],
  ])('%s', (_name, item, payments, paid, remaining) => {
    expect(variablePaidAmount(item, payments)).toBe(paid);
    expect(occurrenceRemaining(item, payments)).toBe(remaining);
  });
});
