// The "statement" layer: the statement form for a main card, or a note when
// the card is gone or is a supplementary one.

import { useState } from 'preact/hooks';
import { useAppNavigation, useAppState } from '../../state/app-context';
import { Modal } from '../../ui/modal';
import { statementEntryContext } from '../../views/statement-entry';
import { StatementForm } from './statement-form';

export function StatementLayerBody({ sourceId }: { sourceId: string }) {
  const { data, ctx } = useAppState();
  const { close } = useAppNavigation();
  // Worked out once: the form keeps to the card as it was when the layer opened.
  const [m] = useState(() => statementEntryContext(data, ctx, sourceId));
  if (m && !m.supplementary) return <StatementForm m={m} />;
  return (
    <Modal
      title="Ekstre gir"
      onClose={close}
      footer={
        <button type="button" class="btn-plain" onClick={close}>
          Kapat
        </button>
      }
    >
      <p class="od-note">
        {m ? 'Ek kartın harcamaları ana kartın ekstresinde; ekstreyi ana karta gir.' : 'Kart bulunamadı.'}
      </p>
    </Modal>
  );
}
