// What a pay dialog shows when its item is gone: one note and "Kapat", which
// goes back to the quick sheet's list or closes the layer.

import { useAppNavigation } from '../../state/app-context';
import { QuickFormFrame } from '../../ui/modal';
import type { Gomulu } from './pay-frame';

export function NotFoundFrame({ title, note, gomulu }: { title: string; note: string; gomulu?: Gomulu | undefined }) {
  const { close } = useAppNavigation();
  return (
    <QuickFormFrame
      title={title}
      gomulu={gomulu}
      footer={
        <button type="button" class="btn-plain" onClick={gomulu ? gomulu.onGeri : close}>
          Kapat
        </button>
      }
    >
      <p class="od-note">{note}</p>
    </QuickFormFrame>
  );
}
