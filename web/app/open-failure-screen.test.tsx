// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OpenFailureScreen } from './open-failure-screen';
import { reloadPage } from '../ui/page-reload';
import { RestorePanel } from '../ui/restore-panel';
import { VaultError } from '../storage/vault-error';
import {
  backupSummary,
  listBackups,
  openWithRecoveryKey,
  pickBackupFile,
  restoreBackup,
  salvageVault,
  type BackupSummary,
} from '../storage/vault-bridge';

vi.mock('../storage/vault-bridge', () => ({
  openWithRecoveryKey: vi.fn(),
  restoreBackup: vi.fn(),
  pickBackupFile: vi.fn(),
  listBackups: vi.fn(),
  backupSummary: vi.fn(),
  salvageVault: vi.fn(),
}));
vi.mock('../ui/page-reload', () => ({ reloadPage: vi.fn() }));

let root: HTMLElement;

const folder = '/home/ada/.local/share/app.tesmaron.desktop/yedekler';
// The backup folder as the host lists it, newest first, and what each holds.
const listed = [
  { path: `${folder}/kapanis-20260314-154012.tmb`, name: 'kapanis-20260314-154012.tmb', createdAt: '2026-03-14T15:40:12.345Z' },
  { path: `${folder}/otomatik-20260314-060102.tmb`, name: 'otomatik-20260314-060102.tmb', createdAt: '2026-03-14T06:01:02.000Z' },
];
const summaries: Record<string, BackupSummary | VaultError> = {
  [listed[0]!.path]: { createdAt: listed[0]!.createdAt, records: 301, newest: '2026-03-14T15:39:00.000Z' },
  [listed[1]!.path]: { createdAt: listed[1]!.createdAt, records: 120, newest: '2026-03-13T20:00:00.000Z' },
};

beforeEach(() => {
  vi.clearAllMocks();
  vi.mocked(listBackups).mockResolvedValue([]);
  vi.mocked(salvageVault).mockResolvedValue({ records: 0, newest: null });
  vi.mocked(backupSummary).mockImplementation(async (path) => {
    const summary = summaries[path];
    if (summary === undefined || summary instanceof VaultError) throw summary ?? new VaultError('backup_corrupt');
    return summary;
  });
  root = document.createElement('div');
  document.body.append(root);
});

afterEach(() => {
  render(null, root);
  root.remove();
});

async function show(node: preact.JSX.Element) {
  await act(async () => render(node, root));
  // The answers of the listing, the salvage and each count.
  for (let i = 0; i < 6; i++) await act(async () => {});
}

