import { describe, expect, it } from 'vitest';
import { formatItemRef, parseItemRef, type ItemRef } from './item-ref';

describe('item references', () => {
  it.each<[string, ItemRef]>([
    ['card|k1|2025-07', { kind: 'card', source_id: 'k1', period: '2025-07' }],
    ['installment|o1|12', { kind: 'installment', obligation_id: 'o1', number: 12 }],
    ['recurring|kira|2025-05-31', { kind: 'recurring', obligation_id: 'kira', original_date: '2025-05-31' }],
    ['overdraft|kmh|2025-03-31', { kind: 'overdraft', source_id: 'kmh', charge_date: '2025-03-31' }],
    ['card|k1|2025-13', { kind: 'card', source_id: 'k1', period: '2025-13' }],
  ])('%s round-trips', (text, ref) => {
    expect(parseItemRef(text)).toEqual(ref);
    expect(formatItemRef(ref)).toBe(text);
  });

  it('reads leading zeros of an installment number', () => {
    expect(parseItemRef('installment|o1|007')).toEqual({ kind: 'installment', obligation_id: 'o1', number: 7 });
  });

  it.each([
    'card|k1',
    'card||2025-07',
    'card|k1|',
    'loan|x|1',
    'card|a|b|2025-07',
    'card|k1|2025-7',
    'installment|o1|-1',
    'installment|o1|1.5',
    'recurring|o|2025-05',
    'overdraft|o|20250531',
    '',
  ])('refuses %j, each time it is asked', (text) => {
    for (let ask = 0; ask < 2; ask++) expect(() => parseItemRef(text)).toThrow(new RangeError(`geçersiz kalem girdisi: ${text}`));
  });

  it('hands out the reference of a text again, unchangeable, and every other text its own', () => {
    const first = parseItemRef('installment|o1|3');
    expect(parseItemRef('installment|o1|3')).toBe(first);
    expect(Object.isFrozen(first)).toBe(true);
    expect(parseItemRef('installment|o1|4')).toEqual({ kind: 'installment', obligation_id: 'o1', number: 4 });
    expect(parseItemRef('installment|o2|3')).toEqual({ kind: 'installment', obligation_id: 'o2', number: 3 });
  });

  it('refuses a kind it does not know', () => {
    expect(() => formatItemRef({ kind: 'loan', obligation_id: 'x', number: 1 } as unknown as ItemRef)).toThrow(
      new RangeError('geçersiz kalem girdisi: loan'),
    );
  });

  it('refuses installment numbers below 1', () => {
    expect(() => parseItemRef('installment|o1|0')).toThrow(new RangeError("taksit sırası 1'den başlar"));
    for (const number of [0, 1.5, -1]) {
      expect(() => formatItemRef({ kind: 'installment', obligation_id: 'o', number })).toThrow(
        new RangeError("taksit sırası 1'den başlar"),
      );
    }
  });
});
