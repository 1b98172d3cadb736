// Sign-in, sync and sharing, apart from any component. The controller keeps
// the sign-in tokens and the sync state in the vault's local values, builds
// the backend client, runs the sync passes and applies their results through
// the application state's `update`, holds back the trash purge of a load until
// a pass has brought in what other devices did, and installs the write check
// of the user's roles while sync is on. A component binds it to the page
// (sync-provider.tsx): it reads `getState()` whenever `subscribe` calls back,
// tells `noteState` of every raw state it renders, and calls `start` and `end`.

import type { AppContext, Portfolio } from '../engine';
import type { AppState, HeldRecord, LocalValues, RecordsAsStored } from '../state/store';
import type { UpdateOptions, WriteCheck } from '../state/app-context';
import { failureText } from '../text/failure-text';
import type { AuthTokens } from './backend/auth-tokens';
import { createBackendClient, type BackendClient, type TokenCallback } from './backend/backend-client';
import { prepareIdentity, recoverIdentity } from './crypto/account-identity';
import type { AccountIdentity } from './crypto/identity';
import { enableSharing } from './enable-sharing';
import { PassScheduler, type Still } from './pass-scheduler';
import { rightsOf, type Rights } from './rights';
import { profileIdsKey, readProfileIds, readSyncState, readTokens, syncStateKey, tokensKey, withIdentity } from './stored-sync';
import type { SignInOutcome, SyncActions, SyncHal, SyncSnapshot } from './sync-context';
import { runSyncPass } from './sync-pass';
import { emptySyncState, type SyncState } from './sync-state';
import type { NewId } from './uuid-owners';
import { writeCheck } from './write-check';

export type ClientFactory = (stored: AuthTokens | null, onTokens: TokenCallback) => BackendClient;

/** What the controller uses of the application: its actions and the day's context. */
export interface SyncApp {
  readonly ctx: AppContext;
  readonly store: { readonly yerel: LocalValues; setAside?(): readonly HeldRecord[]; asStored?(): RecordsAsStored };
  update(change: (state: AppState) => AppState, options?: UpdateOptions): Promise<boolean>;
  setYazmaDenetimi(check: WriteCheck | null): void;
  deferTrashPurge(): void;
  runTrashPurge(): void;
}

export interface SyncControllerOptions {
  /** The application as last seen: asked anew at every use. */
  app: () => SyncApp;
  /** The backend client's maker; the real client unless given. */
  createClient?: ClientFactory;
  /** Fresh UUIDs for profiles; random ones unless given. */
  newId?: NewId;
  /** The window whose focus starts a pass; the page's window unless given. */
  focusTarget?: EventTarget | null;
}

const randomId: NewId = () => crypto.randomUUID();

/** The newest raw state, ahead of rendering: `update` hands it to a change that changes nothing. */
async function newestState(app: SyncApp): Promise<AppState | null> {
  const seen: { state: AppState | null } = { state: null };
  await app.update((state) => {
    seen.state = state;
    return state;
  });
  return seen.state;
}

/** The role keys of a sync state, so that rights are rebuilt only when a role changes. */
function rolesKey(durum: SyncState): string {
  if (!durum.acik) return 'kapali';
  return Object.entries(durum.birimler)
    .map(([unitId, entry]) => `${unitId}:${entry.rol}`)
    .join(',');
}

export class SyncController {
  private readonly app: () => SyncApp;
  private readonly createClient: ClientFactory;
  private readonly newId: NewId;
  private readonly scheduler: PassScheduler;
  private readonly listeners = new Set<() => void>();

  /** How the last pass went, kept while sync is off; `getState` shows "kapali" then. */
  private lastHal: SyncHal = 'kapali';
  private snapshot: SyncSnapshot = { yuklendi: false, ist: null, oturum: null, durum: emptySyncState(), hal: 'kapali', hata: null, notices: [] };
  private client: BackendClient | null = null;
  private readonly ready: Promise<BackendClient>;
  private clientReady!: (client: BackendClient) => void;
  private gone = false;
  private signingIn = false;
  // The state a pass applied: no change of the user's, so no reason for a pass.
  private passApplied: AppState | null = null;
  private writeCheckInstalled = false;
  private passesOn = false;
  private rightsSeen: { roles: string; portfolio: Portfolio; rights: Rights } | null = null;

  constructor({ app, createClient = createBackendClient, newId = randomId, focusTarget }: SyncControllerOptions) {
    this.app = app;
    this.createClient = createClient;
    this.newId = newId;
    this.ready = new Promise<BackendClient>((resolve) => (this.clientReady = resolve));
    this.scheduler = new PassScheduler(
      (still) => this.pass(still),
      () => this.canRun(),
      focusTarget,
    );
  }

  /** The state of sign-in and sync now; a new object after every change. */
  getState(): SyncSnapshot {
    return this.snapshot;
  }

  /** Calls `listener` after every change of `getState()`; returns the way to stop. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** The user's rights over `portfolio` (the raw one): the same object while neither it nor a role changes. */
  rights(portfolio: Portfolio): Rights {
    const roles = rolesKey(this.snapshot.durum);
    const seen = this.rightsSeen;
    if (seen && seen.roles === roles && seen.portfolio === portfolio) return seen.rights;
    const rights = rightsOf(this.snapshot.durum, portfolio);
    this.rightsSeen = { roles, portfolio, rights };
    return rights;
  }

