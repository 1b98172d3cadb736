// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Portfolio } from '../../engine';
import type { Label } from '../../state/item-label';
import type { Store } from '../../state/store';
import { createMemoryStore } from '../../storage/memory-store';
import { vaultKind } from '../../storage/vault-bridge';
import { VaultError } from '../../storage/vault-error';
import type { SyncContextValue } from '../../sync/sync-context';
import { SyncProvided } from '../../test-support/sync-provided';
import { renderInApp, type RenderedApp } from '../../test-support/render-in-app';
import { buttonNamed as findButton, press, pressEnter, textsOf, typeInto } from '../../test-support/dom-actions';
import { syncOff } from '../../test-support/sync-off';
import { card, stateOf } from '../../test-support/view-fixtures';
import { KEY_HIDDEN_TEXT } from './recovery-key-failure';
import { SettingsLayer } from './settings-sheet';

type Answer = (args: Record<string, unknown>) => unknown;

// The host: every command recorded and answered by the test's function (null when none).
const host = vi.hoisted(() => ({
  calls: [] as { cmd: string; args: Record<string, unknown> }[],
  answers: new Map<string, Answer>(),
  reloads: 0,
}));

vi.mock('../../storage/host-invoke', () => ({
  hasHostChannel: () => true,
  invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
    host.calls.push({ cmd, args });
    const answer = host.answers.get(cmd);
    return answer ? answer(args) : null;
  },
}));

vi.mock('../../ui/page-reload', () => ({
  reloadPage: () => {
    host.reloads += 1;
  },
}));

const sent = () => host.calls.map((c) => c.cmd).filter((cmd) => !cmd.startsWith('plugin:app'));
const refuse = (error: unknown) => () => {
  throw error;
};

// The first backup loads the path module, which a busy machine may take a while to do.
const WAIT = { timeout: 10_000 };

let shown: RenderedApp | null = null;

async function showSettings(options: { vault?: boolean; portfolio?: Portfolio; labels?: Record<string, Label>; sync?: Partial<SyncContextValue> } = {}) {
  const memory = createMemoryStore();
  if (options.portfolio) await memory.save(stateOf(options.portfolio, options.labels));
  const store: Store = options.vault === false ? memory : { ...memory, kind: vaultKind };
  shown = await renderInApp(
    <SyncProvided value={{ ...syncOff, ...options.sync }}>
      <SettingsLayer />
    </SyncProvided>,
    store,
  );
  await act(() => shown!.navigation().open({ type: 'settings' }));
  return shown.root;
}

const $ = (selector: string) => shown!.root.querySelector<HTMLElement>(selector);
const rowNamed = (title: string) =>
  [...shown!.root.querySelectorAll<HTMLElement>('.ayr-satir')].find((row) => row.querySelector('.ayr-metin')?.firstChild?.textContent === title)!;
const buttonNamed = (text: string) => findButton(shown!.root, text)!;
const texts = (selector: string) => textsOf(shown!.root, selector);
const type = typeInto;
const enter = pressEnter;

beforeEach(() => {
  host.calls = [];
  host.answers.clear();
  host.reloads = 0;
  host.answers.set('plugin:path|resolve_directory', () => '/home/ada/Belgeler');
  host.answers.set('plugin:path|join', ({ paths }) => (paths as string[]).join('/'));
  localStorage.clear();
});

afterEach(() => {
  shown?.unmount();
  shown = null;
});

