// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Label } from '../state/item-label';
import type { AppState, Store } from '../state/store';
import { useAppActions, useAppState, type AppActions, type AppStateValue } from '../storage/app-context';
import { VaultError } from '../storage/vault-error';
import { FakeBackend, type FakeUser } from '../test-support/fake-backend';
import { deletionFailedText, fakeSession, tokensFor, type FakeSession } from '../test-support/fake-session';
import { renderInApp, type RenderedApp } from '../test-support/render-in-app';
import { deferred } from '../test-support/test-deferred';
import { testCard } from '../test-support/test-fixtures';
import { P, device, ownersPortfolio, pass, person, share, sharedWorld, uuid, type Device } from '../test-support/sync-world';
import type { AuthTokens } from './backend/auth-tokens';
import { createIdentity } from './crypto/identity';
import { syncStateKey, tokensKey } from './stored-sync';
import { useEsitleme, type SyncContextValue } from './sync-context';
import { EsitlemeSaglayici } from './sync-provider';
import { emptySyncState, type SyncState } from './sync-state';

// Real macrotask turns, for the platform's crypto and the renders, while the clock is fake.
const realImmediate = setImmediate;
const turn = () => new Promise<void>((resolve) => realImmediate(resolve));

const dbText = new VaultError('db').message;

// A store over one state and its local values, in memory, that can refuse saves or local writes.
function memoryVault(initial: AppState, local: Record<string, unknown> = {}) {
  let vault = initial;
  const values = new Map(Object.entries(local));
  const log = { saves: 0, syncStates: 0 };
  const control = { failSaves: false, failLocal: false };
  const store: Store = {
    kind: 'deneme',
    load: async () => vault,
    save: async (state) => {
      if (control.failSaves) throw new VaultError('db');
      vault = state;
      log.saves += 1;
    },
    yerel: {
      oku: async (key) => (values.has(key) ? structuredClone(values.get(key)) : null),
      yaz: async (key, value) => {
        if (control.failLocal) throw new VaultError('io');
        values.set(key, structuredClone(value));
        if (key === syncStateKey) log.syncStates += 1;
      },
    },
  };
  return { store, log, control, stored: (key: string) => values.get(key), vault: () => vault };
}

let mounted: RenderedApp | null;
let appState: AppStateValue;
let actions: AppActions;
let sync: SyncContextValue;
// Set by this test's own provider once it has read the stored values.
let loaded: boolean;

function Probe() {
  appState = useAppState();
  actions = useAppActions();
  sync = useEsitleme();
  loaded = sync.yuklendi;
  return null;
}

const elapse = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

const change = (edit: (state: AppState) => AppState) =>
  act(async () => {
    await actions.update(edit);
  });

/**
 * Lets the event loop run: until `done` holds when it is given (a pass waits
 * on real Web Crypto work, so no count of turns is enough on a busy machine;
 * the test's own time limit ends a hang), else for `turns` turns.
 */
async function settle(done?: () => boolean, turns = 400): Promise<void> {
  if (done) {
    while (!done()) await act(turn);
    return;
  }
  for (let k = 0; k < turns; k++) await act(turn);
}

interface Mounted {
  vault: ReturnType<typeof memoryVault>;
  session: FakeSession;
}

async function mount(state: AppState, local: Record<string, unknown>, backend: FakeBackend, people: FakeUser[]): Promise<Mounted> {
  const vault = memoryVault(state, local);
  const session = fakeSession(backend, people);
  mounted = await renderInApp(
    <EsitlemeSaglayici createClient={session.createClient}>
      <Probe />
    </EsitlemeSaglayici>,
    vault.store,
  );
  await settle(() => loaded);
  return { vault, session };
}

/** A device of the world, loaded in the page: its state in the vault, its tokens and sync state as local values. */
const mountDevice = (backend: FakeBackend, d: Device, people: FakeUser[] = [d.person.user]) =>
  mount(d.state, { [tokensKey]: tokensFor(d.person.user), [syncStateKey]: d.durum }, backend, people);

const passesStarted = (backend: FakeBackend, who: FakeUser) =>
  backend.calls.filter((call) => call.user === who.eposta && call.method === 'GET' && call.table === 'uyelikler' && call.query.kullanici?.startsWith('eq.')).length;

const cardLimit = (state: AppState) => state.portfolio.cards![0]!.account.limit;

function withCardLimit(state: AppState, limit: number): AppState {
  const [entry, ...rest] = state.portfolio.cards!;
  return { ...state, portfolio: { ...state.portfolio, cards: [{ ...entry!, account: { ...entry!.account, limit } }, ...rest] } };
}

