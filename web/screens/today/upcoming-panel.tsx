// "Yaklaşan ödemeler": the unpaid rows of the next seven days with a pay or
// statement button, six at first.

import { useMemo, useState } from 'preact/hooks';

import { useAppNavigation, useAppState } from '../../state/app-context';
import { useSyncRights } from '../../sync/sync-provider';
import { amountText, daysUntilText, shortDateText, summaryAmountText, unitThenLiraText } from '../../text/display-texts';
import { categoryVisual } from '../../ui/category-visuals';
import { safeBackground } from '../../ui/css-values';
import { Icon } from '../../ui/icon';
import { renderEstimated } from '../../ui/render-estimated';
import { todayFigures } from './today-figures';
import { isReflected, type DayRow } from '../../views/day-rows';
import { rowsTotal } from '../../views/row-groups';
import { kindVisual } from './item-visuals';
import { itemGradient } from '../../state/label-gradients';

const SHOWN = 6;

function RowIcon({ row }: { row: DayRow }) {
  if (row.kind === 'recurring') {
    const visual = categoryVisual(row.label?.category, row.name);
    return (
      <span class="li-icon" style={{ background: safeBackground(visual.bg, 'var(--k-recurring)') }}>
        {visual.icon()}
      </span>
    );
  }
  const visual = kindVisual(row.kind);
  return (
    <span class="li-icon" style={{ background: safeBackground(itemGradient(row.label, row.kind) ?? visual.bg, visual.bg) }}>
      <Icon name={visual.icon} />
    </span>
  );
}

function pillText(row: DayRow, today: string): string {
  if (row.status === 'missing') return 'eksik';
  if (row.status === 'estimated') return 'tahmini';
  return daysUntilText(today, row.date!);
}

function RowAction({ row }: { row: DayRow }) {
  const { open } = useAppNavigation();
  const rights = useSyncRights().yetkiOf(row.ref);
  const unknownCard = row.kind === 'card' && row.status === 'missing';
  if (unknownCard && rights.duzenle) {
    return (
      <button type="button" class="ghost" aria-label={`${row.name} ekstre gir`} onClick={() => open({ type: 'statement', ref: row.ref })}>
        Ekstre gir
      </button>
    );
  }
  const itemRef = row.item_ref;
  if (itemRef !== null && rights.ode && !unknownCard) {
    return (
      <button type="button" class="ghost" aria-label={`${row.name} ödendi`} onClick={() => open({ type: 'pay', item_ref: itemRef })}>
        Ödendi
      </button>
    );
  }
  return <span />;
}

function UpcomingRow({ row, today }: { row: DayRow; today: string }) {
  const { open } = useAppNavigation();
  const date = shortDateText(row.date!, today);
  const kindAndDate = `${row.typeLabel} · ${date}`;
  const lira = amountText(row.amount, row.amountStatus);
  const amount = unitThenLiraText(row.unitText, lira);
  const pill = pillText(row, today);
  return (
    <li class="od-li">
      <button
        type="button"
        class="od-li-main"
        aria-label={`${row.name}, ${kindAndDate}, ${amount}, ${pill}, ayrıntı`}
        onClick={() => open({ type: 'detail', ref: row.ref })}
      >
        <RowIcon row={row} />
        <span class="li-main">
          <b title={row.name}>{row.name}</b> <small title={kindAndDate}>{kindAndDate}</small>
        </span>{' '}
        <span class={row.status === 'missing' ? 'li-amt num missing' : 'li-amt num'}>
          {row.unitText ? (
            // In its own unit first; the lira under it, so the name keeps its room.
            <>
              {row.unitText}
              <small class="li-amt-tl">{renderEstimated(lira)}</small>
            </>
          ) : (
            renderEstimated(amount)
          )}
        </span>{' '}
        <span class={row.status === 'estimated' ? 'pill est' : 'pill'}>{pill}</span>
      </button>
      <RowAction row={row} />
    </li>
  );
}

export function UpcomingPanel() {
  const state = useAppState();
  const { setSekme } = useAppNavigation();
  const [expanded, setExpanded] = useState(false);
  const rows = useMemo(
    () =>
      todayFigures(state)
        .upcoming()
        .days.flatMap((day) => day.rows)
        .filter((row) => row.date !== null && row.status !== 'paid' && row.status !== 'overdue' && !isReflected(row)),
    [state.aktif, state.ctx],
  );
  const total = useMemo(() => rowsTotal(rows), [rows]);
  const shown = expanded ? rows : rows.slice(0, SHOWN);
  const hidden = rows.length - shown.length;
  return (
    <article class="panel odemeler">
      <div class="panel-head">
        <h2>Yaklaşan ödemeler</h2>
        <button type="button" class="od-hepsi" onClick={() => setSekme('takvim')}>
          Takvimde gör ›
        </button>
      </div>
      {rows.length === 0 ? (
        <p class="empty">Bu hafta ödeme yok</p>
      ) : (
        <div class="od-grup">
          <h3>
            Bu hafta{' '}
            <span class="num">{renderEstimated(summaryAmountText(total.total, total.status === 'EXACT' ? 'exact' : 'estimated'))}</span>
          </h3>
          <ul class="list">
            {shown.map((row) => (
              <UpcomingRow key={row.key} row={row} today={state.ctx.today} />
            ))}
          </ul>
          {(hidden > 0 || expanded) && rows.length > SHOWN && (
            <button type="button" class="od-hepsi alt" aria-expanded={expanded} onClick={() => setExpanded(!expanded)}>
              {expanded ? 'Daha az göster' : `${hidden} ödeme daha`}
              <svg class="od-ok" width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">
                <path d="m6 9 6 6 6-6" />
              </svg>
            </button>
          )}
        </div>
      )}
    </article>
  );
}
