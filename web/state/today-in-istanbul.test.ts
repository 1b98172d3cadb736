import { describe, expect, it } from 'vitest';
import { todayInIstanbul } from './today-in-istanbul';

describe('todayInIstanbul', () => {
  it.each([
    ['a UTC evening is already the next day', '2026-03-31T21:30:00Z', '2026-04-01'],
    ['just before Istanbul midnight', '2026-12-31T20:59:59Z', '2026-12-31'],
    ['a UTC morning', '2026-07-15T06:00:00Z', '2026-07-15'],
    ['the first midnight of UTC+3 all year', '2016-09-06T21:00:00Z', '2016-09-07'],
    ['a winter evening while the clocks still changed (UTC+2)', '2015-01-15T21:30:00Z', '2015-01-15'],
    ['a summer evening while the clocks still changed (UTC+3)', '2015-07-15T21:30:00Z', '2015-07-16'],
  ])('%s', (_name, instant, day) => expect(todayInIstanbul(new Date(instant))).toBe(day));
});
