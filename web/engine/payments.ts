// Payments are immutable records aimed at one payable item. They are never
// edited or deleted: a mistaken payment is cancelled by a reversal. The same
// record may arrive more than once (synced from another device, written
// again), so every reader first reduces the list to one copy per id.

import type { IsoDate } from './dates';
import { compareText, parseIsoDate } from './dates';
import { MoneyError, type MoneyErrorCode } from './errors';
import type { Money } from './money';
import { checkMoney, toSafeNumber } from './money';

export type TargetType = 'statement' | 'overdraft' | 'obligation_item';
export type AmountKind = 'full' | 'minimum' | 'partial' | 'other';
export type PaymentKind = AmountKind | 'mark_paid' | 'reversal';

export interface Payment {
  id: string;
  target_type: TargetType;
  target_id: string; // the ItemId of the paid item, or an undated statement's own id
  paid_on: IsoDate;
  kind: PaymentKind;
  amount: Money | null; // positive for the amount kinds, null for mark_paid and reversal
  reverses?: string; // reversals only: the cancelled payment's id
  device_id?: unknown;
  user_id?: string;
}

export interface PaymentBase {
  id: string;
  target_type: TargetType;
  target_id: string;
  paid_on: IsoDate;
  device_id?: unknown;
  user_id?: string;
}

export type ReversalBase = Omit<PaymentBase, 'target_type' | 'target_id'> & Partial<PaymentBase>;

export type PaymentCheck =
  | { ok: true; value: Money }
  | { ok: false; error: MoneyErrorCode; field: string; message: string };

export type MadePayment = { ok: true; value: Payment } | Extract<PaymentCheck, { ok: false }>;

export interface ReconcileRequest {
  target_id: string;
  due: Money | null;
  minimum?: Money | null;
}

export interface ReconcileResult {
  target_id: string;
  due: Money | null;
  records_kept: number;
  unique_payments: number;
  effective_paid: Money | null;
  remaining: Money | null;
  overpaid: Money | null;
  paid: boolean;
  reconcile_warning: boolean;
  orphan_reversals: number;
  invalid_records: number;
  minimum_gross?: Money | null;
  minimum_remaining?: Money | null;
}

export function checkPaymentAmount(amount: unknown, field = 'amount'): PaymentCheck {
  let value: Money;
  try {
    value = checkMoney(amount, field);
  } catch (error) {
    if (error instanceof MoneyError) return { ok: false, error: error.code, field, message: error.message };
    throw error;
  }
  if (value === 0) return { ok: false, error: 'zero_payment', field, message: `${field} sıfır olamaz` };
  return { ok: true, value };
}

function baseRecord(base: PaymentBase): Pick<Payment, 'id' | 'target_type' | 'target_id' | 'paid_on' | 'device_id' | 'user_id'> {
  parseIsoDate(base.paid_on);
  if (typeof base.id !== 'string' || base.id === '') throw new RangeError('ödeme kimliği boş');
  if (typeof base.target_id !== 'string' || base.target_id === '') throw new RangeError('hedef kimliği boş');
  const record: Pick<Payment, 'id' | 'target_type' | 'target_id' | 'paid_on' | 'device_id' | 'user_id'> = {
    id: base.id,
    target_type: base.target_type,
    target_id: base.target_id,
    paid_on: base.paid_on,
  };
  if (base.device_id !== undefined) record.device_id = base.device_id;
  if (base.user_id !== undefined) {
    if (typeof base.user_id !== 'string' || base.user_id === '') throw new RangeError('kullanıcı kimliği boş');
    record.user_id = base.user_id;
  }
  return record;
}

// A failing amount is returned rather than thrown, so a form can show it.
export function makePayment(base: PaymentBase, amount: unknown, kind: AmountKind = 'other'): MadePayment {
  const check = checkPaymentAmount(amount);
  if (!check.ok) return check;
  return { ok: true, value: { ...baseRecord(base), kind, amount: check.value } };
}

export function makeMarkPaid(base: PaymentBase): Payment {
  return { ...baseRecord(base), kind: 'mark_paid', amount: null };
}

export function makeReversal(payment: Payment, base: ReversalBase): Payment {
  if (payment.kind === 'reversal') throw new RangeError('ters kaydın ters kaydı yazılamaz');
  if (base.id === payment.id) throw new RangeError('ters kayıt aynı kimliği taşıyamaz');
  const record = baseRecord({ ...base, target_type: payment.target_type, target_id: payment.target_id });
  return { ...record, kind: 'reversal', amount: null, reverses: payment.id };
}

// The record's [key, value] pairs sorted by key, as compact JSON; absent
// values are written as null.
export function paymentSortKey(payment: Payment): string {
  const pairs = Object.entries(payment).sort(([a], [b]) => compareText(a, b));
  return JSON.stringify(pairs.map(([key, value]) => [key, value === undefined ? null : value]));
}

export function comparePayments(a: Payment, b: Payment): number {
  return compareText(a.paid_on, b.paid_on) || compareText(a.id, b.id);
}

