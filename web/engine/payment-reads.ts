// Payments are one list for the whole portfolio, but every figure reads only
// the payments aimed at a few targets. The list is indexed by target once,
// and the figures kept for an item remember, target by target, which
// payments they read: a new list then re-derives only the items whose own
// payments changed, however many payments the portfolio holds.

import type { Payment } from './payments';

export type PaymentIndex = ReadonlyMap<string, readonly Payment[]>;

export const NO_PAYMENTS: readonly Payment[] = Object.freeze([]);

const indexes = new WeakMap<readonly Payment[], PaymentIndex>();
// The index built last: a new list is mostly the old one with a payment more,
// and its unchanged targets take the old lists, so that whatever was kept
// from those lists is known to hold by their identity alone.
let lastIndex: PaymentIndex = new Map();

/** The payments by the target they are aimed at, in list order; one index per list. */
export function paymentsByTarget(payments: readonly Payment[]): PaymentIndex {
  let index = indexes.get(payments);
  if (!index) {
    const byTarget = new Map<string, readonly Payment[]>();
    for (const payment of payments) {
      const list = byTarget.get(payment.target_id) as Payment[] | undefined;
      if (list) list.push(payment);
      else byTarget.set(payment.target_id, [payment]);
    }
    for (const [target, list] of byTarget) {
      const earlier = lastIndex.get(target);
      byTarget.set(target, earlier && samePayments(earlier, list) ? earlier : Object.freeze(list));
    }
    index = byTarget;
    indexes.set(payments, index);
    lastIndex = index;
  }
  return index;
}

/** The same payment records in the same order. */
export function samePayments(a: readonly Payment[], b: readonly Payment[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * Reads of one index, each target's list remembered as it was first read.
 * Whatever was worked out from these reads holds for another index as long
 * as that index gives the same lists for the same targets.
 */
export class PaymentReads {
  private readonly seen = new Map<string, readonly Payment[]>();

  constructor(private bound: PaymentIndex) {}

  get index(): PaymentIndex {
    return this.bound;
  }

  readonly read = (target: string): readonly Payment[] => {
    const list = this.bound.get(target) ?? NO_PAYMENTS;
    if (!this.seen.has(target)) this.seen.set(target, list);
    return list;
  };

  /**
   * Moves the reads to another index when every list read so far is the same
   * there; false, and nothing moved, otherwise.
   */
  rebind(index: PaymentIndex): boolean {
    if (index === this.bound) return true;
    for (const [target, list] of this.seen) {
      if (!samePayments(index.get(target) ?? NO_PAYMENTS, list)) return false;
    }
    this.bound = index;
    return true;
  }
}
