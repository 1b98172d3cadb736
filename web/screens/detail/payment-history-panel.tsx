// Every payment recorded against the item, newest first; a payment that was
// undone and the undo itself are muted.

import type { HistoryRow } from '../../views/detail';

export function PaymentHistoryPanel({ rows }: { rows: readonly HistoryRow[] }) {
  return (
    <section class="ay-section">
      <h3>Ödeme geçmişi</h3>
      {rows.length === 0 ? (
        <p class="ay-muted">Henüz ödeme kaydı yok</p>
      ) : (
        <ul class="ay-history">
          {rows.map((row) => (
            <li key={row.id} class={row.muted ? 'muted' : undefined}>
              <span class={row.markPaid ? 'ay-check on' : 'ay-check'} aria-hidden="true">
                {row.markPaid ? '✓' : ''}
              </span>
              <span class="ay-h-label">{row.label}</span>
              <span class="ay-h-date">{row.date}</span>
              <span class="ay-h-amt num">{row.amount ?? ''}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
