// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BackendClient } from '../../sync/backend/backend-client';
import { SunucuHatasi } from '../../sync/backend/sunucu-hatasi';
import type { AccountIdentity } from '../../sync/crypto/identity';
import type { PairingCode } from '../../sync/pairing/pairing-code';
import { sealIdentity } from '../../sync/pairing/pairing-package';
import { foreignIdentityText } from '../../sync/pairing/pairing-rows';
import { FakeBackend } from '../../test-support/fake-backend';
import { nodeIdentity } from '../../test-support/node-crypto-side';
import { readQrText } from '../../test-support/qr-reader';
import { recoveryFixture } from '../../test-support/recovery-fixture';
import { restOnlyClient } from '../../test-support/rest-only-client';
import { deferred } from '../../test-support/test-deferred';
import { PairingPanel } from './pairing-panel';

const ayse = { id: '11111111-1111-4111-8111-111111111111', eposta: 'ayse@example.com' };
const account = recoveryFixture.kimlik;

/**
 * The backend's pairing rows behind a client whose calls can be held open:
 * counts polls and how many ran at once, and records deleted row ids.
 */
class ScriptedService {
  readonly backend = new FakeBackend();
  polls = 0;
  pollsRunning = 0;
  mostPollsAtOnce = 0;
  readonly deleted: string[] = [];
  holdPolls: Promise<void> | null = null;
  holdCreation: Promise<void> | null = null;
  failCreation: Error | null = null;
  /** Called whenever a call of the panel's has ended. */
  readonly onCallEnded = new Set<() => void>();
  readonly client: BackendClient;

  constructor() {
    this.backend.tables.profiller!.push({ kullanici: ayse.id, eposta: ayse.eposta, acik_anahtar: account.acik });
    const inner = this.backend.client(ayse);
    this.client = restOnlyClient(ayse, async (path, options) => {
      try {
        return await this.answer(inner, path, options);
      } finally {
        for (const listener of [...this.onCallEnded]) listener();
      }
    });
  }

  private async answer(inner: BackendClient, path: string, options: Parameters<BackendClient['rest']>[1] = {}) {
    {
      const method = options.method ?? 'GET';
      if (path.startsWith('eslestirmeler?select=')) {
        this.polls++;
        this.mostPollsAtOnce = Math.max(this.mostPollsAtOnce, ++this.pollsRunning);
        try {
          await this.holdPolls;
          return await inner.rest(path, options);
        } finally {
          this.pollsRunning--;
        }
      }
      if (path === 'eslestirmeler' && method === 'POST') {
        await this.holdCreation;
        if (this.failCreation) throw this.failCreation;
      }
      if (method === 'DELETE') this.deleted.push(path.replace('eslestirmeler?id=eq.', ''));
      return inner.rest(path, options);
    }
  }

  get rows() {
    return this.backend.tables.eslestirmeler!;
  }

  /** The phone writes its sealed identity into the waiting row. */
  async phoneGives(kimlik: AccountIdentity, code: PairingCode) {
    this.rows.find((row) => row.id === code.id)!.paket = await sealIdentity(kimlik, code, ayse.id);
  }
}

let service: ScriptedService;
let root: HTMLElement;
let received: AccountIdentity[];
let left: number;

const unmount = () => render(null, root);

async function mount(veren: boolean, { waitForCode = true } = {}) {
  await act(async () => {
    render(
      <PairingPanel
        veren={veren}
        ist={service.client}
        kimlik={account}
        eposta={ayse.eposta}
        onAlindi={(kimlik) => void received.push(kimlik)}
        onBitti={() => {
          left++;
          unmount();
        }}
      />,
      root,
    );
  });
  if (waitForCode) await until(() => root.querySelector('svg.py-karekod') !== null || text('.py-hata') !== null);
}

/** Resolves at the panel's next change: a redraw, a move of the focus or a backend call ending. */
function nextChange(): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      observer.disconnect();
      root.removeEventListener('focusin', done);
      service.onCallEnded.delete(done);
      resolve();
    };
    const observer = new MutationObserver(done);
    observer.observe(root, { subtree: true, childList: true, characterData: true, attributes: true });
    root.addEventListener('focusin', done);
    service.onCallEnded.add(done);
  });
}

/**
 * Waits for what the panel does after a call. The platform's cryptography
 * finishes on threads of its own, outside the faked clock, so this waits for
 * each change that work brings, never for a span of time; the test's own
 * time limit ends a wait for a change that never comes.
 */
async function until(condition: () => boolean) {
  while (!condition()) {
    await nextChange();
    await act(() => {});
  }
}

