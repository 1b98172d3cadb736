// The notice shown after opening a vault that holds records this version
// could not read: how many were set aside, that they stay in the vault as
// they are, and a backup that takes them along.

import { useState } from 'preact/hooks';
import { exportBackupToDocuments } from '../setup/settings/backup-to-documents';
import { useAppActions, useAppState } from '../state/app-context';
import { vaultKind } from '../storage/vault-bridge';

export function setAsideText(count: number): string {
  return `Okunamayan ${count} kayıt ayrı tutuldu. Bu kayıtlar silinmedi, kasada olduğu gibi duruyor ve yedeğe girer.`;
}

export function SetAsideBanner({ count, onClose }: { count: number; onClose: () => void }) {
  const { ctx } = useAppState();
  const { store } = useAppActions();
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<string | null>(null);

  const backUp = async () => {
    setBusy(true);
    setResult((await exportBackupToDocuments(ctx.today)).metin);
    setBusy(false);
  };

  return (
    <div class="ayrik-kayit" role="alert">
      <div>
        <p>{setAsideText(count)}</p>
        {result !== null && <p class="ayrik-kayit-sonuc">{result}</p>}
      </div>
      {store.kind === vaultKind && (
        <button type="button" class="btn-plain" disabled={busy} onClick={() => void backUp()}>
          {busy ? 'Yedek alınıyor…' : 'Yedek al'}
        </button>
      )}
      <button type="button" class="ghost" onClick={onClose}>
        Kapat
      </button>
    </div>
  );
}
