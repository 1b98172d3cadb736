import { describe, expect, it } from 'vitest';
import type { Portfolio } from '../../engine';
import { card, obligation, stateOf } from '../../test-support/view-fixtures';
import { countRecords, recordCountText, type RecordCounts } from './record-counts';

const zero: RecordCounts = { kart: 0, kmh: 0, kredi: 0, odemePlani: 0, kisiBorcu: 0, odeme: 0 };

describe('recordCountText', () => {
  const cases: [Partial<RecordCounts>, string][] = [
    [{ kart: 3, kredi: 1, odeme: 12 }, '3 kart, 1 kredi, 12 ödeme kaydı'],
    [{}, 'kayıt yok'],
    [{ kart: 1, kmh: 2, kredi: 3, odemePlani: 4, kisiBorcu: 5, odeme: 6 }, '1 kart, 2 KMH, 3 kredi, 4 ödeme planı, 5 kişiye borç, 6 ödeme kaydı'],
  ];
  it.each(cases)('%o → %s', (counts, text) => {
    expect(recordCountText({ ...zero, ...counts })).toBe(text);
  });
});

describe('countRecords', () => {
  it('counts supplementary cards and every obligation kind; absent lists are 0', () => {
    const portfolio: Portfolio = {
      cards: [card('a', 5), card('b', 5, {}, { parent_card_id: 'a' })],
      obligations: [obligation('t', { kind: 'installment' }), obligation('c', { kind: 'cheque' })],
      payments: [{ id: 'p', target_type: 'obligation_item', target_id: 'x', paid_on: '2026-06-01', kind: 'mark_paid', amount: null }],
    };
    expect(countRecords(stateOf(portfolio))).toEqual({ ...zero, kart: 2, odemePlani: 2, odeme: 1 });
  });
});
