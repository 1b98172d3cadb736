// A day's statement cuts: one row per card, each opening the card's detail.

import { useAppNavigation } from '../../state/app-context';
import { cardBackground } from '../../ui/css-values';
import type { StatementCut } from '../../views/calendar';

export function StatementCutRows({ ks }: { ks: readonly StatementCut[] }) {
  const { open } = useAppNavigation();
  return (
    <ul class="tk-rows tk-kesimler">
      {ks.map((cut) => (
        <li key={cut.key}>
          <button type="button" class="tk-kesim-satir" onClick={() => open({ type: 'detail', ref: cut.ref })}>
            <span class="tk-kesim-nokta" aria-hidden="true" style={{ background: cardBackground(cut.gradient) }} />
            <span class="tk-row-text">
              <b>
                {cut.name}
                {cut.last4 && <span class="tk-son4 num">•••• {cut.last4}</span>}
              </b>
              <small>Hesap kesimi · bu günden sonraki harcamalar bir sonraki ekstrede</small>
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
}
