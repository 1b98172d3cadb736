// @vitest-environment happy-dom
// The provider binds the sync controller (its logic is tested in
// sync-controller.test.ts) to the application provider: these tests check the
// binding with the real one.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Label } from '../state/item-label';
import type { AppState, Store } from '../state/store';
import { useAppActions, useAppState, type AppActions, type AppStateValue } from '../state/app-context';
import { FakeBackend, type FakeUser } from '../test-support/fake-backend';
import { fakeSession, tokensFor } from '../test-support/fake-session';
import { renderInApp, type RenderedApp } from '../test-support/render-in-app';
import {
  P,
  cardLimit,
  ownerBehindEditor,
  ownersPortfolio,
  pass,
  passesStarted,
  sharedWorld,
  withCardLimit,
  withLabel,
  type Device,
} from '../test-support/sync-world';
import { realTurn } from '../test-support/real-turn';
import { syncStateKey, tokensKey } from './stored-sync';
import { useSyncActions, useSyncRights, useSyncState, type SyncContextValue, type SyncHal } from './sync-context';
import { EsitlemeSaglayici } from './sync-provider';
import { emptySyncState } from './sync-state';

// A store over one state and its local values, in memory.
function memoryVault(initial: AppState, local: Record<string, unknown> = {}) {
  let vault = initial;
  const values = new Map(Object.entries(local));
  const log = { saves: 0 };
  const store: Store = {
    kind: 'deneme',
    load: async () => vault,
    save: async (state) => {
      vault = state;
      log.saves += 1;
    },
    yerel: {
      oku: async (key) => (values.has(key) ? structuredClone(values.get(key)) : null),
      yaz: async (key, value) => {
        values.set(key, structuredClone(value));
      },
    },
  };
  return { store, log, vault: () => vault };
}

let mounted: RenderedApp | null;
let appState: AppStateValue;
let actions: AppActions;
let sync: SyncContextValue;
// Set by this test's own provider once it has read the stored values.
let loaded: boolean;
// The `hal` of every drawing of the state's reader, and how often the readers
// of only the rights or only the actions were drawn.
let halsDrawn: SyncHal[];
let draws: { rights: number; actions: number };

function Probe() {
  appState = useAppState();
  actions = useAppActions();
  sync = { ...useSyncState(), ...useSyncRights(), ...useSyncActions() };
  loaded = sync.yuklendi;
  return null;
}

function StateReader() {
  halsDrawn.push(useSyncState().hal);
  return null;
}

function RightsReader() {
  useSyncRights();
  draws.rights += 1;
  return null;
}

function ActionsReader() {
  useSyncActions();
  draws.actions += 1;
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
 * Lets the event loop run until `done` holds (a pass waits on real Web Crypto
 * work, so no count of turns is enough on a busy machine; the test's own time
 * limit ends a hang).
 */
async function settle(done: () => boolean): Promise<void> {
  while (!done()) await act(realTurn);
}

async function mount(state: AppState, local: Record<string, unknown>, backend: FakeBackend, people: FakeUser[]) {
  const vault = memoryVault(state, local);
  const session = fakeSession(backend, people);
  mounted = await renderInApp(
    <EsitlemeSaglayici createClient={session.createClient}>
      <Probe />
      <StateReader />
      <RightsReader />
      <ActionsReader />
    </EsitlemeSaglayici>,
    vault.store,
  );
  await settle(() => loaded);
  return vault;
}

/** A device of the world, loaded in the page: its state in the vault, its tokens and sync state as local values. */
const mountDevice = (backend: FakeBackend, d: Device, people: FakeUser[] = [d.person.user]) =>
  mount(d.state, { [tokensKey]: tokensFor(d.person.user), [syncStateKey]: d.durum }, backend, people);



beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(new Date('2026-03-15T09:00:00Z'));
  mounted = null;
  loaded = false;
  halsDrawn = [];
  draws = { rights: 0, actions: 0 };
});

afterEach(() => {
  mounted?.unmount();
  vi.useRealTimers();
});

describe('EsitlemeSaglayici: start, rights and the write check', () => {
  it.each([
    ['useSyncState', useSyncState],
    ['useSyncRights', useSyncRights],
    ['useSyncActions', useSyncActions],
  ] as const)('fails %s outside the provider', async (name, hook) => {
    let error: unknown;
    function Outside() {
      try {
        hook();
      } catch (e) {
        error = e;
      }
      return null;
    }
    const root = document.createElement('div');
    await act(async () => render(<Outside />, root));
    expect((error as Error).message).toBe(`${name} EsitlemeSaglayici dışında`);
  });

  it('with nothing stored: signed out, sync off, full rights, and the expired trash purged at load', async () => {
    const trashed: AppState = {
      portfolio: ownersPortfolio(),
      labels: new Map<string, Label>([['taksit', { name: 'Taksit', silindi: '2026-01-10' }]]),
    };
    const vault = await mount(trashed, {}, new FakeBackend(), []);
    expect(sync).toMatchObject({ yuklendi: true, oturum: null, hal: 'kapali', hata: null, durum: emptySyncState() });
    expect(sync.ist).not.toBeNull();
    expect([sync.yetkiOf('kart'), sync.rolOf(P), sync.yazilabilir(P)]).toEqual([{ duzenle: true, ode: true, rol: null }, null, true]);
    expect(vault.log.saves).toBe(1);
    expect(appState.ham.portfolio.obligations!.map((o) => o.id)).not.toContain('taksit');
  });

  it('gives a viewer no rights in the shared profile and refuses its changes until signing out', async () => {
    const w = await sharedWorld();
    const vault = await mountDevice(w.backend, w.viewer);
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

describe('EsitlemeSaglayici: passes and the trash of a load', () => {
  it('tells the controller of a change, which starts a pass 4 s later whose outcome the context shows', async () => {
    const w = await ownerBehindEditor();
    const owner = w.owner.person.user;
    await mountDevice(w.backend, w.owner);
    const before = passesStarted(w.backend, owner);
    await change(withLabel('not'));
    await elapse(4_000);
    expect(passesStarted(w.backend, owner)).toBe(before + 1);
    await settle(() => sync.hal === 'hazir');
    expect([cardLimit(appState.ham), appState.ham.labels.has('not')]).toEqual([7_000_000, true]);
  });

  it('draws the readers of the state again for a pass, not those of only the rights or the actions', async () => {
    const w = await sharedWorld();
    await mountDevice(w.backend, w.owner);
    const before = { ...draws };
    halsDrawn = [];
    await act(() => sync.simdiEsitle());
    await settle(() => sync.hal === 'hazir');
    // The state's reader was drawn with the pass's outcome.
    expect(halsDrawn.at(-1)).toBe('hazir');
    expect(draws).toEqual(before);
  });

  it('holds the trash of a load with sync on back until a pass', async () => {
    const w = await sharedWorld();
    w.owner.state = {
      ...w.owner.state,
      labels: new Map<string, Label>([
        ['kart', { name: 'Kart' }],
        ['taksit', { name: 'Taksit', silindi: '2026-01-10' }],
      ]),
    };
    await pass(w.owner);
    await mountDevice(w.backend, w.owner);
    const plans = () => appState.ham.portfolio.obligations!.map((o) => o.id);
    expect(plans()).toContain('taksit');
    await act(() => sync.simdiEsitle());
    await settle(() => !plans().includes('taksit'));
    expect(plans()).not.toContain('taksit');
  });
});
