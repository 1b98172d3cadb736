// The whole debt month by month: a solid line with a fading area up to the
// current month, a dashed line for the months ahead, a dot on today.

import { useId } from 'preact/hooks';
import { monthShort } from '../../text/display-texts';
import { svgNumber as n } from './svg-number';
import type { TrendPoint } from './analysis-model';

const WIDTH = 1200;
const FLOOR = 206;
const GRID = [0.25, 0.5, 0.75].map((share) => FLOOR * share);
const LABELLED = new Set([0, 3, 6, 9]);

export function DebtTrendChart({ noktalar, bugun, ton }: { noktalar: TrendPoint[]; bugun: number; ton: string }) {
  const gradientId = `an-alan-${useId()}`;
  const amounts = noktalar.map((point) => point.tutar);
  const hi = Math.max(1, ...amounts);
  const lo = 0.85 * Math.min(...amounts);
  const x = (i: number) => 10 + (i * 1180) / Math.max(1, noktalar.length - 1);
  const y = (v: number) => 10 + 186 * (1 - (v - lo) / Math.max(1, hi - lo));
  const at = (i: number) => `${n(x(i))} ${n(y(amounts[i]!))}`;
  const line = (from: number, to: number) =>
    Array.from({ length: to - from + 1 }, (_, k) => `${k === 0 ? 'M' : 'L'}${at(from + k)}`).join(' ');
  const last = noktalar.length - 1;
  const current = Math.min(Math.max(0, bugun), last);
  const past = line(0, current);
  const anchor = (i: number) => (i === 0 ? 'start' : i === last ? 'end' : 'middle');
  return (
    <svg class="an-svg an-seyir" viewBox={`0 0 ${WIDTH} 230`} role="img" aria-label="Toplam borcun aylara göre seyri">
      <defs>
        <linearGradient id={gradientId} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stop-color={ton} stop-opacity="0.3" />
          <stop offset="1" stop-color={ton} stop-opacity="0" />
        </linearGradient>
      </defs>
      {GRID.map((level) => (
        <line key={level} class="an-izgara-cizgi" x1="0" x2={WIDTH} y1={n(level)} y2={n(level)} />
      ))}
      {last >= 0 && (
        <>
          <path d={`${past} L${n(x(current))} ${FLOOR} L${n(x(0))} ${FLOOR} Z`} fill={`url(#${gradientId})`} stroke="none" />
          <path d={past} fill="none" stroke={ton} stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round" />
          {current < last && (
            <path
              d={line(current, last)}
              fill="none"
              stroke={ton}
              stroke-width="3"
              stroke-dasharray="7 8"
              stroke-linecap="round"
              opacity="0.5"
            />
          )}
          <circle class="an-nokta" cx={n(x(current))} cy={n(y(amounts[current]!))} r="7" stroke={ton} stroke-width="3.5" />
        </>
      )}
      {noktalar.map((point, i) =>
        LABELLED.has(i) || i === last ? (
          <text key={point.ay} class="an-etiket" x={n(x(i))} y="226" text-anchor={anchor(i)}>
            {monthShort(point.ay)}
          </text>
        ) : null,
      )}
    </svg>
  );
}
