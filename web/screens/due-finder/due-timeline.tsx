// The wait of one card: faint up to the statement, solid from the statement
// to the due date, a dot on the due date. All bars of a list share one scale.

export interface DueTimelineProps {
  cut: number;
  days: number;
  max: number;
  best?: boolean;
  /** The bar's colour, a CSS colour or gradient that has passed the style guard. */
  renk?: string;
}

export function DueTimeline({ cut, days, max, best = false, renk }: DueTimelineProps) {
  const scale = Math.max(max, days, 1);
  const at = (v: number) => `${(v / scale) * 100}%`;
  return (
    <span
      class={best ? 'vc best' : 'vc'}
      style={renk ? { '--vc-renk': renk } : undefined}
      role="img"
      aria-label={`Kesime ${cut} gün, son ödemeye ${days} gün`}
    >
      <span class="vc-track">
        <i class="vc-wait" style={{ left: 0, width: at(cut) }} />
        <i class="vc-grace" style={{ left: at(cut), width: `${((days - cut) / scale) * 100}%` }} />
        <i class="vc-due" style={{ left: at(days) }} />
      </span>
    </span>
  );
}
