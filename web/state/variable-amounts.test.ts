import { describe, expect, it } from 'vitest';
import type { MonthPart } from '../engine';
import { remainingTotal, variableStatus } from './variable-amounts';

const labels = new Map([
  ['su', { name: 'Su', degisken: true }],
  ['kira', { name: 'Kira', degisken: false }],
]);

describe('variable amounts', () => {
  it.each([
    ['recurring', 'su', 'exact', 'estimated'],
    ['recurring', 'kira', 'exact', 'exact'],
    ['installment', 'su', 'exact', 'exact'],
    ['recurring', 'su', 'unknown', 'unknown'],
  ] as const)('%s %s %s reads %s', (kind, id, status, read) => expect(variableStatus(labels, kind, id, status)).toBe(read));

  it('totals what is left: unknown remainders, settled parts and variable bills', () => {
    const part = (ref: string, remaining: number | null, status: MonthPart['status'] = 'exact'): MonthPart => ({
      ref,
      kind: 'recurring',
      item_ref: null,
      due_date: null,
      amount: remaining,
      remaining,
      status,
      verified_by: null,
      note: null,
    });
    const totals = remainingTotal(labels, [part('su', 40_000), part('kira', 1_500_000), part('su', 0), part('x', null, 'unknown')]);
    expect(totals).toMatchObject({ total: 1_540_000, exact_part: 1_500_000, estimated_part: 40_000, unknown_count: 1, status: 'INCOMPLETE' });
  });
});
