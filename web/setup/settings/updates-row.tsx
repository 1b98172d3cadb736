// The update state of the program, as a settings row with the one action it
// allows at the moment: check, or install the update found.

import { useEffect, useState } from 'preact/hooks';
import { inShell } from '../../storage/platform';
import { appVersion, checkForUpdate, installUpdate, useUpdater, type UpdaterState } from '../../storage/updater';
import { RowText, SettingsIcon } from './settings-frame';

interface RowState {
  metin: string;
  dugme: 'Denetle' | 'Güncelle';
  kapali: boolean;
}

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
  const [version, setVersion] = useState<string | null>(null);
  const shell = inShell();

  useEffect(() => {
    let live = true;
    void appVersion().then((text) => {
      if (live) setVersion(text);
    });
    return () => {
      live = false;
    };
  }, []);

  const row = shell ? updateRowState(updater) : null;
  const prefix = version !== null ? `Sürüm ${version} · ` : '';
  return (
    <div class="ayr-satir">
      <SettingsIcon ad="sync" renk="#0EA5E9" />
      <RowText baslik="Güncellemeler" alt={prefix + (row ? row.metin : 'Masaüstü uygulamasında kendiliğinden güncellenir')} />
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
