// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../test-support/test-deferred';
import type { UpdaterState } from './updater';

type Args = Record<string, unknown>;

// The host as the updater sees it: every command is recorded and answered by
// the function the test set for it (null when none).
const host = vi.hoisted(() => ({
  present: true,
  calls: [] as { cmd: string; args: Record<string, unknown> }[],
  answers: new Map<string, (args: Record<string, unknown>) => Promise<unknown>>(),
}));

vi.mock('./host-invoke', () => ({
  hasHostChannel: () => host.present,
  invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
    host.calls.push({ cmd, args });
    const answer = host.answers.get(cmd);
    return answer ? answer(args) : null;
  },
}));

const CHECK = 'plugin:updater|check';
const INSTALL = 'plugin:updater|download_and_install';
const RESTART = 'plugin:process|restart';
const CLOSE = 'plugin:resources|close';

type Updater = typeof import('./updater');
let updater: Updater;
let root: HTMLElement;
let shown: UpdaterState;

function Probe() {
  shown = updater.useUpdater();
  return null;
}

// Each test gets a fresh page: a new module state and a screen that follows it.
beforeEach(async () => {
  vi.resetModules();
  host.present = true;
  host.calls = [];
  host.answers.clear();
  updater = await import('./updater');
  root = document.createElement('div');
  await act(() => render(<Probe />, root));
});

afterEach(() => {
  render(null, root);
  vi.useRealTimers();
});

const commandsSent = () => host.calls.map((c) => c.cmd);

function offer(version: string | null, rid = 1) {
  host.answers.set(CHECK, async () => (version === null ? null : { rid, version, currentVersion: '1.0.0' }));
}

async function check(quiet = false) {
  await act(() => updater.checkForUpdate(quiet));
}

/** Starts an install whose download the test drives with channel events. */
async function startInstall() {
  const download = deferred<unknown>();
  const asked = deferred<number>();
  host.answers.set(INSTALL, (args: Args) => {
    asked.resolve(args.onEvent as number);
    return download.promise;
  });
  let finished!: Promise<void>;
  let channel = -1;
  await act(async () => {
    finished = updater.installUpdate();
    channel = await asked.promise;
  });
  return {
    async send(message: unknown, id = channel) {
      await act(async () => {
        window.dispatchEvent(new CustomEvent('pelko-kanal', { detail: { id, message } }));
      });
    },
    async end(failure?: unknown) {
      await act(async () => {
        if (failure === undefined) download.resolve(null);
        else download.reject(failure);
        await finished;
      });
    },
  };
}

const started = (contentLength: number | null) => ({ event: 'Started', data: { contentLength } });
const progress = (chunkLength: number) => ({ event: 'Progress', data: { chunkLength } });

describe('checking for an update', () => {
  it('shows the offered version, or when the program was found current', async () => {
    expect(shown).toEqual({ kind: 'bos' });
    offer('1.3.0');
    await check();
    expect(shown).toEqual({ kind: 'var', version: '1.3.0' });
    offer(null);
    vi.spyOn(Date, 'now').mockReturnValue(1_750_000_000_000);
    await check();
    expect(shown).toEqual({ kind: 'guncel', checkedAt: 1_750_000_000_000 });
  });

  const noKey = 'bu derlemede güncelleme anahtarı tanımlı değil.';
  it.each<[string, boolean, string, UpdaterState]>([
    ['one the user asked for shows why', false, noKey, { kind: 'hata', message: 'Güncelleme denetlenemedi: ' + noKey }],
    [
      'a host without the command says so in Turkish',
      false,
      'Command plugin:updater|check not found',
      { kind: 'hata', message: 'Güncelleme denetlenemedi: bu işlem programın bu sürümünde yok.' },
    ],
    ['a quiet one puts back what was shown', true, noKey, { kind: 'var', version: '1.3.0' }],
  ])('that fails: %s', async (_, quiet, refusal, after) => {
    offer('1.3.0');
    await check();
    host.answers.set(CHECK, () => Promise.reject(refusal));
    await check(quiet);
    expect(shown).toEqual(after);
  });

  it('closes the handle that a newer answer replaces', async () => {
    offer('1.3.0', 1);
    await check();
    offer('1.4.0', 2);
    await check();
    offer(null);
    await check();
    expect(host.calls.filter((c) => c.cmd === CLOSE).map((c) => c.args)).toEqual([{ rid: 1 }, { rid: 2 }]);
  });

  it('does nothing while a check or a download runs', async () => {
    const pending = deferred<unknown>();
    host.answers.set(CHECK, () => pending.promise);
    const first = updater.checkForUpdate();
    await check();
    expect(shown).toEqual({ kind: 'bakiliyor' });
    await act(async () => {
      pending.resolve({ rid: 1, version: '1.3.0' });
      await first;
    });

    const install = await startInstall();
    await check();
    await act(() => updater.installUpdate());
    expect(commandsSent()).toEqual([CHECK, INSTALL]);
    expect(shown).toEqual({ kind: 'iniyor', version: '1.3.0', percent: null });
    await install.end();
  });

  it('does nothing outside the program window', async () => {
    host.present = false;
    offer('1.3.0');
    await check();
    updater.startUpdateChecks();
    expect(await updater.appVersion()).toBeNull();
    expect(host.calls).toEqual([]);
    expect(shown).toEqual({ kind: 'bos' });
  });
});