describe('the recovery key row', () => {
  const cases: [string, Answer, string | null][] = [
    ['the key once it was revealed', () => 'ABCD-EFGH-JKLM-NPQR-STUV-WXYZ', null],
    ['the saved-key text only when the vault keeps the key hidden', refuse({ code: 'recovery_key_hidden' }), KEY_HIDDEN_TEXT],
    ['what is wrong with a locked vault', refuse({ code: 'locked' }), new VaultError('locked').message],
    ['what is wrong when the key file cannot be read', refuse({ code: 'io' }), new VaultError('io').message],
  ];
  it.each(cases)('shows %s', async (_, answer, message) => {
    host.answers.set('recovery_reveal', answer);
    await showSettings();
    const row = rowNamed('Kurtarma anahtarı');
    await press(row);
    expect(row.getAttribute('aria-expanded')).toBe('true');
    expect(row.querySelector('.ayr-deger')!.textContent).toBe('Gizle');
    expect(texts('.ayr-anahtar code')).toEqual(message === null ? ['ABCD-EFGH-JKLM-NPQR-STUV-WXYZ'] : []);
    expect(texts('.ayr-panel-not')).toEqual(message === null ? [] : [message]);
  });

  it('forgets the key when saved or closed, and keeps it when the confirmation fails', async () => {
    host.answers.set('recovery_reveal', () => 'KEY-1');
    host.answers.set('recovery_confirm_saved', refuse({ code: 'io' }));
    await showSettings();
    const row = rowNamed('Kurtarma anahtarı');
    await press(row);
    await press(buttonNamed('Kaydettim'));
    expect(texts('.ayr-anahtar code')).toEqual(['KEY-1']);
    expect(texts('.ayr-panel-not')).toEqual([]);

    host.answers.set('recovery_confirm_saved', () => null);
    await press(buttonNamed('Kaydettim'));
    expect(texts('.ayr-anahtar code')).toEqual([]);
    expect(texts('.ayr-panel-not')).toEqual(['Kurtarma anahtarı saklandı olarak işaretlendi.']);

    await press(row);
    expect(row.getAttribute('aria-expanded')).toBe('false');
    expect($('.ayr-panel')).toBeNull();
    expect(sent().filter((cmd) => cmd === 'recovery_reveal')).toHaveLength(1);
  });

  it('does not show a key that arrives after its row was closed', async () => {
    let answerKey!: (key: string) => void;
    host.answers.set('recovery_reveal', () => new Promise<string>((resolve) => (answerKey = resolve)));
    await showSettings();
    await press(rowNamed('Kurtarma anahtarı'));
    await press(rowNamed('Şifreli yedek'));
    await act(async () => answerKey('LATE-KEY'));
    await press(rowNamed('Kurtarma anahtarı'));
    expect(texts('.ayr-anahtar code')).toEqual([]);
  });
});