  /**
   * Holds back the trash purge of this load (so it must run before the
   * application's own purge at load), reads the stored values, then builds
   * the client.
   */
  start(): void {
    this.app().deferTrashPurge();
    const local = this.app().store.yerel;
    Promise.all([local.oku(tokensKey), local.oku(syncStateKey)])
      .catch(() => [null, null])
      .then(([storedTokens, storedState]) => {
        if (this.gone) return;
        const oturum = readTokens(storedTokens);
        this.client = this.createClient(oturum, this.onTokens);
        this.set({ durum: readSyncState(storedState), oturum, ist: this.client, yuklendi: true });
        this.clientReady(this.client);
      });
  }

  /** The binding is gone: no pass runs any more, the write check is removed and nothing more is told. */
  end(): void {
    this.gone = true;
    this.stopSync();
    this.setWriteCheck(false);
    this.listeners.clear();
  }

  /** The raw state the page shows now: a change of the user's starts the wait for a pass. */
  noteState(ham: AppState): void {
    if (ham !== this.passApplied) this.scheduler.changed();
  }

  /** The account actions the screens call. */
  readonly actions: SyncActions = {
    kodGonder: async (eposta) => {
      await (await this.ready).kodGonder(eposta);
    },

    girisYap: async (eposta, input): Promise<SignInOutcome> => {
      const current = await this.ready;
      // Until the identity is settled, the tokens may be another account's
      // than the sync state's: no pass may run, and one in flight is dropped.
      this.signingIn = true;
      this.scheduler.disown();
      try {
        await current.kodDogrula(eposta, input);
        const prepared = await prepareIdentity(current, this.durum);
        if (prepared.durum === 'kod_gerekli') {
          // The identity held here is not this account's, nor are the units
          // made under it: kept, they would be taken for units this account
          // lost, and their records deleted from this device.
          if (this.durum.kimlik !== null) await this.writeSyncState(emptySyncState());
          return { kodGerekli: true };
        }
        await this.writeSyncState(withIdentity(this.durum, prepared.kimlik));
        return prepared.durum === 'yeni' ? { kurtarmaKodu: prepared.kurtarmaKodu } : {};
      } finally {
        this.signingIn = false;
        this.scheduler.changed();
      }
    },

    kurtarmaKoduylaAc: async (kod) => {
      const kimlik = await recoverIdentity(await this.ready, kod);
      await this.writeSyncState(withIdentity(this.durum, kimlik));
    },

    kimligiYaz: async (kimlik: AccountIdentity) => {
      await this.writeSyncState(withIdentity(this.durum, kimlik));
    },

    paylasimiBaslat: async () => {
      const current = await this.ready;
      const start = await newestState(this.app());
      if (!start) return;
      const before = this.durum;
      const local = this.app().store.yerel;
      const earlier = readProfileIds(await local.oku(profileIdsKey));
      const shared = await enableSharing(current, start, before, this.newId, earlier);
      if (JSON.stringify(shared.formerIds) !== JSON.stringify(earlier)) await local.yaz(profileIdsKey, shared.formerIds);
      // Only what turning on adds: a pass may have stored a newer state meanwhile.
      const held = this.durum;
      const added = Object.fromEntries(Object.entries(shared.durum.birimler).filter(([unitId]) => !Object.hasOwn(before.birimler, unitId)));
      await this.writeSyncState({ ...held, acik: true, birimler: { ...held.birimler, ...added } });
      if (shared.data !== start) {
        // The profiles' records move to their new ids as they are stored.
        const asStored = this.app().store.asStored?.().moved('owners', shared.renamed);
        await this.app().update((now) => (now === start ? shared.data : now), { denetimsiz: true, asStored });
      }
      await this.scheduler.run();
    },

    simdiEsitle: () => this.scheduler.run(),

    durumuYaz: (durum) => this.writeSyncState(durum),

    cikis: async () => {
      const current = await this.ready;
      this.stopSync();
      await current.cikis();
      await this.reset();
    },

    hesabiSil: async () => {
      const current = await this.ready;
      // The deletion first: when it fails, nothing here has changed.
      await current.hesabiSil();
      this.stopSync();
      await this.reset();
    },
  };

  /** The newest sync state, whatever has been told. */
  private get durum(): SyncState {
    return this.snapshot.durum;
  }

  private set(change: Partial<SyncSnapshot>): void {
    if (change.hal !== undefined) this.lastHal = change.hal;
    const merged = { ...this.snapshot, ...change };
    const next: SyncSnapshot = { ...merged, hal: merged.durum.acik ? this.lastHal : 'kapali' };
    // The same values keep the same object: nothing is drawn again.
    if ((Object.keys(next) as (keyof SyncSnapshot)[]).every((key) => next[key] === this.snapshot[key])) return;
    this.snapshot = next;
    if (this.gone) return;
    const { yuklendi, oturum, durum } = this.snapshot;
    this.setWriteCheck(durum.acik);
    // With sync off there is nothing to wait for.
    if (yuklendi && !durum.acik) this.app().runTrashPurge();
    this.setPasses(yuklendi && oturum !== null && durum.acik && durum.kimlik !== null);
    for (const listener of [...this.listeners]) listener();
  }

