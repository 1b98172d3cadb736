// The notice of an offered update, over the window whatever layer is open.
// It follows the page's update state; a version put off with "Sonra" stays
// hidden until the page is reloaded. A failed check carries no version and
// never shows the card.

import { useEffect, useState } from 'preact/hooks';
import { installUpdate, startUpdateChecks, useUpdater, type UpdaterState } from '../storage/updater';

function detailText(state: UpdaterState): string {
  switch (state.tur) {
    case 'var':
      return 'Güncelleme birkaç saniye sürer; verilerin yerinde kalır.';
    case 'iniyor':
      return state.yuzde === null ? 'İndiriliyor…' : `İndiriliyor · %${state.yuzde}`;
    case 'kuruluyor':
      return 'Kuruluyor; uygulama yeniden açılacak…';
    case 'hata':
      return state.mesaj;
    default:
      return '';
  }
}

const SHOWN = new Set<UpdaterState['tur']>(['var', 'iniyor', 'kuruluyor', 'hata']);

export function UpdateCard() {
  const state = useUpdater();
  const [putOff, setPutOff] = useState<string | null>(null);

  useEffect(() => startUpdateChecks(), []);

  const surum = 'surum' in state ? state.surum : undefined;
  if (!surum || surum === putOff || !SHOWN.has(state.tur)) return null;
  const asks = state.tur === 'var' || state.tur === 'hata';

  return (
    <div class="gu-kart" role="status" aria-live="polite">
      <div class="gu-metin">
        <b>{`Pelko ${surum} hazır`}</b>
        <small>{detailText(state)}</small>
        {state.tur === 'iniyor' && state.yuzde !== null && (
          <div class="gu-cubuk">
            <i style={{ width: `${state.yuzde}%` }} />
          </div>
        )}
      </div>
      {asks && (
        <div class="gu-dugmeler">
          <button type="button" class="btn-plain" onClick={() => setPutOff(surum)}>
            Sonra
          </button>
          <button type="button" class="btn-primary" onClick={() => void installUpdate()}>
            {state.tur === 'hata' ? 'Yeniden dene' : 'Güncelle'}
          </button>
        </div>
      )}
    </div>
  );
}