describe('the settings sheet', () => {
  it('keeps one panel open and its message across a sub-page, while the sub-page starts afresh', async () => {
    await showSettings();
    await press(rowNamed('Şifreli yedek'));
    await press(buttonNamed('Yedek al'));
    const today = shown!.state().ctx.today;
    await vi.waitFor(() => expect(texts('.ayr-panel-not.sonuc')).toEqual([`Yedek alındı: /home/ada/Belgeler/Pelko yedek ${today}.tmb`]), WAIT);
    await press(rowNamed('Yedekten geri yükle'));
    expect(texts('[aria-expanded="true"] .ayr-metin')[0]).toContain('Yedekten geri yükle');
    expect($('.ayr-panel-not.sonuc')).toBeNull();

    await press(rowNamed('Tüm verileri sil'));
    await type($('.ayr-onay-kutu') as HTMLInputElement, 'sil');
    await press($('.ayr-geri')!);
    expect(texts('[aria-expanded="true"] .ayr-metin')[0]).toContain('Yedekten geri yükle');
    await press(rowNamed('Tüm verileri sil'));
    expect(($('.ayr-onay-kutu') as HTMLInputElement).value).toBe('');
  });

  it.each<[string, Answer, string]>([
    ['written', () => null, 'Belgeler klasörüne .tmb dosyası; kurtarma anahtarıyla açılır'],
    ['failing', () => ({ code: 'disk_full', message: 'host text' }), 'Otomatik yedek alınamadı: Disk dolu. İşlem yapılmadı, verinize dokunulmadı; diskte yer açıp yeniden deneyin.'],
    ['not answered', refuse({ code: 'locked' }), 'Belgeler klasörüne .tmb dosyası; kurtarma anahtarıyla açılır'],
  ])('shows in the backup row whether the automatic backups are %s', async (_, answer, line) => {
    host.answers.set('backup_auto_status', answer);
    await showSettings();
    await vi.waitFor(() => expect(sent()).toContain('backup_auto_status'), WAIT);
    await vi.waitFor(() => expect(rowNamed('Şifreli yedek').querySelector('small')!.textContent).toBe(line), WAIT);
  });

  it('with the demo store shows the vault rows as a note', async () => {
    await showSettings({ vault: false });
    expect(rowNamed('Kurtarma anahtarı ve yedek').querySelector('small')!.textContent).toBe(
      'Yalnız masaüstü uygulamasında; bu önizleme örnek veriyle açık',
    );
    expect(rowNamed('Şifreli yedek')).toBeUndefined();
  });

  it('draws the order arrows only for several profiles, blocked at either end', async () => {
    await showSettings({ portfolio: {} });
    expect($('.ayr-sira')).toBeNull();
    expect($('.ayr-dip')).toBeNull();
    shown!.unmount();

    const owners = ['Ada', 'Bora', 'Cem'].map((name) => ({ id: name.toLowerCase(), name, color: null }));
    await showSettings({ portfolio: { owners } });
    const arrows = [...shown!.root.querySelectorAll<HTMLButtonElement>('.ayr-sira button')];
    expect(arrows.map((b) => [b.getAttribute('aria-label'), b.disabled])).toEqual([
      ['Ada yukarı', true],
      ['Ada aşağı', false],
      ['Bora yukarı', false],
      ['Bora aşağı', false],
      ['Cem yukarı', false],
      ['Cem aşağı', true],
    ]);
    expect(texts('.ayr-dip')).toEqual(['Sıra kartlarda, süzgeçlerde ve analizde kullanılır.']);
    await press(arrows[3]!);
    expect(shown!.state().data.portfolio.owners!.map((o) => o.name)).toEqual(['Ada', 'Cem', 'Bora']);
  });

  it('adds a profile by its trimmed name; a blank name adds nothing and the row stays open', async () => {
    await showSettings({ portfolio: {} });
    await press(rowNamed('Profil ekle'));
    const field = $('.ayr-yeni input') as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    await type(field, '   ');
    await enter(field);
    expect($('.ayr-yeni')).not.toBeNull();
    expect(shown!.state().data.portfolio.owners).toBeUndefined();

    await type(field, '  Firma ');
    await press(shown!.root.querySelectorAll('.sahip-colors button')[3]!);
    await enter(field);
    expect($('.ayr-yeni')).toBeNull();
    expect(shown!.state().data.portfolio.owners!.map((o) => [o.name, o.color])).toEqual([
      ['Kişisel', '#19b5a8'],
      ['Firma', '#e3a42c'],
    ]);
  });

  it('counts the archive and the trash, the trash in red once it holds anything', async () => {
    const portfolio: Portfolio = { cards: [card('a', 5), card('b', 7)] };
    await showSettings({ vault: false, portfolio, labels: { a: { name: 'A', archived: true } } });
    expect(texts('.ayr-sayi')).toEqual(['1', '0']);
    expect($('.ayr-sayi.kirmizi')).toBeNull();
    shown!.unmount();
    await showSettings({ vault: false, portfolio, labels: { b: { name: 'B', silindi: '2026-11-10' } } });
    expect(texts('.ayr-sayi.kirmizi')).toEqual(['1']);
  });
});