const withLabel = (name: string) => (state: AppState): AppState => ({ ...state, labels: new Map([...state.labels, [name, { name }]]) });

/** A pass started now and held where it reads the backend's rows; `finish` lets it go on and waits for it. */
async function passHeldAtPull(session: FakeSession) {
  const pull = deferred();
  session.beforeAnswer = (path) => (path.startsWith('kayitlar?select') ? pull.promise : undefined);
  let running!: Promise<void>;
  await act(async () => {
    running = sync.simdiEsitle();
  });
  return {
    finish: () =>
      act(async () => {
        session.beforeAnswer = null;
        pull.resolve();
        await running;
      }),
  };
}

/** The owner and an editor share P, both passed; the editor has since changed the card's limit. */
async function ownerBehindEditor() {
  const w = await sharedWorld();
  w.editor.state = withCardLimit(w.editor.state, 7_000_000);
  await pass(w.editor);
  return w;
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(new Date('2026-03-15T09:00:00Z'));
  mounted = null;
  loaded = false;
});

afterEach(() => {
  mounted?.unmount();
  vi.useRealTimers();
});

describe('EsitlemeSaglayici: start, rights and the write check', () => {
  it('fails useEsitleme outside the provider', async () => {
    let error: unknown;
    function Outside() {
      try {
        useEsitleme();
      } catch (e) {
        error = e;
      }
      return null;
    }
    const root = document.createElement('div');
    await act(async () => render(<Outside />, root));
    expect((error as Error).message).toBe('useEsitleme EsitlemeSaglayici dışında');
  });

  it('with nothing stored: signed out, sync off, full rights, and the expired trash purged at load', async () => {
    const trashed: AppState = {
      portfolio: ownersPortfolio(),
      labels: new Map<string, Label>([['taksit', { name: 'Taksit', silindi: '2026-01-10' }]]),
    };
    const { vault } = await mount(trashed, {}, new FakeBackend(), []);
    expect(sync).toMatchObject({ yuklendi: true, oturum: null, hal: 'kapali', hata: null, durum: emptySyncState() });
    expect(sync.ist).not.toBeNull();
    expect([sync.yetkiOf('kart'), sync.rolOf(P), sync.yazilabilir(P)]).toEqual([{ duzenle: true, ode: true, rol: null }, null, true]);
    expect(vault.log.saves).toBe(1);
    expect(appState.ham.portfolio.obligations!.map((o) => o.id)).not.toContain('taksit');
  });

  it('gives a viewer no rights in the shared profile and refuses its changes until signing out', async () => {
    const w = await sharedWorld();
    const { vault } = await mountDevice(w.backend, w.viewer);
    expect([sync.hal, sync.rolOf(P), sync.yazilabilir(P), sync.yetkiOf('kart')]).toEqual([
      'kapali',
      'goruntuleyici',
      false,
      { duzenle: false, ode: false, rol: 'goruntuleyici' },
    ]);
    let saved = true;
    await act(async () => {
      saved = await actions.update((s) => withCardLimit(s, 1));
    });
    expect(saved).toBe(false);
    expect(mounted!.root.querySelector('.kayit-hatasi')?.textContent).toBe(
      'Son değişiklik kaydedilemedi: Ev profilinde rolün Görüntüleyici: değişiklik yapamazsın.Kapat',
    );
    await act(() => sync.cikis());
    await act(async () => {
      saved = await actions.update((s) => withCardLimit(s, 1));
    });
    expect(saved).toBe(true);
    expect(cardLimit(vault.vault())).toBe(1);
  });
});

