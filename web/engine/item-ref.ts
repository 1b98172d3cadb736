// The key of one payable item. Its text form is the input of the item id that
// payments point at, so it must come out byte for byte the same on every
// device: kind, id and period joined by "|", ids written as they are.

import type { IsoDate, IsoMonth } from './dates';

export type ItemRef =
  | { kind: 'card'; source_id: string; period: IsoMonth }
  | { kind: 'installment'; obligation_id: string; number: number }
  | { kind: 'recurring'; obligation_id: string; original_date: IsoDate }
  | { kind: 'overdraft'; source_id: string; charge_date: IsoDate };

export function formatItemRef(ref: ItemRef): string {
  switch (ref.kind) {
    case 'card':
      return `card|${ref.source_id}|${ref.period}`;
    case 'installment':
      if (!Number.isSafeInteger(ref.number) || ref.number < 1) throw new RangeError("taksit sırası 1'den başlar");
      return `installment|${ref.obligation_id}|${ref.number}`;
    case 'recurring':
      return `recurring|${ref.obligation_id}|${ref.original_date}`;
    case 'overdraft':
      return `overdraft|${ref.source_id}|${ref.charge_date}`;
    default:
      // A kind read from stored data that is none of the four would otherwise
      // hash to an id that matches nothing.
      throw new RangeError(`geçersiz kalem girdisi: ${String((ref as { kind?: unknown }).kind)}`);
  }
}

const MONTH_FORM = /^[0-9]{4}-[0-9]{2}$/;
const DATE_FORM = /^[0-9]{4}-[0-9]{2}-[0-9]{2}$/;
const DIGITS = /^[0-9]+$/;

// The forms are digit patterns only: a period "2025-13" passes.
function readItemRef(kind: string, id: string, key: string): ItemRef | null {
  switch (kind) {
    case 'card':
      return MONTH_FORM.test(key) ? { kind, source_id: id, period: key } : null;
    case 'installment':
      return DIGITS.test(key) ? { kind, obligation_id: id, number: Number(key) } : null;
    case 'recurring':
      return DATE_FORM.test(key) ? { kind, obligation_id: id, original_date: key } : null;
    case 'overdraft':
      return DATE_FORM.test(key) ? { kind, source_id: id, charge_date: key } : null;
    default:
      return null;
  }
}

// The figures read the same reference texts back on every recompute: each
// text is read once, and its reference handed out again, frozen, so that the
// id kept for that object serves every later lookup. Bounded as the ids are.
// Kept for speed only, inside this module: not to be touched from outside.
const readRefs = new Map<string, ItemRef>();
const READ_REFS_LIMIT = 100_000;

export function parseItemRef(text: string): ItemRef {
  let ref = readRefs.get(text);
  if (ref !== undefined) return ref;
  const parts = typeof text === 'string' ? text.split('|') : [];
  const [kind, id, key] = parts;
  ref = (parts.length === 3 && kind !== undefined && id && key ? readItemRef(kind, id, key) : null) ?? undefined;
  if (!ref) throw new RangeError(`geçersiz kalem girdisi: ${String(text)}`);
  formatItemRef(ref);
  if (readRefs.size >= READ_REFS_LIMIT) readRefs.clear();
  readRefs.set(text, Object.freeze(ref));
  return ref;
}
