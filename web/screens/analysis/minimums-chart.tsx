// The least that must be paid in each of the next twelve months, one rounded
// bar per month standing on a baseline, heavy months in amber, the mean as a
// dashed line.

import { monthShort } from '../../text/display-texts';
import { svgNumber as n } from './svg-number';

export interface MinimumsMonth {
  ay: string;
  /** Kuruş. */
  v: number;
  /** A heavy month. */
  vurgu: boolean;
  metin: string;
}

const WIDTH = 640;
const BASELINE = 148;
const HEIGHT = 140;
/** The lowest a bar's top may sit, so that a zero month still shows a nub. */
const LOWEST_TOP = 144;
const HEAVY = '#F59E0B';

/**
 * A bar from the baseline up to `top`, rounded at the top by an elliptical
 * arc as wide as the bar. The straight sides end at most at the baseline, so
 * a short bar is all arc and never reaches below the baseline.
 */
export function minimumBarPath(centre: number, width: number, top: number): string {
  const half = width / 2;
  const shoulder = Math.min(top + half, BASELINE);
  const left = n(centre - half);
  const right = n(centre + half);
  return (
    `M${left} ${BASELINE} L${left} ${n(shoulder)} ` +
    `A${n(half)} ${n(shoulder - top)} 0 0 1 ${right} ${n(shoulder)} ` +
    `L${right} ${BASELINE} Z`
  );
}

const LABELLED = new Set([0, 3, 6, 9]);

export function MinimumsChart({ veriler, ton, ortalama }: { veriler: MinimumsMonth[]; ton: string; ortalama: number | null }) {
  const top = Math.max(1, ...veriler.map((month) => month.v));
  const slot = WIDTH / Math.max(1, veriler.length);
  const width = Math.min(22, 0.45 * slot);
  const x = (i: number) => slot * i + slot / 2;
  const y = (v: number) => BASELINE - (v / top) * HEIGHT;
  return (
    <svg class="an-svg an-aylik" viewBox={`0 0 ${WIDTH} 170`} role="list" aria-label="Önümüzdeki 12 ayın en az ödemesi">
      {veriler.map((month, i) => {
        const text = `${monthShort(month.ay)}: ${month.metin}`;
        return (
          <g key={month.ay} role="listitem" aria-label={month.vurgu ? `${text}, sıkışık ay` : text}>
            <title>{text}</title>
            <path
              d={minimumBarPath(x(i), width, Math.min(y(month.v), LOWEST_TOP))}
              fill={month.vurgu ? HEAVY : ton}
              fill-opacity={month.vurgu ? 1 : 0.85}
            />
          </g>
        );
      })}
      {ortalama !== null && <line class="an-ort" x1="0" x2={WIDTH} y1={n(y(ortalama))} y2={n(y(ortalama))} />}
      {veriler.map((month, i) =>
        LABELLED.has(i) || i === veriler.length - 1 ? (
          <text key={month.ay} class="an-etiket" x={n(x(i))} y="166" text-anchor="middle">
            {monthShort(month.ay)}
          </text>
        ) : null,
      )}
    </svg>
  );
}
