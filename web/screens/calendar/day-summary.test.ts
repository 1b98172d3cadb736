import { describe, expect, it } from 'vitest';
import { dayOf, dayRow } from '../../test-support/calendar-fixtures';
import { daySummaryText } from './day-summary';

const reflected = (key: string) => dayRow(key, { item_ref: null, reflectedOn: 'Şahsi Kart' });
const paid = (key: string) => dayRow(key, { item_ref: null, status: 'paid' });

describe('daySummaryText', () => {
  it.each([
    ['rows all reflected on cards', [reflected('a'), reflected('b')], 'Karta yansıyan ödemeler'],
    ['three rows, all paid', [paid('a'), paid('b'), paid('c')], '3 ödeme · hepsi ödendi'],
    [
      'one known and one unknown amount',
      [dayRow('a', { amount: 50_000 }), dayRow('b', { amount: null, status: 'missing' })],
      '2 ödeme · bilinen ₺500 · 1 ödemenin tutarı eksik',
    ],
    [
      'an estimated part, a paid row and an overdue one; reflected rows not counted',
      [
        dayRow('a', { amount: 120_000, amountStatus: 'estimated', status: 'estimated' }),
        dayRow('b', { status: 'overdue' }),
        paid('c'),
        reflected('d'),
      ],
      '3 ödeme · ₺2.200 (yaklaşık) · 1 ödeme gecikti',
    ],
  ])('%s', (_, rows, text) => {
    expect(daySummaryText(dayOf(rows))).toBe(text);
  });
});
