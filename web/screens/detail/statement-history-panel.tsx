// The statements of a main card, corrections and imported ones included,
// newest period first; an entry a later one replaced is shown as old.

import type { StatementHistoryRow } from '../../views/detail';

export function StatementHistoryPanel({ rows }: { rows: readonly StatementHistoryRow[] }) {
  return (
    <section class="ay-section">
      <h3>Ekstre geçmişi</h3>
      {rows.length === 0 ? (
        <p class="ay-muted">Henüz ekstre girilmedi</p>
      ) : (
        <ul class="ay-ekstreler">
          {rows.map((row) => (
            <li key={row.key} class={row.replaced ? 'eski' : undefined}>
              <span class="ay-e-donem">{`${row.periodText} kesim`}</span>
              <span class="ay-e-tutar num">{row.amount}</span>
              <span class="ay-e-alt">
                {row.minimum !== null && `Asgari ${row.minimum} · `}
                {row.due !== null && `Son ödeme ${row.due} · `}
                {row.note}
              </span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
