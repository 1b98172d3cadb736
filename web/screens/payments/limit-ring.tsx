// The ring that shows which share of the card limits is in use. The arc stops
// at a full circle, but the figure in the middle is the real share, so a card
// over its limit reads "%120" on a full red ring.

import { useId } from 'preact/hooks';
import './payments.css';

export interface RingColors {
  from: string;
  to: string;
}

export interface RingGeometry {
  stroke: number;
  radius: number;
  circumference: number;
  /** Length of the drawn arc. */
  arc: number;
  colors: RingColors;
  /** The whole percentage shown, not clamped. */
  percent: number;
}

const RED: RingColors = { from: '#ff9a8a', to: '#ff5c5c' };
const ORANGE: RingColors = { from: '#ffc46b', to: '#ff9640' };
const YELLOW: RingColors = { from: '#fff07a', to: '#ffd23f' };
const GREEN: RingColors = { from: '#8ef0a8', to: '#4ade80' };

function colorsFor(used: number): RingColors {
  if (used >= 1) return RED;
  if (used >= 0.8) return ORANGE;
  if (used >= 0.5) return YELLOW;
  return GREEN;
}

export function ringGeometry(used: number, size: number): RingGeometry {
  const stroke = Math.round(size * 0.105);
  const radius = (size - stroke) / 2;
  const circumference = 2 * Math.PI * radius;
  const shown = Math.min(1, Math.max(0, used));
  return {
    stroke,
    radius,
    circumference,
    // A zero-length dash with round caps would still draw a dot; a tiny one keeps the look steady.
    arc: Math.max(0.001, shown * circumference),
    colors: colorsFor(used),
    percent: Math.round(used * 100),
  };
}

export function LimitRing({ used, boyut = 104 }: { used: number; boyut?: number }) {
  const g = ringGeometry(used, boyut);
  const centre = boyut / 2;
  // Payments and Cards each draw a ring and both stay in the page: an id of
  // its own keeps each ring on its own colours.
  const gradientId = `kt-halka-renk-${useId()}`;
  return (
    <div
      class="kt-halka"
      role="img"
      aria-label={`Limitin yüzde ${g.percent} kadarı dolu`}
      style={{ width: `${boyut}px`, height: `${boyut}px` }}
    >
      <svg width={boyut} height={boyut} viewBox={`0 0 ${boyut} ${boyut}`} aria-hidden="true">
        <defs>
          <linearGradient id={gradientId} x1="0" y1="0" x2="1" y2="1">
            <stop offset="0" stop-color={g.colors.from} />
            <stop offset="1" stop-color={g.colors.to} />
          </linearGradient>
        </defs>
        <circle cx={centre} cy={centre} r={g.radius} fill="none" stroke="rgba(255,255,255,0.22)" stroke-width={g.stroke} />
        <circle
          class="kt-halka-deger"
          cx={centre}
          cy={centre}
          r={g.radius}
          fill="none"
          stroke={`url(#${gradientId})`}
          stroke-width={g.stroke}
          stroke-linecap="round"
          stroke-dasharray={`${g.arc} ${g.circumference}`}
        />
      </svg>
      <span>
        <b class="num">%{g.percent}</b>
        <small>dolu</small>
      </span>
    </div>
  );
}
