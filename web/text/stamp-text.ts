// A moment the vault stamped (UTC, "2026-03-14T15:40:12.345Z") as the user
// reads it: the date and the time of day in Istanbul, "14 Mart 2026 18:40".
// Turkey has kept UTC+3 all year since 7 September 2016: from then on no
// time-zone data is loaded; earlier moments are read from it.

import { monthNames } from './display-texts';

const UTC3_ALL_YEAR_FROM = Date.UTC(2016, 8, 6, 21);
const HOUR_MS = 3_600_000;
const STAMP = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(?:\.\d+)?Z$/;

let istanbulParts: Intl.DateTimeFormat | null = null;

function wallClock(time: number): { y: number; m: number; d: number; hh: number; mm: number } {
  if (time >= UTC3_ALL_YEAR_FROM) {
    const t = new Date(time + 3 * HOUR_MS);
    return { y: t.getUTCFullYear(), m: t.getUTCMonth() + 1, d: t.getUTCDate(), hh: t.getUTCHours(), mm: t.getUTCMinutes() };
  }
  istanbulParts ??= new Intl.DateTimeFormat('en-GB', {
    timeZone: 'Europe/Istanbul',
    year: 'numeric',
    month: 'numeric',
    day: 'numeric',
    hour: 'numeric',
    minute: 'numeric',
    hourCycle: 'h23',
  });
  const parts = istanbulParts.formatToParts(new Date(time));
  const part = (type: Intl.DateTimeFormatPartTypes) => Number(parts.find((p) => p.type === type)?.value);
  return { y: part('year'), m: part('month'), d: part('day'), hh: part('hour'), mm: part('minute') };
}

/** "14 Mart 2026 18:40"; null for a text that is no UTC time stamp. */
export function stampText(stamp: string): string | null {
  if (!STAMP.test(stamp)) return null;
  const time = Date.parse(stamp);
  if (Number.isNaN(time)) return null;
  const { y, m, d, hh, mm } = wallClock(time);
  return `${d} ${monthNames[m - 1]} ${y} ${String(hh).padStart(2, '0')}:${String(mm).padStart(2, '0')}`;
}
