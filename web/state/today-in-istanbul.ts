// Today is the calendar date in Istanbul, wherever the machine's clock is set.

import type { IsoDate } from '../engine';

const istanbulDate = new Intl.DateTimeFormat('en-CA', {
  timeZone: 'Europe/Istanbul',
  year: 'numeric',
  month: '2-digit',
  day: '2-digit',
});

export function todayInIstanbul(now: Date = new Date()): IsoDate {
  const part = (type: Intl.DateTimeFormatPartTypes) => istanbulDate.formatToParts(now).find((p) => p.type === type)?.value;
  return `${part('year')}-${part('month')}-${part('day')}`;
}
