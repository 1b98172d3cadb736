// "Tüm verileri sil": deletes every record on this device (and, when asked,
// the automatic backups and the sharing account), clears the program's
// preferences except the theme, and starts the page again as on first launch.
// The account goes first: when it cannot be signed out or deleted, nothing
// local has been touched yet.

import { useMemo, useRef, useState } from 'preact/hooks';
import { useAppActions, useAppState } from '../../state/app-context';
import { clearLocalDataKeys } from '../../storage/local-keys';
import { reloadPage } from '../../ui/page-reload';
import { vaultKind, wipeVault } from '../../storage/vault-bridge';
import { useSyncActions, useSyncState } from '../../sync/sync-provider';
import { deleteWord, isDeleteWord } from '../../text/delete-word';
import { failureText } from '../../text/failure-text';
import { exportBackupToDocuments } from './backup-to-documents';
import { countRecords, recordCountText } from './record-counts';
import { RowText, SettingsIcon, SettingsSubpage } from './settings-frame';

function CheckRow({ on, onChange, baslik, alt }: { on: boolean; onChange: (on: boolean) => void; baslik: string; alt: string }) {
  return (
    <label class="ayr-satir ayr-git ayr-isaret">
      <input type="checkbox" checked={on} onChange={(e) => onChange(e.currentTarget.checked)} />
      <RowText baslik={baslik} alt={alt} />
    </label>
  );
}

export function WipeAllPage({ onGeri, onClose }: { onGeri: () => void; onClose: () => void }) {
  const { ham, ctx } = useAppState();
  const { store } = useAppActions();
  const { oturum } = useSyncState();
  const { cikis, hesabiSil } = useSyncActions();
  const eposta = oturum?.kullanici.eposta ?? null;
  const vault = store.kind === vaultKind;

  const [backups, setBackups] = useState(false);
  const [account, setAccount] = useState(false);
  const [word, setWord] = useState('');
  const [running, setRunning] = useState(false);
  const [backupLine, setBackupLine] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  // Two presses of Enter land before the page draws "running".
  const started = useRef(false);

  const counts = useMemo(() => recordCountText(countRecords(ham)), [ham]);
  const ready = isDeleteWord(word) && !running;

  const wipe = async () => {
    if (!isDeleteWord(word) || started.current) return;
    started.current = true;
    setRunning(true);
    setError(null);
    const stop = (line: string) => {
      setError(line);
      setRunning(false);
      started.current = false;
    };
    if (eposta !== null) {
      try {
        await (account ? hesabiSil() : cikis());
      } catch (failure) {
        stop('Hesap silinemedi; hiçbir şey silinmedi. ' + failureText(failure));
        return;
      }
    }
    if (vault) {
      try {
        await wipeVault(backups);
      } catch (failure) {
        stop('Veriler silinemedi: ' + failureText(failure));
        return;
      }
    }
    clearLocalDataKeys();
    reloadPage();
  };

  return (
    <SettingsSubpage baslik="Tüm verileri sil" onGeri={onGeri} onClose={onClose}>
      <p class="ayr-dip ust">
        Bu cihazdaki bütün kayıtların kalıcı silinir ({counts}). Uygulama ilk açılıştaki gibi boş başlar.{' '}
        <b>Bu geri alınamaz.</b>
      </p>
      <div class="ayr-kutu">
        {vault && (
          <div class="ayr-satir">
            <SettingsIcon ad="shield" renk="#0B8A44" />
            <RowText
              baslik="Önce yedek al"
              alt={backupLine ?? 'Belgeler klasörüne şifreli .tmb dosyası; kurtarma anahtarıyla geri yüklenir'}
            />
            <button
              type="button"
              class="ayr-bag"
              onClick={async () => setBackupLine((await exportBackupToDocuments(ctx.today)).metin)}
            >
              Yedek al
            </button>
          </div>
        )}
        {vault && (
          <CheckRow
            on={backups}
            onChange={setBackups}
            baslik="Otomatik yedekleri de sil"
            alt="Uygulamanın her gün kendi aldığı yedekler. Kalırlarsa kurtarma anahtarıyla geri yüklenebilir."
          />
        )}
        {eposta !== null && (
          <CheckRow
            on={account}
            onChange={setAccount}
            baslik="Paylaşım hesabımı da sil"
            alt={
              account
                ? `${eposta}: sunucudaki şifreli verin ve hesabın silinir. Paylaştığın kişilerin erişimi kalkar; diğer cihazlarındaki veri yerinde kalır ama artık eşitlenmez.`
                : `${eposta} hesabından çıkılır; hesap, sunucudaki veri ve diğer cihazların etkilenmez.`
            }
          />
        )}
        {!vault && (
          <div class="ayr-satir">
            <SettingsIcon ad="shield" renk="#64748B" />
            <RowText
              baslik="Önizleme"
              alt="Bu tarayıcı önizlemesi örnek veriyle açık; yalnız tarayıcıdaki tercihler sıfırlanır"
            />
          </div>
        )}
      </div>
      <div class="ayr-sil-onay">
        <p>
          Onaylamak için <b>{deleteWord}</b> yaz.
        </p>
        <input
          type="text"
          class="ayr-onay-kutu"
          aria-label={`Onay: ${deleteWord} yaz`}
          autocomplete="off"
          spellcheck={false}
          value={word}
          onInput={(e) => setWord(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') void wipe();
          }}
        />
        {error !== null && (
          <p class="ayr-sil-hata" role="alert">
            {error}
          </p>
        )}
        <div class="ayr-cop">
          <button type="button" class="btn-plain" disabled={running} onClick={onGeri}>
            Vazgeç
          </button>
          <button type="button" class="ay-delete" disabled={!ready} onClick={() => void wipe()}>
            {running ? 'Siliniyor…' : 'Tüm verileri sil'}
          </button>
        </div>
      </div>
    </SettingsSubpage>
  );
}
