import { describe, expect, it } from 'vitest';
import {
  checkPaymentAmount,
  dedupePayments,
  makeMarkPaid,
  makePayment,
  makeReversal,
  paymentSortKey,
  reconcilePayments,
  type Payment,
  type PaymentBase,
  type ReconcileResult,
} from './payments';

const T = 'target-1';
const base: PaymentBase = { id: 'p', target_type: 'statement', target_id: T, paid_on: '2025-03-10' };

let serial = 0;
function pay(amount: number | null, extra: Partial<Payment> = {}): Payment {
  serial += 1;
  return { ...base, id: `p${serial}`, kind: 'other', amount, ...extra };
}
const markPaid = (extra: Partial<Payment> = {}) => pay(null, { kind: 'mark_paid', ...extra });
const reversal = (of: Payment | string, extra: Partial<Payment> = {}) =>
  pay(null, { kind: 'reversal', reverses: typeof of === 'string' ? of : of.id, ...extra });

describe('constructors', () => {
  it('builds a payment, copying the optional ids only when given', () => {
    expect(makePayment(base, 500, 'minimum')).toEqual({ ok: true, value: { ...base, kind: 'minimum', amount: 500 } });
    const made = makePayment({ ...base, device_id: { n: 1 }, user_id: 'u1' }, 500);
    expect(made.ok && made.value).toEqual({ ...base, device_id: { n: 1 }, user_id: 'u1', kind: 'other', amount: 500 });
    expect(makeMarkPaid(base)).toEqual({ ...base, kind: 'mark_paid', amount: null });
  });

  it.each<[unknown, string, string]>([
    [0, 'zero_payment', 'amount sıfır olamaz'],
    [-5, 'negative_amount', 'amount negatif olamaz'],
    [1.5, 'non_integer_money', 'amount tam sayı değil: 1.5'],
    [2 ** 53, 'unsafe_integer', 'amount güvenli aralık dışında'],
  ])('returns the failed check for the amount %s', (amount, error, message) => {
    expect(makePayment(base, amount)).toEqual({ ok: false, error, field: 'amount', message });
  });

  it('checks the amount before the base fields', () => {
    expect(makePayment({ ...base, id: '' }, 0).ok).toBe(false);
    expect(checkPaymentAmount(0, 'tutar')).toEqual({ ok: false, error: 'zero_payment', field: 'tutar', message: 'tutar sıfır olamaz' });
  });

  it.each<[Partial<PaymentBase>, string]>([
    [{ paid_on: '2025-02-30' }, 'geçersiz tarih: 2025-02-30'],
    [{ paid_on: '2025-02-30', id: '' }, 'geçersiz tarih: 2025-02-30'],
    [{ id: '' }, 'ödeme kimliği boş'],
    [{ id: '', target_id: '' }, 'ödeme kimliği boş'],
    [{ target_id: '' }, 'hedef kimliği boş'],
    [{ user_id: '' }, 'kullanıcı kimliği boş'],
  ])('refuses the base fields %j', (change, message) => {
    expect(() => makePayment({ ...base, ...change }, 100)).toThrow(new RangeError(message));
    expect(() => makeMarkPaid({ ...base, ...change })).toThrow(new RangeError(message));
  });

  it('writes a reversal against the cancelled payment’s target', () => {
    const paid = pay(700, { target_type: 'overdraft', target_id: 'kmh-item' });
    expect(makeReversal(paid, { id: 'r1', paid_on: '2025-03-11', target_id: 'elsewhere' })).toEqual({
      id: 'r1',
      target_type: 'overdraft',
      target_id: 'kmh-item',
      paid_on: '2025-03-11',
      kind: 'reversal',
      amount: null,
      reverses: paid.id,
    });
    const undone = makeReversal(paid, { id: 'r1', paid_on: '2025-03-11' });
    expect(() => makeReversal(undone, { id: 'r2', paid_on: '2025-03-11' })).toThrow(
      new RangeError('ters kaydın ters kaydı yazılamaz'),
    );
    expect(() => makeReversal(paid, { id: paid.id, paid_on: '2025-03-11' })).toThrow(
      new RangeError('ters kayıt aynı kimliği taşıyamaz'),
    );
  });
});

describe('duplicates and order', () => {
  it('keeps the copy with the smaller canonical text whatever the input order', () => {
    // text order, not numeric: ["amount",100] sorts before ["amount",90]
    const a: Payment = { ...base, id: 'x', kind: 'other', amount: 90 };
    const b: Payment = { ...base, id: 'x', kind: 'other', amount: 100 };
    expect(paymentSortKey(b) < paymentSortKey(a)).toBe(true);
    expect(dedupePayments([a, b])).toEqual([b]);
    expect(dedupePayments([b, a])).toEqual([b]);
  });

  it('writes the canonical text with sorted keys and absent values as null', () => {
    const p = { id: 'x', target_type: 'statement', target_id: 't', paid_on: '2025-01-01', kind: 'reversal', amount: null, reverses: undefined } as unknown as Payment;
    expect(paymentSortKey(p)).toBe(
      '[["amount",null],["id","x"],["kind","reversal"],["paid_on","2025-01-01"],["reverses",null],["target_id","t"],["target_type","statement"]]',
    );
  });

  it('orders by day, then id', () => {
    const rows = [
      { ...base, id: 'b', paid_on: '2025-01-02', kind: 'other', amount: 1 },
      { ...base, id: 'c', paid_on: '2025-01-01', kind: 'other', amount: 1 },
      { ...base, id: 'a', paid_on: '2025-01-02', kind: 'other', amount: 1 },
    ] satisfies Payment[];
    expect(dedupePayments(rows).map((p) => p.id)).toEqual(['c', 'a', 'b']);
  });

  it('keeps an id named __proto__ like any other', () => {
    const odd = { ...base, id: '__proto__', kind: 'other', amount: 5 } satisfies Payment;
    expect(dedupePayments([odd, odd])).toEqual([odd]);
    expect(reconcilePayments([odd], { target_id: T, due: 10 }).remaining).toBe(5);
  });
});

