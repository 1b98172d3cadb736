// The top bar: the global search, the quick actions as one tray, and "Ekle".

import { useAppNavigation } from '../state/app-context';
import { shortcutLabel } from '../storage/platform';
import { Icon } from '../ui/icon';
import { memo } from '../ui/memo';
import { SearchBox } from '../ui/search-box';

/** Drawn again when its props or the navigation change, not with every change of the state. */
export const TopBar = memo(function TopBar({ addingAllowed, onDueFinder }: { addingAllowed: boolean; onDueFinder: () => void }) {
  const { open } = useAppNavigation();
  return (
    <div class="topbar">
      <SearchBox />
      <div class="hz-dugmeler">
        <button
          type="button"
          class="hz-ust hz-odeme"
          title={`Ödediğin bir kalemi işaretle (${shortcutLabel('D')})`}
          onClick={() => open({ type: 'hizli', mod: 'odeme' })}
        >
          <Icon name="wallet" size={15} /> Ödeme bildir
        </button>
        <button
          type="button"
          class="hz-ust hz-ekstre"
          title={`Gelen ekstreyi gir (${shortcutLabel('E')})`}
          onClick={() => open({ type: 'hizli', mod: 'ekstre' })}
        >
          <Icon name="receipt" size={15} /> Ekstre gir
        </button>
        <button type="button" class="hz-ust hz-vade" title="Hangi kartla harcarsan en geç ödersin?" onClick={onDueFinder}>
          <Icon name="vade" size={15} /> Vade bul
        </button>
      </div>
      {addingAllowed && (
        <button type="button" class="add" onClick={() => open({ type: 'add' })}>
          <Icon name="plus" /> Ekle
        </button>
      )}
    </div>
  );
});