const buttons = () => [...root.querySelectorAll('button')].map((b) => b.textContent);
const input = () => root.querySelector<HTMLInputElement>('input[type=text]');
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
  const options = () =>
    [...root.querySelectorAll<HTMLLabelElement>('.gy-secenek')].map((l) => ({
      text: l.textContent,
      checked: l.querySelector('input')!.checked,
    }));
  const compared = () => [...root.querySelectorAll('.gy-kaynak')].map((s) => s.textContent);

  async function choose(path: string | null) {
    vi.mocked(pickBackupFile).mockResolvedValueOnce(path);
    await click('Yedek dosyasını seç…');
    for (let i = 0; i < 3; i++) await act(async () => {});
  }

  it('after the vault failed: offers the backups by time and records beside what the file still holds', async () => {
    vi.mocked(listBackups).mockResolvedValue(listed);
    vi.mocked(salvageVault).mockResolvedValue({ records: 287, newest: '2026-03-14T16:05:00.000Z' });
    await show(<RestorePanel kasaAcik={false} />);
    expect(options()).toEqual([
      { text: '14 Mart 2026 18:40301 kayıt', checked: true },
      { text: '14 Mart 2026 09:01120 kayıt', checked: false },
    ]);
    expect(compared()).toEqual([
      'Veri dosyasında kalan287 kayıtSon değişiklik: 14 Mart 2026 19:05',
      'Seçilen yedek301 kayıtAlındığı an: 14 Mart 2026 18:40',
    ]);
    expect(root.textContent).toContain('her kaydın en son değişen hâli alınır');
    expect(root.textContent).toContain('bozuk-… adlı klasöre alınır');

    await click('Geri yükle');
    expect(errorLine()).toBe('Kurtarma anahtarını gir.');
    expect(restoreBackup).not.toHaveBeenCalled();

    // The older one chosen: the comparison follows it.
    await act(async () => root.querySelectorAll<HTMLInputElement>('.gy-secenek input')[1]!.click());
    expect(compared()[1]).toBe('Seçilen yedek120 kayıtAlındığı an: 14 Mart 2026 09:01');
    vi.mocked(restoreBackup).mockResolvedValueOnce({ portfolio: {}, labels: new Map() });
    await type('ABCD');
    await click('Geri yükle');
    expect(restoreBackup).toHaveBeenCalledWith(listed[1]!.path, 'ABCD', true);
    expect(reloadPage).toHaveBeenCalledOnce();
  });

  it('counts one backup at a time and says why one cannot be counted', async () => {
    const other = `${folder}/otomatik-20260301-060000.tmb`;
    vi.mocked(listBackups).mockResolvedValue([
      ...listed,
      { path: other, name: 'otomatik-20260301-060000.tmb', createdAt: '2026-03-01T06:00:00.000Z' },
      { path: `${folder}/yarim.tmb`, name: 'yarim.tmb', createdAt: '2026-02-01T06:00:00.000Z' },
    ]);
    summaries[other] = new VaultError('backup_needs_recovery_key');
    let running = 0;
    let most = 0;
    const count = vi.mocked(backupSummary).getMockImplementation()!;
    vi.mocked(backupSummary).mockImplementation(async (path) => {
      most = Math.max(most, ++running);
      await Promise.resolve();
      running--;
      return count(path);
    });
    await show(<RestorePanel kasaAcik />);
    for (let i = 0; i < 6; i++) await act(async () => {});
    expect(most).toBe(1);
    expect(vi.mocked(backupSummary).mock.calls.map(([path]) => path)).toEqual([
      listed[0]!.path,
      listed[1]!.path,
      other,
      `${folder}/yarim.tmb`,
    ]);
    expect(options().map((o) => o.text)).toEqual([
      '14 Mart 2026 18:40301 kayıt',
      '14 Mart 2026 09:01120 kayıt',
      '1 Mart 2026 09:00başka bir kurtarma anahtarıyla alınmış',
      '1 Şubat 2026 09:00açılamıyor',
    ]);
    // Over the open vault nothing of the file is read or shown.
    expect(salvageVault).not.toHaveBeenCalled();
    expect(compared()).toEqual([]);
    delete summaries[other];
  });

  it('with no backup in the folder: a file is picked, and the restore takes no salvage when the file held nothing', async () => {
    await show(<RestorePanel kasaAcik={false} />);
    expect(root.textContent).toContain('Veri klasöründe yedek bulunamadı.');
    expect(compared()).toEqual(['Veri dosyasında kalan0 kayıt', 'Seçilen yedekYedek seçilmedi']);
    expect(buttons()).toEqual(['Yedek dosyasını seç…']);

    summaries['/ev/Belgeler/yedek.tmb'] = { createdAt: '2026-05-01T09:30:00.000Z', records: 12, newest: null };
    await choose('/ev/Belgeler/yedek.tmb');
    expect(options()).toEqual([{ text: 'yedek.tmb1 Mayıs 2026 12:3012 kayıt', checked: true }]);
    vi.mocked(restoreBackup).mockResolvedValueOnce({ portfolio: {}, labels: new Map() });
    await type('ABCD');
    await click('Geri yükle');
    expect(restoreBackup).toHaveBeenCalledWith('/ev/Belgeler/yedek.tmb', 'ABCD', false);
    delete summaries['/ev/Belgeler/yedek.tmb'];
  });

  it('over the open vault: first without a key, then with one when the backup needs it', async () => {
    vi.mocked(listBackups).mockResolvedValue(listed);
    await show(<RestorePanel kasaAcik onCancel={() => {}} />);
    expect(input()).toBeNull();
    expect(root.textContent).toContain('Yedekten sonra eklediğin kayıtlar gider.');

    vi.mocked(restoreBackup).mockRejectedValueOnce(new VaultError('backup_needs_recovery_key'));
    await click('Geri yükle');
    expect(restoreBackup).toHaveBeenLastCalledWith(listed[0]!.path, null, false);
    expect(errorLine()).toBe('Bu yedek başka bir bilgisayarda alınmış. Yedeğin alındığı uygulamanın kurtarma anahtarını gir.');
    expect(input()).not.toBeNull();

    vi.mocked(restoreBackup).mockRejectedValueOnce(new VaultError('recovery_key_wrong'));
    await type('YANLIS');
    await click('Geri yükle');
    expect(errorLine()).toBe('Kurtarma anahtarı bu veriyi açmıyor.');
    expect(input()!.value).toBe('YANLIS');
    expect(reloadPage).not.toHaveBeenCalled();
  });

  it('keeps the chosen backup when the dialog is cancelled, and shows a dialog or listing failure', async () => {
    vi.mocked(listBackups).mockResolvedValue(listed);
    await show(<RestorePanel kasaAcik />);
    await choose(null);
    expect(options().find((o) => o.checked)?.text).toBe('14 Mart 2026 18:40301 kayıt');
    vi.mocked(pickBackupFile).mockRejectedValueOnce('dialog açılamadı');
    await click('Yedek dosyasını seç…');
    expect(errorLine()).toBe('dialog açılamadı');
    expect(options()).toHaveLength(2);

    render(null, root);
    vi.mocked(listBackups).mockRejectedValueOnce(new VaultError('io'));
    await show(<RestorePanel kasaAcik />);
    expect(errorLine()).toBe('Dosya okunamadı ya da yazılamadı.');
    expect(buttons()).toEqual(['Yedek dosyasını seç…']);
  });
});
