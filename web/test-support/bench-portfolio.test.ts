import { describe, expect, it } from 'vitest';
import { addMonthsToDate } from '../engine';
import { benchState, TODAY } from './bench-portfolio';

// Every date the portfolio holds as a value, in the order met.
function datesIn(value: unknown, out: string[] = []): string[] {
  if (typeof value === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(value)) out.push(value);
  else if (Array.isArray(value)) for (const item of value) datesIn(item, out);
  else if (value !== null && typeof value === 'object') for (const member of Object.values(value)) datesIn(member, out);
  return out;
}

describe('the benchmark portfolio made for another day', () => {
  it.each([7, -5, 9])('holds every date %i months on from the one made for the benchmark day', (months) => {
    const before = datesIn(benchState(2).portfolio);
    const after = datesIn(benchState(2, addMonthsToDate(TODAY, months)).portfolio);
    expect(before.length).toBeGreaterThan(100);
    expect(after).toEqual(before.map((date) => addMonthsToDate(date, months)));
  });
});
