// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OpenFailureScreen } from './open-failure-screen';
import { reloadPage } from '../ui/page-reload';
import { RestorePanel } from '../ui/restore-panel';
import { VaultError } from '../storage/vault-error';
import { openWithRecoveryKey, pickBackupFile, restoreBackup } from '../storage/vault-bridge';

vi.mock('../storage/vault-bridge', () => ({
  openWithRecoveryKey: vi.fn(),
  restoreBackup: vi.fn(),
  pickBackupFile: vi.fn(),
}));
vi.mock('../ui/page-reload', () => ({ reloadPage: vi.fn() }));

let root: HTMLElement;

beforeEach(() => {
  vi.clearAllMocks();
  root = document.createElement('div');
  document.body.append(root);
});

afterEach(() => {
  render(null, root);
  root.remove();
});

async function show(node: preact.JSX.Element) {
  await act(async () => render(node, root));
}

const buttons = () => [...root.querySelectorAll('button')].map((b) => b.textContent);
const input = () => root.querySelector<HTMLInputElement>('input');
const errorLine = () => root.querySelector('[role=alert]')?.textContent ?? null;

async function click(text: string) {
  const button = [...root.querySelectorAll('button')].find((b) => b.textContent === text);
  if (!button) throw new Error(`no button ${text}: ${buttons().join(', ')}`);
  await act(async () => button.click());
}

