// Today is the calendar date in Istanbul, wherever the machine's clock is set.
// Turkey has kept UTC+3 all year since 7 September 2016, so from then on the
// date is the UTC date three hours later: no time-zone data is loaded for it
// (a page's first date formatter costs tens of milliseconds at start-up).
// Earlier instants, from when the country still changed its clocks, are
// read from the time-zone data.

import type { IsoDate } from '../engine';

const UTC3_ALL_YEAR_FROM = Date.UTC(2016, 8, 6, 21);
const HOUR_MS = 3_600_000;

let istanbulDate: Intl.DateTimeFormat | null = null;

function fromTimeZoneData(now: Date): IsoDate {
  istanbulDate ??= new Intl.DateTimeFormat('en-CA', {
    timeZone: 'Europe/Istanbul',
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
  });
  const parts = istanbulDate.formatToParts(now);
  const part = (type: Intl.DateTimeFormatPartTypes) => parts.find((p) => p.type === type)?.value;
  return `${part('year')}-${part('month')}-${part('day')}`;
}

export function todayInIstanbul(now: Date = new Date()): IsoDate {
  const time = now.getTime();
  if (time < UTC3_ALL_YEAR_FROM) return fromTimeZoneData(now);
  return new Date(time + 3 * HOUR_MS).toISOString().slice(0, 10);
}
