// Payments grouped by the target they are aimed at. Screens ask for the
// payments of many targets of one list, so the list is indexed once.

import type { Payment } from '../engine';

const indexes = new WeakMap<readonly Payment[], Map<string, readonly Payment[]>>();

/** The payments by the target they are aimed at, indexed once per list. */
export function paymentIndex(payments: readonly Payment[]): ReadonlyMap<string, readonly Payment[]> {
  let index = indexes.get(payments);
  if (!index) {
    const byTarget = new Map<string, Payment[]>();
    for (const payment of payments) {
      const list = byTarget.get(payment.target_id);
      if (list) list.push(payment);
      else byTarget.set(payment.target_id, [payment]);
    }
    index = byTarget;
    indexes.set(payments, index);
  }
  return index;
}
