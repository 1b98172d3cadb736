// The item's facts as label and value pairs; a value never entered is muted.

import { renderEstimated } from '../../ui/render-estimated';
import { notAdded, type InfoRow } from '../../views/item-info';

export function FactsSection({ info }: { info: readonly InfoRow[] }) {
  return (
    <section class="ay-section">
      <h3>Bilgiler</h3>
      <dl class="ay-info">
        {info.map((row) => (
          <div key={row.label}>
            <dt>{row.label}</dt>
            <dd class={row.value === notAdded ? 'ay-muted' : undefined}>{renderEstimated(row.value)}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}
