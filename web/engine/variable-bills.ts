// What is still owed on an occurrence. A bill whose amount changes every time
// (electricity, water) is settled by whatever was paid against it: the
// expected amount is only a guess, so the paid figure replaces it.

import { itemIdOf } from './item-id';
import type { Money } from './money';
import type { Occurrence } from './obligations';
import type { Payment } from './payments';
import { reconcilePayments } from './payments';

// What was paid on a variable bill's occurrence; null when nothing stands
// against it (or it is not a variable bill). A mark-paid record counts as the
// expected amount.
export function variablePaidAmount(occurrence: Occurrence, payments: readonly Payment[]): Money | null {
  if (occurrence.variable !== true || occurrence.key === null) return null;
  const target = itemIdOf(occurrence.key);
  const result = reconcilePayments(payments, { target_id: target, due: null });
  if (result.unique_payments === 0) return null;
  return result.effective_paid ?? occurrence.amount ?? 0;
}

export function occurrenceRemaining(occurrence: Occurrence, payments: readonly Payment[]): Money | null {
  if (occurrence.key === null) return occurrence.amount;
  if (variablePaidAmount(occurrence, payments) !== null) return 0;
  return reconcilePayments(payments, { target_id: itemIdOf(occurrence.key), due: occurrence.amount }).remaining;
}
