// The update state of the program, as a settings row with the one action it
// allows at the moment: check, or install the update found. A distribution
// package's build is updated by the system's package manager: the row says
// so from the start and offers nothing.

import { inShell } from '../../storage/platform';
import {
  checkForUpdate,
  installUpdate,
  useAppVersion,
  useUpdater,
  useUpdatesFromPackageManager,
  type UpdaterState,
} from '../../storage/updater';
import { RowText, SettingsIcon } from './settings-frame';

interface RowState {
  metin: string;
  dugme: 'Denetle' | 'Güncelle';
  kapali: boolean;
}

const OUTSIDE_THE_PROGRAM = 'Masaüstü uygulamasında kendiliğinden güncellenir';
const FROM_PACKAGE_MANAGER = 'Bu kurulum sistemin paket yöneticisiyle yapıldı; güncellemeler de onunla gelir.';

export function updateRowState(state: UpdaterState): RowState {
  const check = (metin: string, kapali = false): RowState => ({ metin, dugme: 'Denetle', kapali });
  switch (state.kind) {
    case 'bos':
      return check('Yeni sürümler kendiliğinden denetlenir');
    case 'bakiliyor':
      return check('Denetleniyor…', true);
    case 'guncel':
      return check('Güncel');
    case 'var':
      return { metin: `Pelko ${state.version} hazır`, dugme: 'Güncelle', kapali: false };
    case 'iniyor':
      return check(`Pelko ${state.version} indiriliyor${state.percent === null ? '…' : ` · %${state.percent}`}`, true);
    case 'kuruluyor':
      return check('Kuruluyor; uygulama yeniden açılacak…', true);
    case 'hata':
      // A failed installation still has its update to offer again.
      return state.version === undefined
        ? check(state.message)
        : { metin: state.message, dugme: 'Güncelle', kapali: false };
  }
}

export function UpdatesRow() {
  const updater = useUpdater();
  const version = useAppVersion();
  const packaged = useUpdatesFromPackageManager();
  const shell = inShell();

  const row = shell && !packaged ? updateRowState(updater) : null;
  const prefix = version !== null ? `Sürüm ${version} · ` : '';
  const text = row ? row.metin : packaged ? FROM_PACKAGE_MANAGER : OUTSIDE_THE_PROGRAM;
  return (
    <div class="ayr-satir">
      <SettingsIcon ad="sync" renk="#0EA5E9" />
      <RowText baslik="Güncellemeler" alt={prefix + text} />
      {row && (
        <button
          type="button"
          class="ayr-bag"
          disabled={row.kapali}
          onClick={() => void (row.dugme === 'Güncelle' ? installUpdate() : checkForUpdate())}
        >
          {row.dugme}
        </button>
      )}
    </div>
  );
}
