// An account whose identity lives on another device: this computer takes it
// from the phone by a QR code, or opens it with the recovery code.

import { useState } from 'preact/hooks';
import { useSyncActions, useSyncState } from '../../sync/sync-context';
import { PairingPanel } from './pairing-panel';
import { usePanelCall } from './use-call';
import { PanelError } from './panel-error';

/** Enough letters and digits for a recovery code, whatever else is typed between them. */
export const canOpenWithCode = (text: string) => text.replace(/[^\p{L}\p{N}]/gu, '').length >= 24;

export function ConnectComputerPanel() {
  const { ist, oturum, durum } = useSyncState();
  const { kimligiYaz, kurtarmaKoduylaAc, cikis } = useSyncActions();
  const [kod, setKod] = useState('');
  const [karekod, setKarekod] = useState(false);
  const call = usePanelCall();

  if (karekod && ist !== null) {
    return (
      <PairingPanel
        veren={false}
        onAlindi={kimligiYaz}
        onBitti={() => setKarekod(false)}
        ist={ist}
        kimlik={durum.kimlik}
        eposta={oturum?.kullanici.eposta ?? ''}
      />
    );
  }

  const onSubmit = (e: Event) => {
    e.preventDefault();
    if (!call.busy && canOpenWithCode(kod)) void call.run(() => kurtarmaKoduylaAc(kod));
  };

  return (
    <section class="py-bolum">
      <h3>Bu bilgisayarı bağla</h3>
      <p class="py-aciklama">
        Bu hesap başka bir cihazda açılmış. Şifreli veriyi bu bilgisayarda açmak için telefonla karekod okut ya da hesap kurtarma
        kodunu yaz.
      </p>
      <div class="py-baglama">
        <p class="py-not">Telefonda Pelko bağlıysa en kolayı karekod.</p>
        <button type="button" class="btn-primary" disabled={call.busy} onClick={() => setKarekod(true)}>
          Telefondan karekodla bağla
        </button>
      </div>
      <div class="py-veya">ya da</div>
      <form class="py-form" onSubmit={onSubmit} noValidate>
        <label class="py-alan">
          <span>Kurtarma kodu</span>
          <input
            class="py-kod-girdi"
            type="text"
            autocomplete="off"
            autocapitalize="off"
            spellcheck={false}
            placeholder="XXXX-XXXX-XXXX-XXXX-XXXX-XXXX"
            value={kod}
            onInput={(e) => setKod(e.currentTarget.value)}
          />
        </label>
        <PanelError hata={call.hata} />
        <div class="py-dugmeler">
          <button type="button" class="btn-plain" disabled={call.busy} onClick={() => void call.run(cikis)}>
            Çıkış yap
          </button>
          <button type="submit" class="btn-plain" disabled={call.busy || !canOpenWithCode(kod)}>
            Aç
          </button>
        </div>
      </form>
    </section>
  );
}
