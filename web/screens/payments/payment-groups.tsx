// The debts other than cards, one panel per kind with its total. A row's tile
// is the bill's category picture, else the colour of the item's bank, else the
// colour of its kind.

import { itemGradient } from '../../engine';
import { useAppState } from '../../storage/app-context';
import { KIND_VISUALS } from '../../ui/badges';
import { categoryVisual } from '../../ui/category-visuals';
import { safeBackground } from '../../ui/css-values';
import { useDrawnInSteps } from '../../ui/drawn-in-steps';
import { Icon } from '../../ui/icon';
import { renderEstimated } from '../../ui/render-estimated';
import type { Label } from '../../state/item-label';
import type { GroupRow, OverviewGroup } from '../../views/overview';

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

function GroupRows({ rows, onOpen }: { rows: readonly GroupRow[]; onOpen(ref: string): void }) {
  const { aktif } = useAppState();
  const steps = useDrawnInSteps(rows.length);
  return (
    <ul class="bc-list" onFocusIn={steps.onFocusIn}>
      {rows.slice(0, steps.shown).map((row) => (
        <li key={row.ref} data-step-row>
          <button type="button" class="bc-row" onClick={() => onOpen(row.ref)}>
            <RowIcon row={row} label={aktif.labels.get(row.ref)} />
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
      ))}
      {steps.tail}
    </ul>
  );
}

export function PaymentGroups({ groups, onOpen }: { groups: readonly OverviewGroup[]; onOpen(ref: string): void }) {
  return (
    <div class="bc-groups">
      {groups.map((group) => (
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
          <GroupRows rows={group.rows} onOpen={onOpen} />
        </article>
      ))}
    </div>
  );
}