async function type(text: string) {
  await act(async () => {
    const field = input()!;
    field.value = text;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('OpenFailureScreen', () => {
  it.each<[string, unknown, string, string[]]>([
    ['in use', new VaultError('in_use'), 'Pelko başka bir pencerede açık. O pencereyi kullanın ya da kapatıp yeniden deneyin.', ['Yedekten geri yükle', 'Yeniden dene']],
    ['a record the mapping refuses', new RangeError('amount sayı olmalı'), 'amount sayı olmalı', ['Yedekten geri yükle', 'Yeniden dene']],
    ['a plain text', 'bilinmeyen hata', 'bilinmeyen hata', ['Yedekten geri yükle', 'Yeniden dene']],
    ['a device key failure', new VaultError('device_key_failed'), new VaultError('device_key_failed').message, ['Yedekten geri yükle', 'Kurtarma anahtarıyla aç']],
    ['missing keys', new VaultError('keys_missing'), new VaultError('keys_missing').message, ['Yedek dosyasını seç…']],
    ['a damaged database', new VaultError('db_damaged'), new VaultError('db_damaged').message, ['Yedek dosyasını seç…']],
    ['a data folder this user may not use', new VaultError('no_access'), 'Pelko veri klasörüne ya da içindeki dosyalara erişemiyor. İzinleri düzeltip yeniden deneyin.', ['Yedekten geri yükle', 'Yeniden dene']],
  ])('%s', async (_name, error, text, offered) => {
    await show(<OpenFailureScreen error={error} />);
    expect(root.querySelector('.kk h1')?.textContent).toBe('Veri açılamadı');
    expect(root.querySelector('.kk-metin')?.textContent).toBe(text);
    expect(buttons()).toEqual(offered);
  });

  it('reloads the page to try again', async () => {
    await show(<OpenFailureScreen error={new VaultError('in_use')} />);
    await click('Yeniden dene');
    expect(reloadPage).toHaveBeenCalledOnce();
  });

  it('opens with the recovery key as typed; a wrong key keeps the text and shows why', async () => {
    vi.mocked(openWithRecoveryKey).mockRejectedValueOnce(new VaultError('recovery_key_wrong'));
    await show(<OpenFailureScreen error={new VaultError('device_key_failed')} />);
    expect(document.activeElement).toBe(input());
    await click('Kurtarma anahtarıyla aç');
    expect(openWithRecoveryKey).not.toHaveBeenCalled();

    await type(' abcd-efgh ');
    await click('Kurtarma anahtarıyla aç');
    expect(openWithRecoveryKey).toHaveBeenCalledWith(' abcd-efgh ');
    expect(errorLine()).toBe('Kurtarma anahtarı bu veriyi açmıyor.');
    expect(input()!.value).toBe(' abcd-efgh ');
    expect(reloadPage).not.toHaveBeenCalled();

    vi.mocked(openWithRecoveryKey).mockResolvedValueOnce({ portfolio: {}, labels: new Map() });
    await act(async () => {
      input()!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    expect(reloadPage).toHaveBeenCalledOnce();
  });

  it('goes from the key form to the restore panel and back', async () => {
    await show(<OpenFailureScreen error={new VaultError('device_key_failed')} />);
    await click('Yedekten geri yükle');
    expect(buttons()).toEqual(['Vazgeç', 'Yedek dosyasını seç…']);
    await click('Vazgeç');
    expect(buttons()).toEqual(['Yedekten geri yükle', 'Kurtarma anahtarıyla aç']);
  });
});

describe('RestorePanel', () => {
  async function choose(path: string | null) {
    vi.mocked(pickBackupFile).mockResolvedValueOnce(path);
    await click(root.querySelector('.gy b') ? 'Değiştir' : 'Yedek dosyasını seç…');
  }

  it('after the vault failed: asks the key from the start and always sends it', async () => {
    await show(<RestorePanel kasaAcik={false} />);
    await choose('/home/ada/Belgeler/Pelko yedek 2026-05-01.tmb');
    expect(root.querySelector('.gy b')?.textContent).toBe('Pelko yedek 2026-05-01.tmb');
    expect(root.textContent).toContain('bozuk-… adlı klasöre alınır');

    await click('Geri yükle');
    expect(errorLine()).toBe('Kurtarma anahtarını gir.');
    expect(restoreBackup).not.toHaveBeenCalled();

    vi.mocked(restoreBackup).mockResolvedValueOnce({ portfolio: {}, labels: new Map() });
    await type('ABCD');
    await click('Geri yükle');
    expect(restoreBackup).toHaveBeenCalledWith('/home/ada/Belgeler/Pelko yedek 2026-05-01.tmb', 'ABCD');
    expect(reloadPage).toHaveBeenCalledOnce();
  });

  it('over the open vault: first without a key, then with one when the backup needs it', async () => {
    await show(<RestorePanel kasaAcik onCancel={() => {}} />);
    await choose('C:\\yedek\\eski.tmb');
    expect(root.querySelector('.gy b')?.textContent).toBe('eski.tmb');
    expect(input()).toBeNull();

    vi.mocked(restoreBackup).mockRejectedValueOnce(new VaultError('backup_needs_recovery_key'));
    await click('Geri yükle');
    expect(restoreBackup).toHaveBeenLastCalledWith('C:\\yedek\\eski.tmb', null);
    expect(errorLine()).toBe('Bu yedek başka bir bilgisayarda alınmış. Yedeğin alındığı uygulamanın kurtarma anahtarını gir.');
    expect(input()).not.toBeNull();

    vi.mocked(restoreBackup).mockRejectedValueOnce(new VaultError('recovery_key_wrong'));
    await type('YANLIS');
    await click('Geri yükle');
    expect(errorLine()).toBe('Kurtarma anahtarı bu veriyi açmıyor.');
    expect(input()!.value).toBe('YANLIS');
    expect(reloadPage).not.toHaveBeenCalled();
  });

  it('keeps the chosen file when the dialog is cancelled, and shows a dialog failure', async () => {
    await show(<RestorePanel kasaAcik />);
    await choose('/ev/a.tmb');
    await choose(null);
    expect(root.querySelector('.gy b')?.textContent).toBe('a.tmb');
    vi.mocked(pickBackupFile).mockRejectedValueOnce('dialog açılamadı');
    await click('Değiştir');
    expect(errorLine()).toBe('dialog açılamadı');
    expect(root.querySelector('.gy b')?.textContent).toBe('a.tmb');
  });
});
