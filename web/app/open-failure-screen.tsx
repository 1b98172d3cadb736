// Shown in place of the whole application when the state could not be loaded:
// why, in the failure's own words, and the way out that fits it.

import { useState } from 'preact/hooks';
import { failureText } from '../text/failure-text';
import { reloadPage } from '../ui/page-reload';
import { RecoveryKeyField } from '../ui/recovery-key-field';
import { RestorePanel } from '../ui/restore-panel';
import { VaultError } from '../storage/vault-error';
import { openWithRecoveryKey } from '../storage/vault-bridge';

function RecoveryKeyForm({ onRestore }: { onRestore(): void }) {
  const [key, setKey] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async () => {
    if (key.trim() === '' || busy) return;
    setBusy(true);
    setError(null);
    try {
      await openWithRecoveryKey(key);
      reloadPage();
    } catch (failure) {
      setBusy(false);
      setError(failureText(failure));
    }
  };

  return (
    <div class="kk-form">
      <RecoveryKeyField value={key} onInput={setKey} onEnter={submit} focus />
      {error !== null && (
        <p class="kk-hata" role="alert">
          {error}
        </p>
      )}
      <div class="kk-dugmeler">
        <button type="button" class="ghost" onClick={onRestore}>
          Yedekten geri yükle
        </button>
        <button type="button" class="btn-primary" disabled={busy} onClick={submit}>
          {busy ? 'Açılıyor…' : 'Kurtarma anahtarıyla aç'}
        </button>
      </div>
    </div>
  );
}

export function OpenFailureScreen({ error }: { error: unknown }) {
  const [restoreChosen, setRestoreChosen] = useState(false);
  const vaultError = error instanceof VaultError ? error : null;

  let way;
  if (vaultError?.needsRecoveryKey && !restoreChosen) {
    way = <RecoveryKeyForm onRestore={() => setRestoreChosen(true)} />;
  } else if (vaultError?.needsBackupRestore || restoreChosen) {
    way = <RestorePanel kasaAcik={false} {...(restoreChosen ? { onCancel: () => setRestoreChosen(false) } : {})} />;
  } else {
    way = (
      <div class="kk-dugmeler">
        <button type="button" class="ghost" onClick={() => setRestoreChosen(true)}>
          Yedekten geri yükle
        </button>
        <button type="button" class="btn-primary" onClick={reloadPage}>
          Yeniden dene
        </button>
      </div>
    );
  }

  return (
    <div class="kk">
      <div class="kk-kutu">
        <h1>Veri açılamadı</h1>
        <p class="kk-metin">{failureText(error)}</p>
        {way}
      </div>
    </div>
  );
}
