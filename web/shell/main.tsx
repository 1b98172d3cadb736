import { render } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { hasHostChannel, invoke } from '../services/host-invoke';

// Opens the vault the way the application does at start: create it when
// there is none, unlock it with the device key, then read its records.
async function openVault(): Promise<number> {
  if ((await invoke<string>('vault_status')) === 'new') await invoke('vault_create');
  await invoke('vault_open');
  return (await invoke<unknown[]>('records_list')).length;
}

function Boot() {
  const [state, setState] = useState('Açılıyor…');
  useEffect(() => {
    if (!hasHostChannel()) {
      setState('Komut kanalı yok');
      return;
    }
    openVault().then(
      (count) => setState(`Kasa açık: ${count} kayıt`),
      (error: unknown) => setState(`Kasa açılamadı: ${JSON.stringify(error)}`),
    );
  }, []);
  return <main data-state={state}>Pelko — {state}</main>;
}

const root = document.getElementById('app');
if (root) render(<Boot />, root);
