// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UpdaterState } from '../../storage/updater';
import { updateRowState } from './updates-row';

// The host: each command answered by the test's function (null when none).
const host = vi.hoisted(() => ({
  present: true,
  answers: new Map<string, () => Promise<unknown>>(),
}));

vi.mock('../../storage/host-invoke', () => ({
  hasHostChannel: () => host.present,
  invoke: async (cmd: string) => {
    const answer = host.answers.get(cmd);
    return answer ? answer() : null;
  },
}));

describe('the update row', () => {
  const rows: [UpdaterState, string, string, boolean][] = [
    [{ kind: 'bos' }, 'Yeni sürümler kendiliğinden denetlenir', 'Denetle', false],
    [{ kind: 'bakiliyor' }, 'Denetleniyor…', 'Denetle', true],
    [{ kind: 'guncel', checkedAt: 0 }, 'Güncel', 'Denetle', false],
    [{ kind: 'var', version: '0.3.0' }, 'Pelko 0.3.0 hazır', 'Güncelle', false],
    [{ kind: 'iniyor', version: '0.3.0', percent: null }, 'Pelko 0.3.0 indiriliyor…', 'Denetle', true],
    [{ kind: 'iniyor', version: '0.3.0', percent: 0 }, 'Pelko 0.3.0 indiriliyor · %0', 'Denetle', true],
    [{ kind: 'kuruluyor', version: '0.3.0' }, 'Kuruluyor; uygulama yeniden açılacak…', 'Denetle', true],
    [{ kind: 'hata', message: 'Güncelleme denetlenemedi: imza anahtarı yok' }, 'Güncelleme denetlenemedi: imza anahtarı yok', 'Denetle', false],
    [{ kind: 'hata', version: '0.3.0', message: 'Güncelleme kurulamadı: bağlantı koptu' }, 'Güncelleme kurulamadı: bağlantı koptu', 'Güncelle', false],
  ];
  it.each(rows)('%o: %s, %s (disabled %s)', (state, metin, dugme, kapali) => {
    expect(updateRowState(state)).toEqual({ metin, dugme, kapali });
  });
});

describe('the update row as drawn', () => {
  let root: HTMLElement;

  // Each case is a fresh page: the host's answers are asked anew.
  beforeEach(() => {
    vi.resetModules();
    host.present = true;
    host.answers.clear();
    host.answers.set('plugin:app|version', async () => '0.2.3');
    root = document.createElement('div');
  });
  afterEach(() => render(null, root));

  async function draw() {
    const { UpdatesRow } = await import('./updates-row');
    await act(() => render(<UpdatesRow />, root));
  }
  const text = () => root.querySelector('small')!.textContent;
  const buttons = () => [...root.querySelectorAll('button')].map((b) => b.textContent);

  const builds: [string, boolean, unknown, string, string[]][] = [
    ['a distribution package', true, 'deb', 'Sürüm 0.2.3 · Bu kurulum sistemin paket yöneticisiyle yapıldı; güncellemeler de onunla gelir.', []],
    ['a build that updates itself', true, null, 'Sürüm 0.2.3 · Yeni sürümler kendiliğinden denetlenir', ['Denetle']],
    ['a plain browser', false, null, 'Masaüstü uygulamasında kendiliğinden güncellenir', []],
  ];
  it.each(builds)('in %s says who updates the program before any check', async (_, inProgram, bundle, says, offers) => {
    host.present = inProgram;
    host.answers.set('plugin:app|bundle_type', async () => bundle);
    await draw();
    await vi.waitFor(() => expect(text()).toBe(says));
    expect(buttons()).toEqual(offers);
  });

  it('counts a host that cannot tell how it was installed as a build that updates itself', async () => {
    host.answers.set('plugin:app|bundle_type', () => Promise.reject(new Error('Command plugin:app|bundle_type not found')));
    const updater = await import('../../storage/updater');
    expect(await updater.updatesFromPackageManager()).toBe(false);
    await draw();
    expect(buttons()).toEqual(['Denetle']);
  });

  it('draws the package manager text in its first frame once the host has answered', async () => {
    host.answers.set('plugin:app|bundle_type', async () => 'deb');
    const updater = await import('../../storage/updater');
    await updater.updatesFromPackageManager();
    const { UpdatesRow } = await import('./updates-row');
    render(<UpdatesRow />, root);
    expect(text()).toContain('Bu kurulum sistemin paket yöneticisiyle yapıldı');
    expect(buttons()).toEqual([]);
  });
});
