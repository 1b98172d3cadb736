// Recurring bills whose amount changes from month to month: their expected
// amount is an estimate, and totals of what is left to pay say so.

import { aggregateTotals, type AmountStatus, type MonthPart, type Totals } from '../engine';
import type { Labels } from './label';

export function isVariableAmount(labels: Labels, id: string): boolean {
  return labels.get(id)?.degisken === true;
}

export function variableStatus(labels: Labels, kind: string, id: string, status: AmountStatus): AmountStatus {
  return kind === 'recurring' && status === 'exact' && isVariableAmount(labels, id) ? 'estimated' : status;
}

/** The totals of what is left to pay of the parts. */
export function remainingTotal(labels: Labels, parts: readonly MonthPart[]): Totals {
  return aggregateTotals(
    parts.map((p) => ({
      amount: p.remaining,
      status: p.remaining === null ? 'unknown' : p.remaining === 0 ? p.status : variableStatus(labels, p.kind, p.ref, p.status),
      ref: p.ref,
      ...(p.verified_by ? { verified_by: p.verified_by } : {}),
    })),
  );
}
