// "Ne eklemek istersin?": one tile per kind of item, and the bulk import.

import { useAppNavigation } from '../../state/app-context';
import { Modal } from '../../ui/modal';
import { KindTileIcon } from '../kit/icons';
import { ADD_TILES } from './add-tiles';

export function AddSheet() {
  const { open, close } = useAppNavigation();
  return (
    <Modal variant="sheet" title="Ne eklemek istersin?" onClose={close}>
      <p class="ek-sub">Sonra her zaman değiştirebilirsin.</p>
      <div class="ek-grid">
        {ADD_TILES.map((tile) => (
          <button
            key={tile.kind}
            type="button"
            class={tile.kind === 'excel' ? 'ek-tile ek-tile-excel' : 'ek-tile'}
            onClick={() => open(tile.opens)}
          >
            {tile.kind === 'excel' && <span class="ek-rozet">Toplu</span>}
            <span class={`ek-ico ek-ico-${tile.renk}`}>
              <KindTileIcon ad={tile.renk} size={30} />
            </span>
            <b>{tile.title}</b>
            <span>{tile.sub}</span>
          </button>
        ))}
      </div>
    </Modal>
  );
}
