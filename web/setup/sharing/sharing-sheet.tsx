// The sharing sheet, the layer "paylasim": sign-in, the recovery code shown
// once, connecting this computer, turning sync on, its state and the members
// of every profile. Nothing of it runs while the sheet is closed.

import { useEffect, useRef, useState } from 'preact/hooks';
import { useAppNavigation } from '../../state/app-context';
import { useSyncState } from '../../sync/sync-context';
import { FOCUSABLE_SELECTOR, Modal } from '../../ui/modal';
import { ConnectComputerPanel } from './connect-computer-panel';
import { EnableSyncPanel } from './enable-sync-panel';
import { LoginPanel } from './login-panel';
import { sharingPanelOf } from './panel-choice';
import { RecoveryCodePanel } from './recovery-code-panel';
import { SyncStatusPanel } from './sync-status-panel';
import './sharing-sheet.css';

export function SharingSheetBody() {
  const sync = useSyncState();
  // The recovery code of a new account lives only here: closing the sheet
  // drops it for good.
  const [kurtarmaKodu, setKurtarmaKodu] = useState<string | null>(null);
  const [signingIn, setSigningIn] = useState(false);
  const panel = sharingPanelOf(sync, kurtarmaKodu, signingIn);
  const holder = useRef<HTMLDivElement>(null);

  // A panel that replaces the focused one takes the keyboard: the first
  // control of the new panel gets the focus the old one lost.
  useEffect(() => {
    const box = holder.current;
    if (!box || box.contains(document.activeElement)) return;
    const sheet = box.closest('.modal');
    if (sheet && document.activeElement !== sheet && document.activeElement !== document.body) return;
    box.querySelector<HTMLElement>(FOCUSABLE_SELECTOR)?.focus();
  }, [panel]);

  let content;
  switch (panel) {
    case 'yukleniyor':
      content = <p class="py-not">Yükleniyor…</p>;
      break;
    case 'giris':
      content = <LoginPanel onKurtarma={setKurtarmaKodu} onSuruyor={setSigningIn} />;
      break;
    case 'kurtarma-kodu':
      content = <RecoveryCodePanel kod={kurtarmaKodu!} onTamam={() => setKurtarmaKodu(null)} />;
      break;
    case 'baglan':
      content = <ConnectComputerPanel />;
      break;
    case 'esitlemeyi-ac':
      content = <EnableSyncPanel />;
      break;
    case 'durum':
      content = <SyncStatusPanel />;
      break;
  }
  return (
    <div class="py" ref={holder}>
      {content}
    </div>
  );
}

export function SharingSheet() {
  const { katman, close } = useAppNavigation();
  if (katman?.type !== 'paylasim') return null;
  return (
    <Modal
      variant="sheet"
      title="Paylaşım ve eşitleme"
      onClose={close}
      footer={
        <button type="button" class="btn-plain" onClick={close}>
          Kapat
        </button>
      }
    >
      <SharingSheetBody />
    </Modal>
  );
}