describe('EsitlemeSaglayici: passes', () => {
  it('starts one pass 4 s after the last of ten quick changes', async () => {
    const w = await sharedWorld();
    const owner = w.owner.person.user;
    await mountDevice(w.backend, w.owner);
    const before = passesStarted(w.backend, owner);
    for (let k = 0; k < 10; k++) {
      await change(withLabel(`not-${k}`));
      await elapse(1_000);
    }
    await elapse(2_999);
    expect(passesStarted(w.backend, owner)).toBe(before);
    await elapse(1);
    expect(passesStarted(w.backend, owner)).toBe(before + 1);
    await settle(() => sync.hal === 'hazir');
    expect(passesStarted(w.backend, owner)).toBe(before + 1);
  });

  it('saves nothing when a pass receives nothing, and stores its sync state', async () => {
    const w = await sharedWorld();
    const { vault } = await mountDevice(w.backend, w.owner);
    const state = appState.ham;
    await act(() => sync.simdiEsitle());
    expect([sync.hal, vault.log.saves, vault.log.syncStates, appState.ham === state]).toEqual(['hazir', 0, 1, true]);
  });

  it('keeps a change made during a pass, stores nothing of that pass, and runs again 500 ms later', async () => {
    const w = await ownerBehindEditor();
    const owner = w.owner.person.user;
    const { vault, session } = await mountDevice(w.backend, w.owner);
    const held = await passHeldAtPull(session);
    expect(sync.hal).toBe('esitleniyor');
    await change(withLabel('yeni'));
    await held.finish();
    expect([appState.ham.labels.has('yeni'), cardLimit(appState.ham), vault.log.syncStates]).toEqual([true, 5_000_000, 0]);

    const started = passesStarted(w.backend, owner);
    await elapse(499);
    expect(passesStarted(w.backend, owner)).toBe(started);
    await elapse(1);
    expect([passesStarted(w.backend, owner), sync.hal]).toEqual([started + 1, 'esitleniyor']);
    await settle(() => sync.hal !== 'esitleniyor');
    expect([appState.ham.labels.has('yeni'), cardLimit(appState.ham), sync.hal, vault.log.syncStates]).toEqual([true, 7_000_000, 'hazir', 1]);
  });

  it.each([
    ['its result', false],
    ['its error', true],
  ])('drops %s when the user signs out during the pass', async (_name, fails) => {
    const w = await ownerBehindEditor();
    const { vault, session } = await mountDevice(w.backend, w.owner);
    const held = await passHeldAtPull(session);
    await act(() => sync.cikis());
    session.fault = fails
      ? () => {
          throw new Error('bağlantı koptu');
        }
      : null;
    await held.finish();
    await settle(undefined, 20);
    expect([sync.hal, sync.hata, sync.oturum, cardLimit(appState.ham)]).toEqual(['kapali', null, null, 5_000_000]);
    expect([vault.stored(syncStateKey), vault.stored(tokensKey)]).toEqual([emptySyncState(), null]);
  });

  it('leaves the sync state unstored and shows the save failure when the vault refuses the pass’s state; the next pass does it again', async () => {
    const w = await ownerBehindEditor();
    const { vault } = await mountDevice(w.backend, w.owner);
    const storedBefore = vault.stored(syncStateKey);
    vault.control.failSaves = true;
    await act(() => sync.simdiEsitle());
    await settle(undefined, 10);
    expect([sync.hal, sync.hata, vault.stored(syncStateKey), cardLimit(appState.ham)]).toEqual(['hata', dbText, storedBefore, 5_000_000]);

    vault.control.failSaves = false;
    await act(() => sync.simdiEsitle());
    expect([sync.hal, sync.hata, cardLimit(appState.ham), cardLimit(vault.vault())]).toEqual(['hazir', null, 7_000_000, 7_000_000]);
    expect((vault.stored(syncStateKey) as SyncState).son_esitleme).not.toBeNull();
  });
});

describe('EsitlemeSaglayici: the trash of a load with sync on', () => {
  const trashedPlan = new Map<string, Label>([
    ['kart', { name: 'Kart' }],
    ['taksit', { name: 'Taksit', silindi: '2026-01-10' }],
  ]);

  it('is purged only after the first good pass', async () => {
    const w = await sharedWorld();
    w.owner.state = { ...w.owner.state, labels: trashedPlan };
    await pass(w.owner);
    const { session } = await mountDevice(w.backend, w.owner);
    const plans = () => appState.ham.portfolio.obligations!.map((o) => o.id);
    expect(plans()).toContain('taksit');

    session.fault = () => {
      throw new Error('bağlantı koptu');
    };
    await act(() => sync.simdiEsitle());
    expect([sync.hal, plans()]).toEqual(['hata', expect.arrayContaining(['taksit'])]);

    session.fault = null;
    await act(() => sync.simdiEsitle());
    await settle(() => !plans().includes('taksit'));
    expect(plans()).not.toContain('taksit');
  });

  it('keeps an item another device restored while this one was away', async () => {
    const w = await sharedWorld(ownersPortfolio());
    w.owner.state = { ...w.owner.state, labels: trashedPlan };
    await pass(w.owner);
    await pass(w.editor);
    w.editor.state = { ...w.editor.state, labels: new Map([...w.editor.state.labels, ['taksit', { name: 'Taksit' }]]) };
    await pass(w.editor);

    await mountDevice(w.backend, w.owner);
    await act(() => sync.simdiEsitle());
    await settle(undefined, 10);
    expect(appState.ham.portfolio.obligations!.map((o) => o.id)).toContain('taksit');
    expect(appState.ham.labels.get('taksit')?.silindi).toBeUndefined();
  });
});

