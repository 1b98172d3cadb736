// Restoring the vault from a backup file: from the open-failure screen (the
// vault could not be opened; the key is asked at once) and from the settings
// (over the open vault; the key is asked only when the backup was made under
// another recovery key). Success reloads the page.

import { useState } from 'preact/hooks';
import { failureText } from '../text/failure-text';
import { reloadPage } from './page-reload';
import { RecoveryKeyField } from './recovery-key-field';
import { VaultError } from '../storage/vault-error';
import { pickBackupFile, restoreBackup } from '../storage/vault-bridge';

function fileName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

export function RestorePanel({ kasaAcik, onCancel }: { kasaAcik: boolean; onCancel?: () => void }) {
  const [path, setPath] = useState<string | null>(null);
  const [showKey, setShowKey] = useState(!kasaAcik);
  const [key, setKey] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const choose = async () => {
    setError(null);
    try {
      const chosen = await pickBackupFile();
      if (chosen !== null) setPath(chosen);
    } catch (failure) {
      setError(failureText(failure));
    }
  };

  const restore = async () => {
    if (path === null || busy) return;
    if (showKey && key.trim() === '') {
      setError('Kurtarma anahtarını gir.');
      return;
    }
    setBusy(true);
    setError(null);
    try {
      await restoreBackup(path, showKey ? key : null);
      reloadPage();
    } catch (failure) {
      setBusy(false);
      if (failure instanceof VaultError && failure.code === 'backup_needs_recovery_key' && !showKey) {
        setShowKey(true);
        setError('Bu yedek başka bir bilgisayarda alınmış. Yedeğin alındığı uygulamanın kurtarma anahtarını gir.');
      } else {
        setError(failureText(failure));
      }
    }
  };

  const errorLine = error !== null && (
    <p class="gy-hata" role="alert">
      {error}
    </p>
  );

  if (path === null) {
    return (
      <div class="gy">
        <p class="gy-not">
          Şifreli Pelko yedeğini (.tmb) seç. Başka bilgisayarda alınmış yedek için o uygulamanın kurtarma anahtarı gerekir.
        </p>
        <div class="gy-dugmeler">
          {onCancel && (
            <button type="button" class="ghost" onClick={onCancel}>
              Vazgeç
            </button>
          )}
          <button type="button" class="btn-primary" onClick={choose}>
            Yedek dosyasını seç…
          </button>
        </div>
        {errorLine}
      </div>
    );
  }

  return (
    <div class="gy">
      <p class="gy-dosya">
        <b>{fileName(path)}</b>{' '}
        <button type="button" class="ghost" disabled={busy} onClick={choose}>
          Değiştir
        </button>
      </p>
      <p class="gy-not">
        {kasaAcik
          ? 'Bu bilgisayardaki verinin önce otomatik yedeği alınır, sonra bütün kayıtlar bu yedektekiyle değiştirilir. Yedekten sonra eklediğin kayıtlar gider.'
          : 'Açılamayan mevcut dosyalar silinmez, veri klasöründe bozuk-… adlı klasöre alınır. Veri bu yedekten kurulur.'}
      </p>
      {showKey && <RecoveryKeyField value={key} onInput={setKey} onEnter={restore} />}
      {errorLine}
      <div class="gy-dugmeler">
        {onCancel && (
          <button type="button" class="ghost" disabled={busy} onClick={onCancel}>
            Vazgeç
          </button>
        )}
        <button type="button" class="btn-primary" disabled={busy} onClick={restore}>
          {busy ? 'Geri yükleniyor…' : 'Geri yükle'}
        </button>
      </div>
    </div>
  );
}
