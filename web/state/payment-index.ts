// Payments grouped by the target they are aimed at. Screens ask for the
// payments of many targets of one list, so the list is indexed once; the
// engine keeps that index for its own figures too.

import { paymentsByTarget, type Payment, type PaymentIndex } from '../engine';

/** The payments by the target they are aimed at, indexed once per list. */
export function paymentIndex(payments: readonly Payment[]): PaymentIndex {
  return paymentsByTarget(payments);
}
