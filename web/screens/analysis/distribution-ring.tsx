// A ring of coloured arcs, one per share, starting at the top and running
// clockwise, with content in its middle.

import type { ComponentChildren } from 'preact';

export interface RingSlice {
  renk: string;
  /** 0 to 1; the slices of one ring sum to at most 1. */
  pay: number;
}

/** Each arc's length and where it starts along the circle, for a circle of the given circumference. */
export function ringArcs(dilimler: readonly RingSlice[], circumference: number): { length: number; start: number }[] {
  const gap = dilimler.length > 1 ? 3 : 0;
  let start = 0;
  return dilimler.map((slice) => {
    const full = slice.pay * circumference;
    const arc = { length: Math.max(0, full - gap), start };
    start += full;
    return arc;
  });
}

export function DistributionRing({
  dilimler,
  boyut,
  kalinlik,
  children,
}: {
  dilimler: readonly RingSlice[];
  boyut: number;
  kalinlik: number;
  children?: ComponentChildren;
}) {
  const r = (boyut - kalinlik) / 2;
  const c = boyut / 2;
  const circumference = 2 * Math.PI * r;
  const arcs = ringArcs(dilimler, circumference);
  return (
    <div class="an-halka" style={{ width: `${boyut}px`, height: `${boyut}px` }}>
      <svg width={boyut} height={boyut} viewBox={`0 0 ${boyut} ${boyut}`} aria-hidden="true" style={{ transform: 'rotate(-90deg)' }}>
        <circle class="an-halka-iz" cx={c} cy={c} r={r} fill="none" stroke-width={kalinlik} />
        {arcs.map((arc, i) =>
          // A slice too small to draw would still leave a round dot.
          arc.length > 0 ? (
            <circle
              key={i}
              cx={c}
              cy={c}
              r={r}
              fill="none"
              stroke={dilimler[i]!.renk}
              stroke-width={kalinlik}
              stroke-linecap="round"
              stroke-dasharray={`${arc.length} ${circumference}`}
              stroke-dashoffset={-arc.start}
            />
          ) : null,
        )}
      </svg>
      <div class="an-halka-orta">{children}</div>
    </div>
  );
}
