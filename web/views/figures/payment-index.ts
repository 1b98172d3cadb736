// Payments are one list for the whole portfolio, but every figure reads only
// the payments aimed at a few targets. The list is indexed by target once
// (`paymentIndexOf`), and the figures kept for an item remember, target by
// target, which payments they read (`PaymentReads`): a new list then
// re-derives only the items whose own payments changed, however many
// payments the portfolio holds.
//
// Payments are only ever added, so a new list is nearly always the last one
// with a payment more. Its index is then the last index with the few changed
// targets laid over it, and knows which targets those are: checking whether
// an item's figures still hold costs one look per changed target, not one
// per payment the figures read.

import { samePayments, type Payment } from '../../engine';
import { selector } from '../../state/selector';

export const NO_PAYMENTS: readonly Payment[] = Object.freeze([]);

// Layers laid over a full index before it is built anew, which keeps a look-up
// to a few map reads.
const MAX_LAYERS = 8;

export class PaymentIndex {
  private constructor(
    private readonly payments: readonly Payment[],
    private readonly own: ReadonlyMap<string, readonly Payment[]>,
    // The index whose lists this one falls back on; null for a full index.
    private readonly base: PaymentIndex | null,
    private readonly layers: number,
    // The index this one was made from and the targets whose lists differ
    // from it; held weakly beyond the layers, so old indexes can go.
    private readonly earlier: PaymentIndex | WeakRef<PaymentIndex> | null,
  ) {}

  /** The payments aimed at the target, in list order; undefined for none. */
  get(target: string): readonly Payment[] | undefined {
    for (let index: PaymentIndex | null = this; index !== null; index = index.base) {
      const list = index.own.get(target);
      if (list !== undefined) return list;
    }
    return undefined;
  }

  private earlierIndex(): PaymentIndex | undefined {
    const earlier = this.earlier;
    return earlier instanceof WeakRef ? earlier.deref() : (earlier ?? undefined);
  }

  /**
   * The targets whose lists differ between `older` and this index, when this
   * index was made from it through a run of added payments; null when that
   * cannot be told.
   */
  changedSince(older: PaymentIndex): readonly string[] | null {
    // Every item of a pass asks the same question of the same older index.
    if (this.lastAsked?.older.deref() === older) return this.lastAsked.changed;
    const changed = this.changesFrom(older);
    this.lastAsked = { older: new WeakRef(older), changed };
    return changed;
  }

  // Held weakly: each index asked about the one before it would otherwise
  // hold every index, and every payment list, since the first.
  private lastAsked: { older: WeakRef<PaymentIndex>; changed: readonly string[] | null } | null = null;

  private changesFrom(older: PaymentIndex): readonly string[] | null {
    const changed = new Set<string>();
    for (let index: PaymentIndex | undefined = this; index !== older; ) {
      if (!index) return null;
      const from = index.earlierIndex();
      if (!from || from.payments.length > index.payments.length) return null;
      for (let k = from.payments.length; k < index.payments.length; k++) changed.add(index.payments[k]!.target_id);
      index = from;
    }
    return Object.freeze([...changed]);
  }

  // Every target's list as a full index holds it: the full index under the
  // layers, each layer laid over it from the oldest, then `top`. The lists
  // are the layers' own, so no payment is grouped again.
  private flattened(top: ReadonlyMap<string, readonly Payment[]>): Map<string, readonly Payment[]> {
    const chain: PaymentIndex[] = [];
    for (let index: PaymentIndex | null = this; index !== null; index = index.base) chain.push(index);
    const byTarget = new Map(chain.at(-1)!.own);
    for (let k = chain.length - 2; k >= 0; k--) for (const [target, list] of chain[k]!.own) byTarget.set(target, list);
    for (const [target, list] of top) byTarget.set(target, list);
    return byTarget;
  }

  /** Every target's payments, as a full index holds them. */
  byTarget(): ReadonlyMap<string, readonly Payment[]> {
    return this.flattened(new Map());
  }

  static of(payments: readonly Payment[], last: PaymentIndex | null): PaymentIndex {
    if (last !== null && extendsList(payments, last.payments)) {
      const grown = new Map<string, Payment[]>();
      for (let k = last.payments.length; k < payments.length; k++) {
        const payment = payments[k]!;
        let list = grown.get(payment.target_id);
        if (!list) {
          list = [...(last.get(payment.target_id) ?? NO_PAYMENTS)];
          grown.set(payment.target_id, list);
        }
        list.push(payment);
      }
      for (const list of grown.values()) Object.freeze(list);
      if (last.layers < MAX_LAYERS) return new PaymentIndex(payments, grown, last, last.layers + 1, last);
      return new PaymentIndex(payments, last.flattened(grown), null, 0, new WeakRef(last));
    }
    return new PaymentIndex(payments, fullIndex(payments, last, new Map()), null, 0, null);
  }
}

function extendsList(payments: readonly Payment[], earlier: readonly Payment[]): boolean {
  if (payments.length < earlier.length) return false;
  for (let k = 0; k < earlier.length; k++) if (payments[k] !== earlier[k]) return false;
  return true;
}

// Every target's list; a target whose payments are those of the last index
// keeps the last index's list, so figures kept from it see the very same list.
function fullIndex(
  payments: readonly Payment[],
  last: PaymentIndex | null,
  known: ReadonlyMap<string, readonly Payment[]>,
): Map<string, readonly Payment[]> {
  const byTarget = new Map<string, readonly Payment[]>();
  for (const payment of payments) {
    const list = byTarget.get(payment.target_id) as Payment[] | undefined;
    if (list) list.push(payment);
    else byTarget.set(payment.target_id, [payment]);
  }
  for (const [target, list] of byTarget) {
    const same = known.get(target) ?? last?.get(target);
    byTarget.set(target, same && samePayments(same, list) ? same : Object.freeze(list));
  }
  return byTarget;
}

/**
 * The payments by the target they are aimed at: the last index with the
 * added payments laid over it when the list is the last one grown, else
 * indexed anew (each target whose payments are those of the last index keeps
 * its very list).
 */
export const paymentIndexOf = selector('payment index', {
  inputs: (payments: readonly Payment[]) => [payments] as const,
  recent: 2,
  compute: ([payments], recent): PaymentIndex => PaymentIndex.of(payments, recent[0]?.value ?? null),
});

/**
 * Reads of one index, each target's list remembered as it was first read.
 * Whatever was worked out from these reads holds for another index as long
 * as that index gives the same lists for the same targets.
 */
export class PaymentReads {
  /**
   * How many times reads of any item have been moved to another index: a
   * pass that took every item's figures as its own checks them again once
   * another pass moved some.
   */
  static moves = 0;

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
   * there; false, and nothing moved, otherwise. `changed` is what
   * `index.changedSince(this.index)` tells, when the caller asked already.
   * Kept for speed: only an item cell rebinds its own reads (`ItemCell`), and
   * nothing else is to.
   */
  rebind(index: PaymentIndex, changed: readonly string[] | null = index === this.bound ? null : index.changedSince(this.bound)): boolean {
    if (index === this.bound) return true;
    if (changed === null) {
      for (const [target, list] of this.seen) if (!samePayments(index.get(target) ?? NO_PAYMENTS, list)) return false;
    } else {
      for (let k = 0; k < changed.length; k++) {
        const list = this.seen.get(changed[k]!);
        if (list !== undefined && !samePayments(index.get(changed[k]!) ?? NO_PAYMENTS, list)) return false;
      }
    }
    this.bound = index;
    PaymentReads.moves += 1;
    return true;
  }
}