describe('EsitlemeSaglayici: account', () => {
  it('signs in: a new account gets an identity and its recovery code, a held one is kept, another one is asked for', async () => {
    const backend = new FakeBackend();
    const known = await person(backend, 'eski');
    const fresh: FakeUser = { id: uuid(0x900), eposta: 'yeni@example.com' };
    const heldElsewhere = await person(backend, 'baska');

    // This computer holds "eski"'s identity and sync state, signed out by a refused refresh.
    const d = device(backend, known);
    await share(d);
    await pass(d);
    await mount(d.state, { [syncStateKey]: d.durum }, backend, [known.user, fresh, heldElsewhere.user]);

    let outcome: unknown;
    await act(async () => {
      outcome = await sync.girisYap('eski@example.com', '123456');
    });
    expect([outcome, sync.durum]).toEqual([{}, d.durum]);

    await act(async () => {
      outcome = await sync.girisYap('baska@example.com', '123456');
    });
    // Another account's units must not meet this account's tokens in a pass.
    expect([outcome, sync.durum]).toEqual([{ kodGerekli: true }, emptySyncState()]);

    await act(async () => {
      outcome = await sync.girisYap('yeni@example.com', '123456');
    });
    expect(outcome).toEqual({ kurtarmaKodu: expect.stringMatching(/^([A-HJ-NP-Z2-9]{4}-){5}[A-HJ-NP-Z2-9]{4}$/) });
    expect(sync.durum.kimlik?.acik).toBe(backend.tables.profiller!.find((row) => row.kullanici === fresh.id)?.acik_anahtar);
  });

  it.each([
    ['keeps the sync state for the identity it holds', true],
    ['starts from the empty sync state for another identity', false],
  ])('storing an identity %s', async (_name, same) => {
    const w = await sharedWorld();
    const { vault } = await mountDevice(w.backend, w.owner);
    const kimlik = same ? w.owner.durum.kimlik! : await createIdentity();
    await act(() => sync.kimligiYaz(kimlik));
    const expected: SyncState = same ? w.owner.durum : { ...emptySyncState(), kimlik };
    expect([sync.durum, vault.stored(syncStateKey)]).toEqual([expected, expected]);
  });

  it('changes nothing when the account deletion fails, and signs out when it succeeds', async () => {
    const w = await sharedWorld();
    const { vault, session } = await mountDevice(w.backend, w.owner);
    const tokens = vault.stored(tokensKey) as AuthTokens;
    session.failDeletion = true;
    await act(async () => {
      await expect(sync.hesabiSil()).rejects.toThrow(deletionFailedText);
    });
    expect([sync.oturum, sync.durum, vault.stored(tokensKey), vault.stored(syncStateKey)]).toEqual([tokens, w.owner.durum, tokens, w.owner.durum]);

    session.failDeletion = false;
    await act(() => sync.hesabiSil());
    expect([session.deleted, sync.oturum, sync.hal, vault.stored(tokensKey), vault.stored(syncStateKey)]).toEqual([
      ['sahip@example.com'],
      null,
      'kapali',
      null,
      emptySyncState(),
    ]);
  });

  it('fails to sign out only when this device’s store cannot be written', async () => {
    const w = await sharedWorld();
    const { vault } = await mountDevice(w.backend, w.owner);
    vault.control.failLocal = true;
    await act(async () => {
      await expect(sync.cikis()).rejects.toThrow(new VaultError('io').message);
    });
    vault.control.failLocal = false;
    await act(() => sync.cikis());
    expect([sync.oturum, sync.durum, sync.hal]).toEqual([null, emptySyncState(), 'kapali']);
  });

  it('turns sharing on: profiles get UUIDs and units, the state is saved, and a first pass runs', async () => {
    const backend = new FakeBackend();
    const who = await person(backend, 'sahip');
    const state: AppState = {
      portfolio: { owners: [{ id: 'kisisel', name: 'Kişisel', color: null }], cards: [testCard('kart', null, 'kisisel')] },
      labels: new Map(),
    };
    const signedIn: SyncState = { ...emptySyncState(), kimlik: who.kimlik };
    const { vault } = await mount(state, { [tokensKey]: tokensFor(who.user), [syncStateKey]: signedIn }, backend, [who.user]);
    await act(() => sync.paylasimiBaslat());
    const [profile] = appState.ham.portfolio.owners!;
    expect(profile!.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(appState.ham.portfolio.cards![0]!.owner_id).toBe(profile!.id);
    expect([sync.durum.acik, sync.durum.birimler[profile!.id]?.rol, sync.hal]).toEqual([true, 'sahip', 'hazir']);
    expect(vault.vault().portfolio.owners![0]!.id).toBe(profile!.id);
    expect(backend.tables.kayitlar!.some((row) => row.birim === profile!.id && row.varlik === 'sources')).toBe(true);
  });
});
