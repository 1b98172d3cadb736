// Sync on: how the last pass went, a pass on demand, the QR code that hands
// the account's key to the phone, and the members of every profile.

import { useState } from 'preact/hooks';
import { useAppState } from '../../state/app-context';
import { useSyncActions, useSyncState, type SyncHal } from '../../sync/sync-context';
import { MembersPanel } from './members-panel';
import { PairingPanel } from './pairing-panel';
import { usePanelCall } from './use-call';
import { PanelError } from './panel-error';

/**
 * "Eşitlendi" only once a pass has completed: in this session ("hazir"), or
 * before it when the stored sync state tells of one (`sonEsitleme`).
 */
export function syncStateText(hal: SyncHal, sonEsitleme: string | null): string {
  if (hal === 'esitleniyor') return 'Eşitleniyor…';
  if (hal === 'hata') return 'Eşitlenemedi';
  if (hal === 'hazir' || sonEsitleme !== null) return 'Eşitlendi';
  return 'Henüz eşitlenmedi';
}

/** The local clock time of a stored time stamp, "14:05". */
export function lastPassTime(stamp: string): string {
  return new Date(stamp).toLocaleTimeString('tr-TR', { hour: '2-digit', minute: '2-digit' });
}

export function SyncStatusPanel() {
  const { data } = useAppState();
  const { ist, oturum, durum, hal, hata, notices } = useSyncState();
  const { simdiEsitle, cikis } = useSyncActions();
  const [karekod, setKarekod] = useState(false);
  const signOut = usePanelCall();
  const eposta = oturum?.kullanici.eposta ?? '';

  if (karekod && ist !== null) {
    return <PairingPanel veren onBitti={() => setKarekod(false)} ist={ist} kimlik={durum.kimlik} eposta={eposta} />;
  }

  const owners = data.portfolio.owners ?? [];
  return (
    <>
      <section class="py-bolum py-durum">
        <div>
          <b>{syncStateText(hal, durum.son_esitleme)}</b>
          <small>{durum.son_esitleme ? `${eposta} · son eşitleme ${lastPassTime(durum.son_esitleme)}` : eposta}</small>
          {notices.length > 0 && (
            <ul class="py-degisen">
              {notices.map((notice) => (
                <li key={notice}>{notice}</li>
              ))}
            </ul>
          )}
          {hata !== null && (
            <small class="py-hata" role="alert">
              {hata}
            </small>
          )}
        </div>
        <button type="button" class="btn-plain" disabled={hal === 'esitleniyor'} onClick={() => void simdiEsitle()}>
          Şimdi eşitle
        </button>
      </section>
      <section class="py-bolum py-baglama">
        <h3>Telefonu bağla</h3>
        <p class="py-not">Telefonda kurtarma kodu yazmadan, karekodu okutarak aynı veriyi aç.</p>
        <div class="py-dugmeler">
          <button type="button" class="btn-plain" onClick={() => setKarekod(true)}>
            Karekod göster
          </button>
        </div>
      </section>
      {owners.map((owner) => (
        <MembersPanel key={owner.id} sahip={owner.id} ad={owner.name} renk={owner.color ?? null} />
      ))}
      <PanelError hata={signOut.hata} />
      <div class="py-dugmeler">
        <button type="button" class="btn-plain py-cikis" disabled={signOut.busy} onClick={() => void signOut.run(cikis)}>
          Çıkış yap
        </button>
      </div>
    </>
  );
}
