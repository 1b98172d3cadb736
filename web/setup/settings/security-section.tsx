// "Güvenlik ve veri": the recovery key, the encrypted backup and the restore,
// each an expanding row; at most one panel is open and they share one message.

import type { ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { useAppActions, useAppState } from '../../state/app-context';
import { autoBackupFailure, confirmRecoverySaved, revealRecoveryKey, vaultKind } from '../../storage/vault-bridge';
import { Icon } from '../../ui/icon';
import { RestorePanel } from '../../ui/restore-panel';
import { exportBackupToDocuments } from './backup-to-documents';
import { revealFailureText } from './recovery-key-failure';
import { RowText, Section, SettingsIcon } from './settings-frame';
import type { SecurityPanel, SettingsSheetState } from './sheet-state';

interface ExpandingRowProps {
  acik: boolean;
  simge: string;
  renk: string;
  baslik: string;
  alt: string;
  deger?: string;
  onToggle: () => void;
  children: ComponentChildren;
}

function ExpandingRow({ acik, simge, renk, baslik, alt, deger, onToggle, children }: ExpandingRowProps) {
  return (
    <>
      <button type="button" class="ayr-satir ayr-git" aria-expanded={acik} onClick={onToggle}>
        <SettingsIcon ad={simge} renk={renk} />
        <RowText baslik={baslik} alt={alt} />
        {deger !== undefined && <span class="ayr-deger">{deger}</span>}
        <span class={acik ? 'ayr-ok acik' : 'ayr-ok'}>
          <Icon name="chevron" size={16} />
        </span>
      </button>
      {acik && <div class="ayr-satir ayr-acik ayr-panel">{children}</div>}
    </>
  );
}

/** The line that tells the automatic backups have stopped working, or null. */
function useAutoBackupProblem(vault: boolean): string | null {
  const [problem, setProblem] = useState<string | null>(null);
  useEffect(() => {
    if (!vault) return;
    let live = true;
    autoBackupFailure().then(
      (failure) => live && setProblem(failure && `Otomatik yedek alınamadı: ${failure.message}`),
      () => undefined, // the row keeps its usual text
    );
    return () => {
      live = false;
    };
  }, [vault]);
  return problem;
}

export function SecuritySection({ sheet }: { sheet: SettingsSheetState }) {
  const { ctx } = useAppState();
  const { store } = useAppActions();
  const { panel, setPanel, anahtar, setAnahtar, mesaj, setMesaj } = sheet;
  const [backingUp, setBackingUp] = useState(false);
  // Each opening of the key row: an answer that arrives after the row was
  // closed (or opened again) must not show a key.
  const opening = useRef(0);
  const autoBackupProblem = useAutoBackupProblem(store.kind === vaultKind);

  if (store.kind !== vaultKind) {
    return (
      <Section baslik="Güvenlik ve veri">
        <div class="ayr-satir">
          <SettingsIcon ad="shield" renk="#0B8A44" />
          <RowText baslik="Kurtarma anahtarı ve yedek" alt="Yalnız masaüstü uygulamasında; bu önizleme örnek veriyle açık" />
        </div>
      </Section>
    );
  }

  const choose = (next: SecurityPanel | null) => {
    opening.current += 1;
    setAnahtar(null);
    setMesaj(null);
    setPanel(next);
    return opening.current;
  };

  const toggleKey = async () => {
    if (panel === 'anahtar') {
      choose(null);
      return;
    }
    const mine = choose('anahtar');
    try {
      const key = await revealRecoveryKey();
      if (opening.current !== mine) return;
      setAnahtar(key);
      setMesaj(null);
    } catch (failure) {
      if (opening.current === mine) setMesaj(revealFailureText(failure));
    }
  };

  const confirmSaved = async () => {
    const mine = opening.current;
    try {
      await confirmRecoverySaved();
    } catch {
      return; // the key stays shown; the user may try again
    }
    if (opening.current !== mine) return;
    setAnahtar(null);
    setMesaj('Kurtarma anahtarı saklandı olarak işaretlendi.');
  };

  const takeBackup = async () => {
    const mine = opening.current;
    setBackingUp(true);
    const result = await exportBackupToDocuments(ctx.today);
    setBackingUp(false);
    if (opening.current === mine) setMesaj(result.metin);
  };

  const toggle = (which: SecurityPanel) => () => choose(panel === which ? null : which);
  const message = (extra = '') => mesaj !== null && <p class={`ayr-panel-not${extra}`}>{mesaj}</p>;

  return (
    <Section baslik="Güvenlik ve veri">
      <ExpandingRow
        acik={panel === 'anahtar'}
        simge="key"
        renk="#F59E0B"
        baslik="Kurtarma anahtarı"
        alt="Bilgisayar değişirse veriyi bununla açarsın"
        deger={panel === 'anahtar' ? 'Gizle' : 'Göster'}
        onToggle={() => void toggleKey()}
      >
        {anahtar !== null && (
          <div class="ayr-anahtar">
            <code>{anahtar}</code>
            <p>Bunu bir kâğıda ya da parola yöneticine yaz. Kaydettim dediğinde bu cihazdan silinir.</p>
            <button type="button" class="btn-primary" onClick={() => void confirmSaved()}>
              Kaydettim
            </button>
          </div>
        )}
        {message()}
      </ExpandingRow>
      <ExpandingRow
        acik={panel === 'yedek'}
        simge="shield"
        renk="#0B8A44"
        baslik="Şifreli yedek"
        alt={autoBackupProblem ?? 'Belgeler klasörüne .tmb dosyası; kurtarma anahtarıyla açılır'}
        onToggle={toggle('yedek')}
      >
        <p class="ayr-panel-not">
          Bütün veri tek dosyada, şifreli olarak Belgeler klasörüne yazılır. Başka bilgisayarda kurtarma anahtarıyla açılır.
        </p>
        <button type="button" class="btn-primary" disabled={backingUp} onClick={() => void takeBackup()}>
          Yedek al
        </button>
        {message(' sonuc')}
      </ExpandingRow>
      <ExpandingRow
        acik={panel === 'geri'}
        simge="upload"
        renk="#2F6FEB"
        baslik="Yedekten geri yükle"
        alt=".tmb dosyasından; başka bilgisayarın yedeği için kurtarma anahtarı gerekir"
        onToggle={toggle('geri')}
      >
        <RestorePanel kasaAcik onCancel={() => choose(null)} />
      </ExpandingRow>
    </Section>
  );
}