// One copy per id: of differing copies the one with the smaller canonical text
// stays, so every device keeps the same one whatever order they arrived in.
// Canonical texts are worked out only for ids that arrive more than once.
export function dedupePayments(payments: readonly Payment[]): Payment[] {
  // Most items have one payment or none: nothing to choose or sort.
  if (payments.length <= 1) return [...payments];
  return [...uniquePaymentsById(payments).values()].sort(comparePayments);
}

/** The copy `dedupePayments` keeps of each id, by id, in the order the ids first arrive. */
export function uniquePaymentsById(payments: readonly Payment[]): Map<string, Payment> {
  const kept = new Map<string, Payment>();
  const keys = new Map<string, string>();
  for (const payment of payments) {
    const held = kept.get(payment.id);
    if (!held) {
      kept.set(payment.id, payment);
      continue;
    }
    let heldKey = keys.get(payment.id);
    if (heldKey === undefined) keys.set(payment.id, (heldKey = paymentSortKey(held)));
    const key = paymentSortKey(payment);
    if (key < heldKey) {
      kept.set(payment.id, payment);
      keys.set(payment.id, key);
    }
  }
  return kept;
}

/** The payments by the target they are aimed at, each target's in list order. */
export function paymentsByTargetOf(payments: readonly Payment[]): Map<string, Payment[]> {
  const byTarget = new Map<string, Payment[]>();
  for (const payment of payments) {
    const list = byTarget.get(payment.target_id);
    if (list) list.push(payment);
    else byTarget.set(payment.target_id, [payment]);
  }
  return byTarget;
}

/** The same payment records in the same order. */
export function samePayments(a: readonly Payment[], b: readonly Payment[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

export function paymentsForTarget(payments: readonly Payment[], targetId: string): Payment[] {
  // Most lists are one item's own, aimed at the target already.
  return dedupePayments(payments.every((payment) => payment.target_id === targetId) ? payments : payments.filter((payment) => payment.target_id === targetId));
}

function atLeastZero(value: bigint): Money {
  return toSafeNumber(value > 0n ? value : 0n);
}

// What reconciling gives when there is nothing to reconcile: nothing paid, all
// of the due amount and of the minimum left. Most items' targets have no
// payment, and the figures ask for each of them.
function nothingPaid(request: ReconcileRequest, due: Money | null): ReconcileResult {
  const result: ReconcileResult = {
    target_id: request.target_id,
    due,
    records_kept: 0,
    unique_payments: 0,
    effective_paid: 0,
    remaining: due,
    overpaid: due === null ? null : 0,
    paid: due === 0,
    reconcile_warning: false,
    orphan_reversals: 0,
    invalid_records: 0,
  };
  if ('minimum' in request) {
    const minimum = request.minimum ?? null;
    if (minimum !== null) checkMoney(minimum, 'minimum');
    result.minimum_gross = minimum;
    result.minimum_remaining = minimum;
  }
  return result;
}

export function reconcilePayments(payments: readonly Payment[], request: ReconcileRequest): ReconcileResult {
  const due = request.due ?? null;
  if (due !== null) checkMoney(due, 'due');
  if (payments.length === 0) return nothingPaid(request, due);
  const records = paymentsForTarget(payments, request.target_id);
  const byId = new Map(records.map((payment) => [payment.id, payment]));

  const cancelled = new Set<string>();
  let orphanReversals = 0;
  for (const record of records) {
    if (record.kind !== 'reversal') continue;
    const target = record.reverses === undefined ? undefined : byId.get(record.reverses);
    if (target && target.kind !== 'reversal') cancelled.add(target.id);
    else orphanReversals += 1;
  }

  let markPaid = false;
  let validCount = 0;
  let invalidRecords = 0;
  let sum = 0n;
  for (const record of records) {
    if (record.kind === 'reversal' || cancelled.has(record.id)) continue;
    if (record.kind === 'mark_paid') {
      markPaid = true;
      continue;
    }
    const check = checkPaymentAmount(record.amount);
    if (check.ok) {
      validCount += 1;
      sum += BigInt(check.value);
    } else {
      invalidRecords += 1;
    }
  }
  toSafeNumber(sum);

  const dueBig = due === null ? null : BigInt(due);
  const paidBig = markPaid ? (dueBig === null ? null : sum + dueBig) : sum;
  const effectivePaid = paidBig === null ? null : toSafeNumber(paidBig);
  const remaining = paidBig === null || dueBig === null ? null : atLeastZero(dueBig - paidBig);
  const overpaid = paidBig === null || dueBig === null ? null : atLeastZero(paidBig - dueBig);

  const result: ReconcileResult = {
    target_id: request.target_id,
    due,
    records_kept: records.length,
    unique_payments: validCount + (markPaid ? 1 : 0),
    effective_paid: effectivePaid,
    remaining,
    overpaid,
    paid: markPaid || remaining === 0,
    reconcile_warning: (markPaid && validCount > 0) || (dueBig !== null && validCount > 1 && sum > dueBig),
    orphan_reversals: orphanReversals,
    invalid_records: invalidRecords,
  };
  if ('minimum' in request) {
    const minimum = request.minimum ?? null;
    if (minimum !== null) checkMoney(minimum, 'minimum');
    result.minimum_gross = minimum;
    result.minimum_remaining = minimum === null || paidBig === null ? null : atLeastZero(BigInt(minimum) - paidBig);
  }
  return result;
}
