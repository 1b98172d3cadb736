// An amount in the compact form of lists and cards. When the compact text
// hides digits ("₺1,25 Mn"), the full amount is a tooltip the style sheet
// draws from `data-full`, reachable by keyboard too; a screen reader reads
// the full amount in its place (a plain span may not carry a label).

import type { AmountStatus } from '../../engine';
import { amountText, summaryAmountText } from '../../text/display-texts';
import { renderEstimated } from '../../ui/render-estimated';

export function CompactAmount({ value, status, className }: { value: number | null; status: AmountStatus; className?: string }) {
  const text = amountText(value, status);
  const full = value === null ? text : summaryAmountText(value, status);
  const extra = className ? ` ${className}` : '';
  if (full === text) return <span class={`num${extra}`}>{renderEstimated(text)}</span>;
  return (
    <span class={`num amount-full${extra}`} tabIndex={0} data-full={full} title={full}>
      <span aria-hidden="true">{renderEstimated(text)}</span>
      <span class="okunur">{full}</span>
    </span>
  );
}
