// The settings sheet: its state, kept while the layer is open, and the page
// it shows. Each sub-page is drawn afresh whenever it is shown, so its own
// state (a confirmation, the typed word) starts over.

import { useAppNavigation } from '../../state/app-context';
import { ArchivePage } from '../profiles/archive-page';
import { TrashPage } from '../profiles/trash-page';
import { SettingsMainPage } from './main-page';
import { useSettingsSheetState } from './sheet-state';
import { WipeAllPage } from './wipe-all-page';
import './settings.css';

export function SettingsSheet({ onClose, ilkSayfa }: { onClose: () => void; ilkSayfa: string }) {
  const sheet = useSettingsSheetState(ilkSayfa);
  const onGeri = () => sheet.setSayfa('ana');
  switch (sheet.sayfa) {
    case 'arsiv':
      return <ArchivePage onGeri={onGeri} onClose={onClose} />;
    case 'cop':
      return <TrashPage onGeri={onGeri} onClose={onClose} />;
    case 'sil':
      return <WipeAllPage onGeri={onGeri} onClose={onClose} />;
    default:
      return <SettingsMainPage sheet={sheet} onClose={onClose} />;
  }
}

export function SettingsLayer() {
  const { katman, close } = useAppNavigation();
  if (katman?.type !== 'settings') return null;
  return <SettingsSheet onClose={close} ilkSayfa={katman.sayfa ?? 'ana'} />;
}
