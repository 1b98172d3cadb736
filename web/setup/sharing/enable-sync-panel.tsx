// Signed in with the account's identity on this computer: turning sync and
// sharing on.

import { useAppState } from '../../state/app-context';
import { useSyncActions, useSyncState } from '../../sync/sync-context';
import { usePanelCall } from './use-call';
import { PanelError } from './panel-error';

/** The sentence on how profiles are shared, with the number of profiles (1 when there are none). */
export function profileCountText(profiles: number): string {
  return `Verin şifrelenip sunucuya gönderilir; diğer cihazların ve davet ettiğin kişiler aynı veriyi görür. Her profil (${Math.max(profiles, 1)}) ayrı paylaşılır: muhasebecini yalnız şirket profillerine davet edersen kişisel kartlarını görmez.`;
}

export function EnableSyncPanel() {
  const { data } = useAppState();
  const { oturum } = useSyncState();
  const { paylasimiBaslat, cikis } = useSyncActions();
  const call = usePanelCall();
  return (
    <section class="py-bolum">
      <p class="py-oturum">{`${oturum?.kullanici.eposta ?? ''} olarak giriş yaptın.`}</p>
      <h3>Eşitlemeyi ve paylaşımı aç</h3>
      <p class="py-aciklama">{profileCountText(data.portfolio.owners?.length ?? 0)}</p>
      <PanelError hata={call.hata} />
      <div class="py-dugmeler">
        <button type="button" class="btn-plain" disabled={call.busy} onClick={() => void call.run(cikis)}>
          Çıkış yap
        </button>
        <button type="button" class="btn-primary" disabled={call.busy} onClick={() => void call.run(paylasimiBaslat)}>
          Eşitlemeyi aç
        </button>
      </div>
    </section>
  );
}
