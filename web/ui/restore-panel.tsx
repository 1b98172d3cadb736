// Restoring the vault from a backup: from the open-failure screen (the vault
// could not be opened; the key is asked at once) and from the settings (over
// the open vault; the key is asked only when the backup was made under
// another recovery key). Success reloads the page.
//
// The backups of the vault's own backup folder are offered newest first,
// each named by the time it was written and the records it holds (counted
// one at a time, the chosen one first); another file can be picked with the
// file dialog. After a failed open, what the vault's file still holds is
// shown beside the chosen backup, and the restore takes the newer of each
// record from both.

import { useEffect, useRef, useState } from 'preact/hooks';
import { failureText } from '../text/failure-text';
import { stampText } from '../text/stamp-text';
import { reloadPage } from './page-reload';
import { RecoveryKeyField } from './recovery-key-field';
import { VaultError } from '../storage/vault-error';
import {
  backupSummary,
  listBackups,
  pickBackupFile,
  restoreBackup,
  salvageVault,
  type BackupSummary,
  type RecordTally,
} from '../storage/vault-bridge';

function fileName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

/** A backup the user can choose: one of the backup folder, or a file picked with the dialog. */
interface Choice {
  path: string;
  /** When it was written, from the backup folder's listing; null for a picked file until it is counted. */
  createdAt: string | null;
  picked: boolean;
}

type Counted<T> = { kind: 'loading' } | { kind: 'ok'; value: T } | { kind: 'failed'; error: unknown };

const recordCount = (records: number) => `${records.toLocaleString('tr-TR')} kayıt`;

function whenText(stamp: string | null): string | null {
  return stamp === null ? null : (stampText(stamp) ?? stamp);
}

// Why a backup could not be counted: its file does not read, it was made
// under another recovery key, or the vault's own key file is not there to
// open it with (it still restores with its recovery key).
const unreadableBackup: ReadonlySet<string> = new Set(['backup_corrupt', 'backup_version', 'backup_check_failed']);

function countText(summary: Counted<BackupSummary> | undefined): string {
  if (summary === undefined || summary.kind === 'loading') return 'kayıtlar sayılıyor…';
  if (summary.kind === 'ok') return recordCount(summary.value.records);
  const code = summary.error instanceof VaultError ? summary.error.code : 'unknown';
  if (unreadableBackup.has(code)) return 'açılamıyor';
  if (code === 'backup_needs_recovery_key') return 'başka bir kurtarma anahtarıyla alınmış';
  return 'kayıtları sayılamadı';
}

function ChoiceLabel({ choice, summary }: { choice: Choice; summary: Counted<BackupSummary> | undefined }) {
  const written = whenText(choice.createdAt ?? (summary?.kind === 'ok' ? summary.value.createdAt : null));
  return (
    <span class="gy-secenek-metin">
      {choice.picked ? <b>{fileName(choice.path)}</b> : <span class="gy-zaman">{written ?? fileName(choice.path)}</span>}
      {choice.picked && written !== null && <span class="gy-zaman">{written}</span>}
      <span class="gy-sayi">{countText(summary)}</span>
    </span>
  );
}

/** What the vault's file still holds beside the chosen backup, and how the restore joins them. */
function Comparison({ salvage, chosen }: { salvage: Counted<RecordTally>; chosen: Counted<BackupSummary> | undefined }) {
  const salvaged = salvage.kind === 'ok' ? salvage.value : null;
  const backup = chosen?.kind === 'ok' ? chosen.value : null;
  return (
    <>
      <div class="gy-karsilastirma">
        <section class="gy-kaynak" aria-labelledby="gy-kalan">
          <h2 id="gy-kalan">Veri dosyasında kalan</h2>
          {salvage.kind === 'loading' && <p class="gy-sayi">Dosya okunuyor…</p>}
          {salvage.kind === 'failed' && <p class="gy-sayi">Okunamadı</p>}
          {salvaged && <p class="gy-sayi">{recordCount(salvaged.records)}</p>}
          {salvaged?.newest != null && <p class="gy-zaman">Son değişiklik: {whenText(salvaged.newest)}</p>}
        </section>
        <section class="gy-kaynak" aria-labelledby="gy-yedek">
          <h2 id="gy-yedek">Seçilen yedek</h2>
          <p class="gy-sayi">{chosen === undefined ? 'Yedek seçilmedi' : countText(chosen)}</p>
          {backup && <p class="gy-zaman">Alındığı an: {whenText(backup.createdAt)}</p>}
        </section>
      </div>
      {salvaged !== null && salvaged.records > 0 && (
        <p class="gy-not">Geri yüklerken ikisi birleştirilir: her kaydın en son değişen hâli alınır.</p>
      )}
    </>
  );
}