/** Moves the faked clock on, running every poll that falls due. */
async function wait(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const text = (selector: string) => root.querySelector(selector)?.textContent ?? null;
const note = () => text('.py-not');
const button = (label: string) => [...root.querySelectorAll('button')].find((b) => b.textContent === label);
const click = (label: string) => act(() => button(label)!.click());
/** The code on screen, read from the QR picture as the phone reads it. */
function shownCode(): PairingCode {
  const fields = readQrText(root.querySelector<SVGSVGElement>('svg.py-karekod')!)!.split(':');
  expect(fields.slice(0, 2)).toEqual(['pelko-esle', '1']);
  return { id: fields[2]!, sir: fields[3]! };
}

beforeEach(() => {
  // Only the panel's clock is faked: its interval and the time it reads.
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
  service = new ScriptedService();
  root = document.createElement('div');
  document.body.append(root);
  received = [];
  left = 0;
});

afterEach(() => {
  unmount();
  root.remove();
  vi.useRealTimers();
});

describe('PairingPanel', () => {
  it('counts down from 3:00, shows 2:58 after the first poll, and expires at 180 s', async () => {
    await mount(false);
    expect(shownCode().id).toBe(service.rows[0]!.id);
    expect(note()).toBe('Karekod 3:00 dakika geçerli ve yalnız bir kez kullanılır. Kimseyle paylaşma: hesabının anahtarını taşır.');
    expect(service.polls).toBe(0);

    await wait(2000);
    expect(service.polls).toBe(1);
    expect(note()).toContain('Karekod 2:58 dakika');

    await wait(176_000);
    expect(note()).toContain('Karekod 0:02 dakika');
    expect(button('Yeni karekod')).toBeUndefined();

    await wait(2000);
    expect(root.querySelector('svg')).toBeNull();
    expect(text('.py-karekod-bos')).toBe('Süresi doldu');
    expect(note()).toBeNull();
    expect(service.polls).toBe(89);
    await wait(10_000);
    expect(service.polls).toBe(89);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a new code deletes the old row and starts over at 3:00', async () => {
    await mount(false);
    const first = service.rows[0]!.id;
    await wait(180_000);
    await click('Yeni karekod');
    await until(() => root.querySelector('svg.py-karekod') !== null);
    expect(service.deleted).toEqual([first]);
    expect(service.rows.map((row) => row.id)).not.toContain(first);
    expect(service.rows).toHaveLength(1);
    expect(root.querySelector('svg.py-karekod')).not.toBeNull();
    expect(note()).toContain('Karekod 3:00 dakika');
  });

  it('never starts a poll while one is running', async () => {
    const held = deferred();
    service.holdPolls = held.promise;
    await mount(false);
    await wait(10_000);
    expect(service.polls).toBe(1);
    expect(note()).toContain('Karekod 2:50 dakika');
    service.holdPolls = null;
    held.resolve();
    await until(() => service.pollsRunning === 0);
    await wait(2000);
    expect(service.polls).toBe(2);
    expect(service.mostPollsAtOnce).toBe(1);
  });

  it('"Vazgeç" deletes the row, and no timer outlives the panel', async () => {
    await mount(true);
    const id = service.rows[0]!.id;
    await wait(4000);
    await click('Vazgeç');
    await until(() => service.rows.length === 0);
    expect(left).toBe(1);
    expect(service.deleted).toEqual([id]);
    expect(service.rows).toEqual([]);
    const polls = service.polls;
    await wait(10_000);
    expect(service.polls).toBe(polls);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a code whose creation ends after the panel closed is deleted', async () => {
    const held = deferred();
    service.holdCreation = held.promise;
    await mount(false, { waitForCode: false });
    expect(text('.py-karekod-bos')).toBe('Hazırlanıyor…');
    await act(unmount);
    held.resolve();
    await until(() => service.deleted.length === 1);
    expect(service.rows).toEqual([]);
    await wait(10_000);
    expect(service.polls).toBe(0);
  });

  it('receives the account’s identity: hands it on, forgets the used row, says so', async () => {
    await mount(false);
    await service.phoneGives(account, shownCode());
    await wait(2000);
    await until(() => text('h3') === 'Bu bilgisayar bağlandı');
    expect(received).toEqual([account]);
    expect(text('.py-aciklama')).toBe('Şifreli verin bu bilgisayarda açıldı.');
    await until(() => document.activeElement === button('Tamam'));
    expect(service.rows).toEqual([]);
    await click('Tamam');
    expect(left).toBe(1);
    expect(service.deleted).toHaveLength(1);
  });

  it('refuses the identity of another account, stores nothing and stops', async () => {
    await mount(false);
    await service.phoneGives(nodeIdentity(), shownCode());
    await wait(2000);
    await until(() => text('.py-hata') !== null);
    expect(text('.py-hata')).toBe(foreignIdentityText);
    expect(received).toEqual([]);
    expect(root.querySelector('svg')).toBeNull();
    expect(button('Yeni karekod')).toBeDefined();
    const polls = service.polls;
    await wait(10_000);
    expect(service.polls).toBe(polls);
  });

  it('giving: reports the phone connected once the phone took the row', async () => {
    await mount(true);
    await wait(2000);
    expect(text('h3')).toBe('Telefonu bağla');
    service.rows.length = 0;
    await wait(2000);
    expect(text('h3')).toBe('Telefon bağlandı');
    expect(text('.py-aciklama')).toBe('Telefonda eşitleme başlıyor; birkaç saniye içinde aynı veriyi görürsün.');
    expect(received).toEqual([]);
  });

  it.each([
    [true, 'Telefonu bağla', 'Ayarlar › Eşitleme\'de Karekodu okut\'a dokun.', 'Karekodu okut'],
    [false, 'Telefondan bağla', 'Ayarlar → Eşitleme\'de Bilgisayarı bağla\'ya dokun.', 'Bilgisayarı bağla'],
  ])('giving %s: the heading and the three steps', async (veren, heading, second, bold) => {
    await mount(veren);
    expect(text('h3')).toBe(heading);
    expect([...root.querySelectorAll('.py-adimlar li')].map((li) => li.textContent)).toEqual([
      "Telefonda Pelko'yu aç, aynı e-postayla (ayse@example.com) giriş yap.",
      second,
      'Telefonu bu karekoda tut.',
    ]);
    expect(text('.py-adimlar b')).toBe(bold);
  });

  it('a failed creation shows its message and offers a new code', async () => {
    service.failCreation = new SunucuHatasi(429, '429', 'Çok sık denendi; biraz bekleyip yeniden dene.');
    await mount(false);
    expect(text('.py-hata')).toBe('Çok sık denendi; biraz bekleyip yeniden dene.');
    expect(text('.py-karekod-bos')).toBe('');
    service.failCreation = null;
    await click('Yeni karekod');
    await until(() => root.querySelector('svg.py-karekod') !== null);
    expect(text('.py-hata')).toBeNull();
  });
});
