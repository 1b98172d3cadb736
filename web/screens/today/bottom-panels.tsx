// The bottom row of Today: the next statement cuts and the least to pay in
// each of the coming twelve months, heavy months marked.

import { useMemo } from 'preact/hooks';
import { useAppNavigation, useAppState } from '../../state/app-context';
import { amountText, monthShort, summaryAmountText } from '../../text/display-texts';
import { safeBackground } from '../../ui/css-values';
import { todayFigures } from './today-figures';

export function CutsPanel() {
  const state = useAppState();
  const { open } = useAppNavigation();
  const { kesim } = useMemo(() => todayFigures(state).cuts(), [state.aktif, state.ctx]);
  return (
    <article class="panel kesimler">
      <h2>Hesap kesimleri</h2>
      {kesim.length === 0 ? (
        <p class="empty">Kesim günü olan kart yok</p>
      ) : (
        <ul class="ks-liste">
          {kesim.map((cut) => (
            <li key={cut.ref}>
              <button type="button" onClick={() => open({ type: 'detail', ref: cut.ref })}>
                <i style={{ background: safeBackground(cut.gradient, 'var(--sir-patlican)') }} />
                <span title={cut.name}>{cut.name}</span>
                <b>{cut.date}</b>
                <em>{cut.left}</em>
              </button>
            </li>
          ))}
        </ul>
      )}
    </article>
  );
}

/** The lowest a bar is drawn, in percent of the chart's height. */
const FLOOR = 4;

/**
 * The row of each heavy month's label: a heavy month right after one whose
 * label sits low puts its own one row higher, so neighbours never meet.
 */
export function labelRows(heavy: readonly boolean[]): number[] {
  const rows: number[] = [];
  heavy.forEach((isHeavy, k) => rows.push(isHeavy && k > 0 && heavy[k - 1] && rows[k - 1] === 0 ? 1 : 0));
  return rows;
}

export function MonthsChart() {
  const { months, normalMonth } = todayFigures(useAppState()).chart();
  const largest = Math.max(1, ...months.map((entry) => entry.amount));
  const rows = labelRows(months.map((entry) => entry.heavy));
  return (
    <article class="panel">
      <div class="panel-head">
        <h2>Önümüzdeki 12 ay</h2>
      </div>
      <div class={rows.includes(1) ? 'chart iki-kat' : 'chart'} role="list" aria-label="Önümüzdeki 12 ayın en az ödemesi">
        {months.map((entry, k) => {
          const month = monthShort(entry.month);
          const amount = summaryAmountText(entry.amount, 'exact');
          return (
            <div
              key={entry.month}
              class="bar-col amount-full"
              role="listitem"
              tabIndex={0}
              data-full={`${month} · ${amount}`}
              aria-label={`${month}: ${amount}${entry.heavy ? ', yoğun ay' : ''}`}
            >
              {entry.heavy && (
                <span class={rows[k] === 1 ? 'bar-label num ust' : 'bar-label num'}>
                  <span>Yoğun ay</span>
                  <span class="bar-label-ayrac"> · </span>
                  <span>{amountText(entry.amount, 'exact')}</span>
                </span>
              )}
              <div
                class={entry.heavy ? 'bar heavy' : 'bar'}
                style={{ height: `${Math.max(FLOOR, (entry.amount / largest) * 100)}%`, '--h': 196 + 6 * k }}
              />
              <small>{month}</small>
            </div>
          );
        })}
      </div>
      {normalMonth !== null && <p class="chart-note">{`Normal bir ay ${amountText(normalMonth, 'exact')} · kart tutarları tahmini`}</p>}
    </article>
  );
}
