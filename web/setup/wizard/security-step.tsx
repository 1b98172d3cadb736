import { useState } from 'preact/hooks';
import { useAppActions } from '../../state/app-context';
import { keyStoreWording, osName } from '../../storage/platform';
import { confirmRecoverySaved, revealRecoveryKey, vaultKind } from '../../storage/vault-bridge';
import { recoveryRevealFailureText } from './recovery-message';
import { useBusy } from './use-busy';
import { WizardHeading } from './wizard-heading';

function RecoveryKeyPanel({ onMessage }: { onMessage: (text: string | null) => void }) {
  const [key, setKey] = useState<string | null>(null);
  const [busy, whileBusy] = useBusy();

  const reveal = () =>
    whileBusy(async () => {
      try {
        setKey(await revealRecoveryKey());
        onMessage(null);
      } catch (failure) {
        onMessage(recoveryRevealFailureText(failure));
      }
    });

  const confirm = () =>
    whileBusy(async () => {
      try {
        await confirmRecoverySaved();
      } catch {
        // The key stays shown, so it can still be written down.
        return;
      }
      setKey(null);
      onMessage('Kurtarma anahtarı saklandı olarak işaretlendi.');
    });

  if (key === null) {
    return (
      <button type="button" class="btn-plain" disabled={busy} onClick={reveal}>
        Kurtarma anahtarını göster
      </button>
    );
  }
  return (
    <div class="sh-anahtar">
      <code>{key}</code>
      <p>Bir kâğıda ya da parola yöneticine yaz. "Kaydettim" dediğinde bu bilgisayardan silinir ve bir daha gösterilmez.</p>
      <button type="button" class="btn-primary" disabled={busy} onClick={confirm}>
        Kaydettim
      </button>
    </div>
  );
}

export function SecurityStep() {
  const { store } = useAppActions();
  const [message, setMessage] = useState<string | null>(null);
  return (
    <>
      <WizardHeading
        alt={`Verin bu bilgisayarda şifreli duruyor ve ${keyStoreWording} bağlı. Bilgisayar değişirse ya da ${osName} yeniden kurulursa veriyi kurtarma anahtarıyla açarsın.`}
      >
        Kurtarma anahtarını sakla
      </WizardHeading>
      {store.kind === vaultKind ? (
        <RecoveryKeyPanel onMessage={setMessage} />
      ) : (
        <p class="sh-not">Kurtarma anahtarı masaüstü uygulamasında gösterilir; bu tarayıcı önizlemesi örnek veriyle açık.</p>
      )}
      {message !== null && <p class="sh-durum">{message}</p>}
      <p class="sh-not">Ayarlar'dan şifreli yedek de alabilirsin. Bitir'e basınca Bugün ekranına geçersin.</p>
    </>
  );
}
