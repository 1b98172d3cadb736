import { describe, expect, it } from 'vitest';
import { todayInIstanbul } from './today-in-istanbul';

describe('todayInIstanbul', () => {
  it.each([
    ['a UTC evening is already the next day', '2026-03-31T21:30:00Z', '2026-04-01'],
    ['just before Istanbul midnight', '2026-12-31T20:59:59Z', '2026-12-31'],
    ['a UTC morning', '2026-07-15T06:00:00Z', '2026-07-15'],
  ])('%s', (_name, instant, day) => expect(todayInIstanbul(new Date(instant))).toBe(day));
});
