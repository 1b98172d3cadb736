import { describe, expect, it } from 'vitest';
import { stampText } from './stamp-text';

describe('stampText', () => {
  it.each([
    ['2026-03-14T15:40:12.345Z', '14 Mart 2026 18:40'],
    // Past midnight in Istanbul while still the day before in UTC.
    ['2025-12-31T21:05:00.000Z', '1 Ocak 2026 00:05'],
    ['2024-02-29T23:59:59.999Z', '1 Mart 2024 02:59'],
    // Before 2016 Turkey kept summer and winter time: UTC+2 in January.
    ['2015-01-10T10:00:00.000Z', '10 Ocak 2015 12:00'],
  ])('%s reads as %s', (stamp, text) => {
    expect(stampText(stamp)).toBe(text);
  });

  it.each(['', 'dün', '2026-03-14', '2026-13-40T99:00:00.000Z', '<b>2026</b>'])('%j is no time stamp', (stamp) => {
    expect(stampText(stamp)).toBeNull();
  });
});