  private setWriteCheck(on: boolean): void {
    if (on === this.writeCheckInstalled) return;
    this.writeCheckInstalled = on;
    if (!on) {
      this.app().setYazmaDenetimi(null);
      return;
    }
    const roleOfUnit = (unitId: string) => {
      const units = this.durum.birimler;
      return Object.hasOwn(units, unitId) ? units[unitId]!.rol : null;
    };
    this.app().setYazmaDenetimi((old, next) => writeCheck(old, next, this.app().ctx, roleOfUnit));
  }

  /** Passes run while the stored values are read, the user is signed in, sync is on and an identity is held. */
  private setPasses(on: boolean): void {
    if (on === this.passesOn) return;
    this.passesOn = on;
    if (on) this.scheduler.start();
    else this.scheduler.stop();
  }

  private readonly onTokens: TokenCallback = async (tokens) => {
    if (this.gone) return;
    this.set({ oturum: tokens });
    await this.app().store.yerel.yaz(tokensKey, tokens);
  };

  private async writeSyncState(next: SyncState): Promise<void> {
    this.set({ durum: next });
    await this.app().store.yerel.yaz(syncStateKey, next);
  }

  private canRun(): boolean {
    const held = this.durum;
    return this.client?.oturum != null && held.acik && held.kimlik !== null && !this.signingIn;
  }

  private fail(failure: unknown): void {
    this.set({ hata: failureText(failure), hal: 'hata' });
  }

  private async pass(still: Still): Promise<void> {
    const current = this.client;
    const before = this.durum;
    if (!current) return;
    this.set({ hal: 'esitleniyor' });
    // Heard when the pass fails after the backend took part of what it sent.
    let brokenOff: SyncState | null = null;
    try {
      const start = await newestState(this.app());
      if (!start) return;
      // What the store keeps beside the state, and how it holds the state's
      // records: the pass keeps both.
      const { store } = this.app();
      const setAside = store.setAside?.() ?? [];
      const result = await runSyncPass(current, start, before, this.app().ctx, this.newId, {
        setAside,
        asStored: store.asStored?.(),
        onBrokenOff: (sentOnly) => (brokenOff = sentOnly),
      });
      if (!still()) return;
      let kept = false;
      // The pass's state saved, and with it the sync state that describes it.
      let savedWith = false;
      let refusal: string | null = null;
      const saved = await this.app().update(
        (now) => {
          // The user changed something meanwhile, or the sync state was
          // replaced: the pass's result would undo that. It is dropped and
          // the pass is run again on what is there now.
          if (now !== start || this.durum !== before) {
            kept = true;
            return now;
          }
          this.passApplied = result.data;
          savedWith = result.data !== now;
          return result.data;
        },
        // In one write: records pulled and stored without the sync state that
        // says so would be taken for changes of this computer's after a stop
        // between the two, and sent back over what others wrote since.
        { denetimsiz: true, onFailure: (text) => (refusal = text), setAside: result.setAside, asStored: result.asStored, yerel: { [syncStateKey]: result.durum } },
      );
      if (!still()) return;
      // Dropped, or not taken by the vault: the sync state that describes the
      // pass's state is not stored, so the next pass does this one again;
      // but what it sent is on the backend, and is noted as sent.
      if ((kept || !saved) && this.durum === before && result.sentOnly !== before) await this.writeSyncState(result.sentOnly);
      if (!still()) return;
      if (kept) {
        this.scheduler.again();
      } else if (!saved) {
        this.fail(refusal ?? 'bilinmeyen hata');
        return;
      } else {
        if (savedWith) this.set({ durum: result.durum });
        else await this.writeSyncState(result.durum);
        if (!still()) return;
        if (result.notices.length > 0) {
          const told = new Set(this.snapshot.notices);
          const fresh = result.notices.filter((notice) => !told.has(notice));
          if (fresh.length > 0) this.set({ notices: [...fresh.reverse(), ...this.snapshot.notices] });
        }
        // What other devices restored meanwhile is here now: the trash of
        // this load can be purged without undoing it.
        this.app().runTrashPurge();
      }
      this.set({ hata: null, hal: 'hazir' });
    } catch (failure) {
      if (!still()) return;
      // What the backend took is noted as sent, or the next pass would send
      // it again over what other devices wrote on top of it meanwhile.
      if (brokenOff !== null && this.durum === before) {
        try {
          await this.writeSyncState(brokenOff);
        } catch {
          // Held for this session's passes all the same; the pass's own
          // failure is the one to tell.
        }
      }
      if (still()) this.fail(failure);
    }
  }

  private stopSync(): void {
    this.scheduler.disown();
    this.scheduler.stop();
  }

  private async reset(): Promise<void> {
    this.set({ hal: 'kapali', hata: null, notices: [] });
    await this.writeSyncState(emptySyncState());
  }
}