describe('deleting all data', () => {
  const signedIn = { oturum: { access_token: 'a', refresh_token: 'r', expires_at: 0, kullanici: { id: 'u', eposta: 'ada@example.com' } } };

  async function openWipe(sync: Partial<SyncContextValue>, vault = true) {
    await showSettings({ vault, sync, portfolio: { cards: [card('a', 5)] } });
    await press(rowNamed('Tüm verileri sil'));
    return $('.ayr-onay-kutu') as HTMLInputElement;
  }

  const words: [string, boolean][] = [
    [' sil ', true],
    ['SIL', true],
    ['SİLL', false],
  ];
  it.each(words)('the word %j enables the button: %s', async (word, enabled) => {
    const field = await openWipe({});
    await type(field, word);
    expect(buttonNamed('Tüm verileri sil').disabled).toBe(!enabled);
    await enter(field);
    await vi.waitFor(() => expect(host.reloads).toBe(enabled ? 1 : 0), WAIT);
    expect(sent().includes('vault_wipe')).toBe(enabled);
  });

  interface WipeCase {
    name: string;
    signedIn: boolean;
    deleteAccount?: boolean;
    accountFails?: boolean;
    vaultFails?: boolean;
    account: string[];
    wiped: boolean;
    error: string | null;
  }
  const cases: WipeCase[] = [
    { name: 'signed out: straight to the vault', signedIn: false, account: [], wiped: true, error: null },
    { name: 'signed in: signs out first', signedIn: true, account: ['cikis'], wiped: true, error: null },
    { name: 'signed in with the box: deletes the account first', signedIn: true, deleteAccount: true, account: ['hesabiSil'], wiped: true, error: null },
    {
      name: 'a failed account step touches nothing here',
      signedIn: true,
      deleteAccount: true,
      accountFails: true,
      account: ['hesabiSil'],
      wiped: false,
      error: 'Hesap silinemedi; hiçbir şey silinmedi. Sunucuya ulaşılamadı.',
    },
    {
      name: 'a failed vault wipe says why and keeps the preferences',
      signedIn: false,
      vaultFails: true,
      account: [],
      wiped: false,
      error: 'Veriler silinemedi: ' + new VaultError('io').message,
    },
  ];
  it.each(cases)('$name', async (c) => {
    const account: string[] = [];
    const step = (name: string) => async () => {
      account.push(name);
      if (c.accountFails) throw new Error('Sunucuya ulaşılamadı.');
    };
    if (c.vaultFails) host.answers.set('vault_wipe', refuse({ code: 'io' }));
    const keys = { 'tesmaron.tema': 'acik', 'tesmaron.kurulum': '{"adim":3,"bitti":true}', 'tesmaron.hataRaporu': '0', 'pelko.oneri.kapali': '["x"]' };
    for (const [key, value] of Object.entries(keys)) localStorage.setItem(key, value);

    const field = await openWipe(c.signedIn ? { ...signedIn, cikis: step('cikis'), hesabiSil: step('hesabiSil') } : {});
    expect(rowNamed('Paylaşım hesabımı da sil') !== undefined).toBe(c.signedIn);
    if (c.deleteAccount) await press(rowNamed('Paylaşım hesabımı da sil').querySelector('input')!);
    await press(rowNamed('Otomatik yedekleri de sil').querySelector('input')!);
    await type(field, 'SİL');
    await enter(field);
    await vi.waitFor(() => expect(c.wiped ? host.reloads : texts('.ayr-sil-hata').length).toBe(1), WAIT);

    expect(account).toEqual(c.account);
    expect(host.calls.filter((x) => x.cmd === 'vault_wipe').map((x) => x.args)).toEqual(c.accountFails ? [] : [{ backups: true }]);
    expect(texts('.ayr-sil-hata')).toEqual(c.error === null ? [] : [c.error]);
    expect(host.reloads).toBe(c.wiped ? 1 : 0);
    const left = Object.fromEntries(Object.keys(keys).map((key) => [key, localStorage.getItem(key)]));
    expect(left).toEqual(c.wiped ? { ...keys, 'tesmaron.kurulum': null, 'tesmaron.hataRaporu': null } : keys);
    expect(buttonNamed(c.wiped ? 'Siliniyor…' : 'Tüm verileri sil').disabled).toBe(c.wiped);
  });

  it('with the demo store resets only the preferences', async () => {
    localStorage.setItem('tesmaron.kenar-dar', '1');
    const field = await openWipe({}, false);
    expect(rowNamed('Otomatik yedekleri de sil')).toBeUndefined();
    expect(rowNamed('Önizleme')).toBeDefined();
    await type(field, 'sil');
    await enter(field);
    await vi.waitFor(() => expect(host.reloads).toBe(1), WAIT);
    expect(sent()).not.toContain('vault_wipe');
    expect(localStorage.getItem('tesmaron.kenar-dar')).toBeNull();
    expect(host.reloads).toBe(1);
  });
});
