// The debts other than cards, one panel per kind with its total. A row's tile
// is the bill's category picture, else the colour of the item's bank, else the
// colour of its kind.

import { useAppState } from '../../state/app-context';
import { KIND_VISUALS } from '../../ui/badges';
import { categoryVisual } from '../../ui/category-visuals';
import { safeBackground } from '../../ui/css-values';
import { DRAW_STEP, useDrawnInSteps } from '../../ui/drawn-in-steps';
import { Icon } from '../../ui/icon';
import { renderEstimated } from '../../ui/render-estimated';
import type { Label } from '../../state/item-label';
import type { OverviewGroup } from '../../views/overview';
import type { GroupRow } from '../../views/overview-rows';
import { itemGradient } from '../../state/label-gradients';

function RowIcon({ row, label }: { row: GroupRow; label: Label | undefined }) {
  if (row.icon === 'recurring') {
    const visual = categoryVisual(label?.category, row.name);
    return (
      <span class="bc-row-icon" aria-hidden="true" style={{ background: visual.bg }}>
        {visual.icon(17)}
      </span>
    );
  }
  const kind = KIND_VISUALS[row.icon]!;
  // The bank's colour comes from a label, which imports and shared profiles write.
  const background = safeBackground(itemGradient(label, row.icon), kind.bg);
  return (
    <span class="bc-row-icon" aria-hidden="true" style={{ background }}>
      <Icon name={kind.icon} size={17} />
    </span>
  );
}

function PaymentRow({ row, label, onOpen }: { row: GroupRow; label: Label | undefined; onOpen(ref: string): void }) {
  return (
    <li data-step-row>
      <button type="button" class="bc-row" onClick={() => onOpen(row.ref)}>
        <RowIcon row={row} label={label} />
        <span class="bc-row-main">
          <b title={row.name}>{row.name}</b>
          <small title={row.sub}>{renderEstimated(row.sub)}</small>
        </span>
        {row.tag ? <span class={row.late ? 'bc-tag late' : 'bc-tag'}>{row.tag}</span> : <span />}
        <span class={row.muted ? 'bc-row-amt num muted' : 'bc-row-amt num'}>
          {renderEstimated(row.amount)}
          {row.note && <small>{renderEstimated(row.note)}</small>}
        </span>
        <span class="bc-chev" aria-hidden="true">
          <Icon name="chevron" size={14} />
        </span>
      </button>
    </li>
  );
}

/**
 * Rows in the screen's first frame. The groups start below the summary and
 * the cards, so a view shows a few rows of them at most (five in a 900 pixel
 * high window, none in a 700 pixel one); the next step follows at once.
 */
export const FIRST_ROWS = 10;

/**
 * The groups' rows are drawn in steps as one list: the first step covers the
 * first groups, and a group below the drawn rows is drawn once they reach it.
 */
export function PaymentGroups({ groups, onOpen }: { groups: readonly OverviewGroup[]; onOpen(ref: string): void }) {
  const { aktif } = useAppState();
  const count = groups.reduce((sum, group) => sum + group.rows.length, 0);
  const steps = useDrawnInSteps(count, 'li', null, DRAW_STEP, FIRST_ROWS);
  let left = steps.shown;
  const drawn: { group: OverviewGroup; rows: readonly GroupRow[] }[] = [];
  for (const group of groups) {
    if (left === 0 && drawn.length > 0 && group.rows.length > 0) break;
    drawn.push({ group, rows: group.rows.slice(0, left) });
    left -= Math.min(left, group.rows.length);
  }
  return (
    <div class="bc-groups" onFocusIn={steps.onFocusIn}>
      {drawn.map(({ group, rows }, place) => (
        <article id={`bc-${group.id}`} class="panel bc-group" key={group.id}>
          <h2 class="bc-group-head">
            <span>{group.title}</span>
            {group.total !== null && (
              <span class="bc-group-total num">
                {group.totalNote && <small>{group.totalNote}</small>}
                {renderEstimated(group.total)}
              </span>
            )}
          </h2>
          <ul class="bc-list">
            {rows.map((row) => (
              <PaymentRow key={row.ref} row={row} label={aktif.labels.get(row.ref)} onOpen={onOpen} />
            ))}
            {place === drawn.length - 1 && steps.tail}
          </ul>
        </article>
      ))}
    </div>
  );
}