describe('reconcilePayments', () => {
  type Figures = Partial<ReconcileResult>;
  it.each<[string, () => Payment[], number | null, Figures]>([
    ['two payments over the due', () => [pay(10_000), pay(5_000)], 12_000, { effective_paid: 15_000, remaining: 0, overpaid: 3_000, paid: true, reconcile_warning: true, unique_payments: 2 }],
    ['one payment over the due', () => [pay(15_000)], 12_000, { effective_paid: 15_000, remaining: 0, overpaid: 3_000, paid: true, reconcile_warning: false }],
    ['a partial payment', () => [pay(4_000)], 12_000, { effective_paid: 4_000, remaining: 8_000, overpaid: 0, paid: false }],
    ['mark-paid alone', () => [markPaid()], 12_000, { effective_paid: 12_000, remaining: 0, overpaid: 0, paid: true, unique_payments: 1, reconcile_warning: false }],
    ['mark-paid with a payment', () => [markPaid(), pay(5_000)], 12_000, { effective_paid: 17_000, overpaid: 5_000, paid: true, reconcile_warning: true, unique_payments: 2 }],
    ['mark-paid without a due', () => [markPaid(), pay(5_000)], null, { effective_paid: null, remaining: null, overpaid: null, paid: true }],
    ['payments without a due', () => [pay(300), pay(200)], null, { effective_paid: 500, remaining: null, overpaid: null, paid: false, reconcile_warning: false }],
    ['nothing against a zero due', () => [], 0, { effective_paid: 0, remaining: 0, paid: true, records_kept: 0 }],
    ['nothing against a due', () => [], 100, { effective_paid: 0, remaining: 100, paid: false }],
    ['invalid stored amounts', () => [pay(0), pay(-5), pay(1.5), pay(null), pay(40)], 100, { effective_paid: 40, invalid_records: 4, unique_payments: 1, records_kept: 5 }],
  ])('%s', (_, payments, due, figures) => {
    expect(reconcilePayments(payments(), { target_id: T, due })).toMatchObject({ target_id: T, due, ...figures });
  });

  it.each<[string, number | null, { minimum?: number | null }]>([
    ['a due', 12_000, {}],
    ['a zero due', 0, {}],
    ['no due', null, {}],
    ['a due and a minimum', 12_000, { minimum: 4_000 }],
    ['no due and an unknown minimum', null, { minimum: null }],
  ])('reads %s alike from no payments and from payments of other targets only', (_, due, minimum) => {
    const request = { target_id: T, due, ...minimum };
    const others = [pay(5_000, { target_id: 'target-2' }), markPaid({ target_id: 'target-3' })];
    expect(reconcilePayments([], request)).toEqual(reconcilePayments(others, request));
  });

  it('applies reversals once and counts the ones that cancel nothing', () => {
    const p1 = pay(5_000);
    const p2 = pay(3_000);
    const r1 = reversal(p1);
    const other = pay(9_000, { target_id: 'other' });
    const rows = [p1, p2, r1, reversal(p1), reversal(r1), reversal(other), reversal('missing'), other];
    expect(reconcilePayments(rows, { target_id: T, due: 10_000 })).toMatchObject({
      effective_paid: 3_000,
      remaining: 7_000,
      orphan_reversals: 3,
      unique_payments: 1,
      records_kept: 7,
    });
  });

  it('stops counting a reversed mark-paid', () => {
    const mark = markPaid();
    expect(reconcilePayments([mark, reversal(mark)], { target_id: T, due: 500 })).toMatchObject({ paid: false, remaining: 500 });
  });

  it('counts a copy synced twice once', () => {
    const p = pay(2_000);
    expect(reconcilePayments([p, { ...p }], { target_id: T, due: 5_000 })).toMatchObject({ effective_paid: 2_000, records_kept: 1 });
  });

  it.each<[string, () => Payment[], number | null, number | null | undefined]>([
    ['payments short of it', () => [pay(2_000), pay(500)], 10_000, 1_500],
    ['mark-paid with a due', () => [pay(500), markPaid()], 10_000, 0],
    ['mark-paid without a due', () => [markPaid()], null, null],
  ])('minimum 4000 with %s', (_, payments, due, minimumRemaining) => {
    expect(reconcilePayments(payments(), { target_id: T, due, minimum: 4_000 })).toMatchObject({
      minimum_gross: 4_000,
      minimum_remaining: minimumRemaining,
    });
  });

  it('reports a minimum only when one is asked for, even null', () => {
    expect(reconcilePayments([], { target_id: T, due: 1 })).not.toHaveProperty('minimum_gross');
    expect(reconcilePayments([], { target_id: T, due: 1, minimum: null })).toMatchObject({ minimum_gross: null, minimum_remaining: null });
  });

  it('refuses a bad due or minimum and an unsafe sum', () => {
    expect(() => reconcilePayments([], { target_id: T, due: -1 })).toThrow('due negatif olamaz');
    expect(() => reconcilePayments([], { target_id: T, due: 1, minimum: 0.5 })).toThrow('minimum tam sayı değil: 0.5');
    const huge = [pay(Number.MAX_SAFE_INTEGER), pay(1)];
    expect(() => reconcilePayments(huge, { target_id: T, due: null })).toThrow('unsafe_integer');
  });
});