export function RestorePanel({ kasaAcik, onCancel }: { kasaAcik: boolean; onCancel?: () => void }) {
  const [choices, setChoices] = useState<Choice[] | null>(null);
  const [path, setPath] = useState<string | null>(null);
  const [summaries, setSummaries] = useState<ReadonlyMap<string, Counted<BackupSummary>>>(new Map());
  const [salvage, setSalvage] = useState<Counted<RecordTally>>({ kind: 'loading' });
  const [showKey, setShowKey] = useState(!kasaAcik);
  const [key, setKey] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);
  useEffect(
    () => () => {
      live.current = false;
    },
    [],
  );

  useEffect(() => {
    listBackups().then(
      (listed) => {
        if (!live.current) return;
        setChoices((picked) => [
          ...(picked ?? []),
          ...listed.map((b) => ({ path: b.path, createdAt: b.createdAt, picked: false })),
        ]);
        setPath((chosen) => chosen ?? listed[0]?.path ?? null);
      },
      (failure) => {
        if (!live.current) return;
        setChoices((picked) => picked ?? []);
        setError(failureText(failure));
      },
    );
    if (!kasaAcik) {
      salvageVault().then(
        (value) => live.current && setSalvage({ kind: 'ok', value }),
        (error) => live.current && setSalvage({ kind: 'failed', error }),
      );
    }
  }, []);

  // One backup counted at a time: the chosen one first, then newest first;
  // none while a restore runs, which would wait for the vault behind them.
  const counting = [...summaries.values()].some((s) => s.kind === 'loading');
  useEffect(() => {
    if (choices === null || counting || busy) return;
    const next = [...(path === null ? [] : [path]), ...choices.map((c) => c.path)].find((p) => !summaries.has(p));
    if (next === undefined) return;
    setSummaries((known) => new Map(known).set(next, { kind: 'loading' }));
    const counted = (result: Counted<BackupSummary>) => {
      if (live.current) setSummaries((known) => new Map(known).set(next, result));
    };
    backupSummary(next).then(
      (value) => counted({ kind: 'ok', value }),
      (error) => counted({ kind: 'failed', error }),
    );
  }, [choices, path, counting, busy]);

  const choose = async () => {
    setError(null);
    try {
      const chosen = await pickBackupFile();
      if (chosen === null || !live.current) return;
      setChoices((known) => [
        { path: chosen, createdAt: null, picked: true },
        ...(known ?? []).filter((c) => c.path !== chosen),
      ]);
      setPath(chosen);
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
    // After a failed open, what the vault's file still holds goes in too.
    const withSalvage = !kasaAcik && salvage.kind === 'ok' && salvage.value.records > 0;
    try {
      await restoreBackup(path, showKey ? key : null, withSalvage);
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
  const cancel = onCancel && (
    <button type="button" class="ghost" disabled={busy} onClick={onCancel}>
      Vazgeç
    </button>
  );

  if (choices === null) {
    return (
      <div class="gy" aria-busy="true">
        <p class="gy-not" role="status">
          Yedekler aranıyor…
        </p>
      </div>
    );
  }

  if (path === null) {
    return (
      <div class="gy">
        {!kasaAcik && <Comparison salvage={salvage} chosen={undefined} />}
        <p class="gy-not">Veri klasöründe yedek bulunamadı.</p>
        <p class="gy-not">
          Şifreli Pelko yedeğini (.tmb) seç. Başka bilgisayarda alınmış yedek için o uygulamanın kurtarma anahtarı gerekir.
        </p>
        <div class="gy-dugmeler">
          {cancel}
          <button type="button" class="btn-primary" onClick={choose}>
            Yedek dosyasını seç…
          </button>
        </div>
        {errorLine}
      </div>
    );
  }

  const uncounted = choices.some((c) => (summaries.get(c.path)?.kind ?? 'loading') === 'loading');
  return (
    <div class="gy" aria-busy={uncounted || (!kasaAcik && salvage.kind === 'loading') ? 'true' : undefined}>
      {!kasaAcik && <Comparison salvage={salvage} chosen={summaries.get(path)} />}
      <fieldset class="gy-liste" disabled={busy}>
        <legend>Geri yüklenecek yedek</legend>
        {choices.map((choice) => (
          <label class="gy-secenek" key={choice.path}>
            <input
              type="radio"
              name="geri-yuklenecek-yedek"
              value={choice.path}
              checked={choice.path === path}
              onChange={() => setPath(choice.path)}
            />
            <ChoiceLabel choice={choice} summary={summaries.get(choice.path)} />
          </label>
        ))}
      </fieldset>
      <p class="gy-dosya">
        <button type="button" class="ghost" disabled={busy} onClick={choose}>
          Yedek dosyasını seç…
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
        {cancel}
        <button type="button" class="btn-primary" disabled={busy} onClick={restore}>
          {busy ? 'Geri yükleniyor…' : 'Geri yükle'}
        </button>
      </div>
    </div>
  );
}
