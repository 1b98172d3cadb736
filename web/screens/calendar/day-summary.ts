// The one-line summary of a day's payments, under a day's date and in the
// grid cell's accessible label.

import { totalAmountText } from '../../text/display-texts';
import { isReflected } from '../../views/day-rows';
import type { DayGroup } from '../../views/row-groups';

export function daySummaryText(day: DayGroup): string {
  const own = day.rows.filter((row) => !isReflected(row));
  if (own.length === 0) return 'Karta yansıyan ödemeler';
  const head = `${own.length} ödeme · `;
  if (day.total.item_count === 0) return `${head}hepsi ödendi`;
  const amount = totalAmountText(day.total);
  let text = head + (day.total.status === 'INCOMPLETE' ? `bilinen ${amount}` : amount);
  const missing = own.filter((row) => row.status !== 'paid' && row.amount === null).length;
  if (missing > 0) text += ` · ${missing} ödemenin tutarı eksik`;
  const late = own.filter((row) => row.status === 'overdue').length;
  if (late > 0) text += ` · ${late} ödeme gecikti`;
  return text;
}