describe('installing', () => {
  it('does nothing before a check has offered an update', async () => {
    await act(() => updater.installUpdate());
    expect(host.calls).toEqual([]);
  });

  it.each<[string, unknown[], number | null]>([
    ['progress without a size', [progress(100)], null],
    ['half of the size', [started(200), progress(60), progress(40)], 50],
    ['a third, rounded', [started(3), progress(1)], 33],
    ['bytes beyond the size', [started(100), progress(60), progress(60)], 100],
    ['a size of 0', [started(0), progress(10)], null],
    ['an unknown size', [started(null), progress(10)], null],
    ['a chunk on another channel', [started(100), progress(10), { other: progress(50) }], 10],
    ['a message that makes no sense', [started(100), progress(10), { event: 'Progress', data: {} }], 10],
  ])('%s', async (_, events, percent) => {
    offer('1.3.0');
    await check();
    const install = await startInstall();
    for (const e of events) {
      if (typeof e === 'object' && e !== null && 'other' in e) await install.send(e.other, 424242);
      else await install.send(e);
    }
    expect(shown).toEqual({ kind: 'iniyor', version: '1.3.0', percent });
    await install.end();
  });

  it('installs when the download finishes, then restarts the program', async () => {
    offer('1.3.0');
    await check();
    const install = await startInstall();
    await install.send(started(10));
    await install.send(progress(10));
    await install.send({ event: 'Finished' });
    expect(shown).toEqual({ kind: 'kuruluyor', version: '1.3.0' });
    expect(commandsSent()).not.toContain(RESTART);
    await install.end();
    expect(commandsSent()).toEqual([CHECK, INSTALL, RESTART]);
    expect(host.calls[1]!.args).toEqual({ rid: 1, onEvent: expect.any(Number) });
  });

  it.each([
    ['the download or the install', 'güncelleme paketinin imzası doğrulanamadı.', false],
    ['the restart', 'yeniden başlatılamadı', true],
  ])('shows a failure of %s with the version, and can be tried again', async (_, reason, atRestart) => {
    offer('1.3.0');
    await check();
    if (atRestart) host.answers.set(RESTART, () => Promise.reject(new Error(reason)));
    const install = await startInstall();
    await install.end(atRestart ? undefined : reason);
    expect(shown).toEqual({ kind: 'hata', version: '1.3.0', message: 'Güncelleme kurulamadı: ' + reason });
    const again = await startInstall();
    expect(shown).toEqual({ kind: 'iniyor', version: '1.3.0', percent: null });
    await again.end();
  });
});

describe('background checks', () => {
  it('check quietly 5 seconds after the first call, then every 720 minutes', async () => {
    vi.useFakeTimers();
    offer('1.3.0');
    updater.startUpdateChecks();
    updater.startUpdateChecks();
    const checks = () => commandsSent().filter((c) => c === CHECK).length;
    // With the first, who updates the program is asked once, for the settings.
    const installKindAsked = () => commandsSent().filter((c) => c === 'plugin:app|bundle_type').length;
    await vi.advanceTimersByTimeAsync(4_999);
    expect([checks(), installKindAsked()]).toEqual([0, 0]);
    await vi.advanceTimersByTimeAsync(1);
    expect([checks(), installKindAsked()]).toEqual([1, 1]);
    await vi.advanceTimersByTimeAsync(720 * 60_000 - 1);
    expect(checks()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect([checks(), installKindAsked()]).toEqual([2, 1]);
  });
});

describe('appVersion', () => {
  it('asks the host once and keeps the answer', async () => {
    host.answers.set('plugin:app|version', async () => '1.2.3');
    expect(await updater.appVersion()).toBe('1.2.3');
    expect(await updater.appVersion()).toBe('1.2.3');
    expect(commandsSent()).toEqual(['plugin:app|version']);
  });
});
