// The drawer's footer: each button only with the right it needs. A button
// that opens another layer in the drawer's place asks first while a form of
// the drawer holds typed input.

import { useLeave } from '../../ui/modal-guard';
import type { DetailModel } from '../../views/detail';

export interface DetailActionsProps {
  m: DetailModel;
  duzenle: boolean;
  ode: boolean;
  rateFormOpen: boolean;
  onPay: () => void;
  onStatement: () => void;
  onRate: () => void;
  onEdit: (() => void) | null;
  onArchive: () => void;
  onDelete: () => void;
}

function CircleIcon() {
  return (
    <svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" aria-hidden="true">
      <circle cx="12" cy="12" r="9" />
    </svg>
  );
}

export function DetailActions({ m, duzenle, ode, rateFormOpen, onPay, onStatement, onRate, onEdit, onArchive, onDelete }: DetailActionsProps) {
  const leave = useLeave();
  return (
    <div class="ay-actions">
      {ode && m.payNote !== null && (
        <p class="ay-pay-not" id="ay-pay-not">
          {m.payNote}
        </p>
      )}
      {ode && (
        <button
          type="button"
          class="btn-isaretle"
          disabled={m.next === null}
          title={m.payNote ?? undefined}
          aria-describedby={m.payNote !== null ? 'ay-pay-not' : undefined}
          onClick={() => (m.foreign ? onPay() : leave(onPay))}
        >
          <CircleIcon />
          Ödendi olarak işaretle
        </button>
      )}
      {duzenle && m.canStatement && (
        <button type="button" class="btn-plain" onClick={() => leave(onStatement)}>
          Ekstre gir
        </button>
      )}
      {duzenle && m.canRate && (
        <button type="button" class="btn-plain" disabled={rateFormOpen} onClick={onRate}>
          Oranı güncelle
        </button>
      )}
      {duzenle && onEdit && (
        <button type="button" class="btn-plain" onClick={() => leave(onEdit)}>
          Düzenle
        </button>
      )}
      {duzenle && !m.archived && (
        <button type="button" class="ay-archive" onClick={onArchive}>
          Arşivle
        </button>
      )}
      {duzenle && (
        <button type="button" class="ay-delete" onClick={onDelete}>
          Sil
        </button>
      )}
    </div>
  );
}
