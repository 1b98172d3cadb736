// The notice of an offered update, over the window whatever layer is open.
// It follows the page's update state; a version put off with "Sonra" stays
// hidden until the page is reloaded. A failed check carries no version and
// never shows the card.

import { useEffect, useState } from 'preact/hooks';
import { installUpdate, startUpdateChecks, useUpdater, type UpdaterState } from '../storage/updater';

function detailText(state: UpdaterState): string {
  switch (state.kind) {
    case 'var':
      return 'Güncelleme birkaç saniye sürer; verilerin yerinde kalır.';
    case 'iniyor':
      return state.percent === null ? 'İndiriliyor…' : `İndiriliyor · %${state.percent}`;
    case 'kuruluyor':
      return 'Kuruluyor; uygulama yeniden açılacak…';
    case 'hata':
      return state.message;
    default:
      return '';
  }
}

const SHOWN = new Set<UpdaterState['kind']>(['var', 'iniyor', 'kuruluyor', 'hata']);

export function UpdateCard() {
  const state = useUpdater();
  const [putOff, setPutOff] = useState<string | null>(null);

  useEffect(() => startUpdateChecks(), []);

  const version = 'version' in state ? state.version : undefined;
  if (!version || version === putOff || !SHOWN.has(state.kind)) return null;
  const asks = state.kind === 'var' || state.kind === 'hata';

  return (
    <div class="gu-kart" role="status" aria-live="polite">
      <div class="gu-metin">
        <b>{`Pelko ${version} hazır`}</b>
        <small>{detailText(state)}</small>
        {state.kind === 'iniyor' && state.percent !== null && (
          <div class="gu-cubuk">
            <i style={{ width: `${state.percent}%` }} />
          </div>
        )}
      </div>
      {asks && (
        <div class="gu-dugmeler">
          <button type="button" class="btn-plain" onClick={() => setPutOff(version)}>
            Sonra
          </button>
          <button type="button" class="btn-primary" onClick={() => void installUpdate()}>
            {state.kind === 'hata' ? 'Yeniden dene' : 'Güncelle'}
          </button>
        </div>
      )}
    </div>
  );
}
