import { describe, expect, it } from 'vitest';
import { PaymentReads, paymentIndexOf } from './payment-index';
import type { Payment } from '../../engine';

let serial = 0;
const payment = (target_id: string): Payment => {
  serial += 1;
  return { id: `p${serial}`, target_type: 'obligation_item', target_id, paid_on: '2026-05-01', kind: 'other', amount: serial };
};

function grouped(payments: readonly Payment[]): Map<string, Payment[]> {
  const byTarget = new Map<string, Payment[]>();
  for (const p of payments) byTarget.set(p.target_id, [...(byTarget.get(p.target_id) ?? []), p]);
  return byTarget;
}

const TARGETS = ['a', 'b', 'c', 'd', 'e'];

describe('the index of a list that grows, shrinks or is replaced', () => {
  it('gives every target its payments in list order, whatever lists came before', () => {
    let list: Payment[] = TARGETS.map(payment);
    const steps: [string, (l: Payment[]) => Payment[]][] = [
      ...Array.from({ length: 20 }, (_, k): [string, (l: Payment[]) => Payment[]] => [`payment ${k} added`, (l) => [...l, payment(TARGETS[k % 5]!)]]),
      ['two added at once', (l) => [...l, payment('a'), payment('f')]],
      ['one removed', (l) => l.slice(1)],
      ['reordered', (l) => [...l].reverse()],
      ['one added after the reorder', (l) => [...l, payment('b')]],
    ];
    for (const [, step] of steps) {
      list = step(list);
      const index = paymentIndexOf(list);
      for (const [target, expected] of grouped(list)) expect(index.get(target)).toEqual(expected);
      expect(index.get('none')).toBeUndefined();
    }
  });

  it('keeps the very list of each target whose payments did not change', () => {
    const first = [payment('a'), payment('b')];
    const second = [...first, payment('b')];
    // The same payments in another order: indexed anew, each target's own order unchanged.
    const third = [second[1]!, second[0]!, second[2]!];
    const [i1, i2, i3] = [first, second, third].map(paymentIndexOf);
    expect(i2!.get('a')).toBe(i1!.get('a'));
    expect(i2!.get('b')).not.toBe(i1!.get('b'));
    expect(i3!.get('a')).toBe(i2!.get('a'));
    expect(i3!.get('b')).toBe(i2!.get('b'));
  });
});

describe('reads of an older index move to a newer one only when what they read is unchanged', () => {
  const cases: [string, (l: Payment[]) => Payment[], boolean][] = [
    ['a payment on a target not read', (l) => [...l, payment('c')], true],
    ['a payment on a target read', (l) => [...l, payment('a')], false],
    ['many payments elsewhere, over many indexes', (l) => [...l, ...Array.from({ length: 30 }, () => payment('d'))], true],
    ['a read target emptied by a list built anew', (l) => l.filter((p) => p.target_id !== 'b'), false],
    ['an unread target emptied by a list built anew', (l) => l.filter((p) => p.target_id !== 'c'), true],
  ];

  it.each(cases)('%s', (_, change, holds) => {
    const before = [payment('a'), payment('b'), payment('c')];
    const reads = new PaymentReads(paymentIndexOf(before));
    reads.read('a');
    reads.read('b');
    reads.read('x');
    // Each added payment makes an index of its own, as states do one change at a time.
    const after = change(before);
    let list = before;
    for (let k = before.length; k <= after.length && after.slice(0, before.length).every((p, i) => p === before[i]); k++) {
      list = after.slice(0, k);
      paymentIndexOf(list);
    }
    const index = paymentIndexOf(after);
    expect(reads.rebind(index)).toBe(holds);
    expect(reads.index).toBe(holds ? index : paymentIndexOf(before));
  });
});
