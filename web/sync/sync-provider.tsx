// The provider of sign-in, sync and sharing. It keeps the sign-in tokens and
// the sync state in the vault's local values, builds the backend client,
// runs the sync passes and applies their results through the application
// state's `update`, holds back the trash purge of a load until a pass has
// brought in what other devices did, and installs the write check of the
// user's roles while sync is on.

import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useAppActions, useAppState, type AppActions } from '../storage/app-context';
import type { AppState } from '../state/store';
import { failureText } from '../text/failure-text';
import type { AuthTokens } from './backend/auth-tokens';
import { createBackendClient, type BackendClient, type TokenCallback } from './backend/backend-client';
import { prepareIdentity, recoverIdentity } from './crypto/account-identity';
import type { AccountIdentity } from './crypto/identity';
import { enableSharing } from './enable-sharing';
import { PassScheduler, type Still } from './pass-scheduler';
import { rightsOf } from './rights';
import { readSyncState, readTokens, syncStateKey, tokensKey, withIdentity } from './stored-sync';
import { EsitlemeContext, type SignInOutcome, type SyncContextValue, type SyncHal } from './sync-context';
import { runSyncPass } from './sync-pass';
import { emptySyncState, type SyncState } from './sync-state';
import type { NewId } from './uuid-owners';
import { writeCheck } from './write-check';

// The screens reach the context through this module as well.
export { EsitlemeContext, useEsitleme } from './sync-context';

export type ClientFactory = (stored: AuthTokens | null, onTokens: TokenCallback) => BackendClient;

export interface EsitlemeSaglayiciProps {
  children?: ComponentChildren;
  /** The backend client's maker; the real client unless given. */
  createClient?: ClientFactory;
  /** Fresh UUIDs for profiles; random ones unless given. */
  newId?: NewId;
}

const randomId: NewId = () => crypto.randomUUID();

/** The newest raw state, ahead of rendering: `update` hands it to a change that changes nothing. */
async function newestState(actions: AppActions): Promise<AppState | null> {
  const seen: { state: AppState | null } = { state: null };
  await actions.update((state) => {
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

export function EsitlemeSaglayici({ children, createClient = createBackendClient, newId = randomId }: EsitlemeSaglayiciProps) {
  const { ham, ctx } = useAppState();
  const actions = useAppActions();
  const actionsRef = useRef(actions);
  actionsRef.current = actions;
  const ctxRef = useRef(ctx);
  ctxRef.current = ctx;

  const [yuklendi, setYuklendi] = useState(false);
  const [ist, setIst] = useState<BackendClient | null>(null);
  const [oturum, setOturum] = useState<AuthTokens | null>(null);
  const [durum, setDurum] = useState<SyncState>(emptySyncState);
  const [lastHal, setHal] = useState<SyncHal>('kapali');
  const [hata, setHata] = useState<string | null>(null);
  const [degisen, setDegisen] = useState(0);

  // What the operations and the pass read: always the newest, whatever has
  // been rendered.
  const durumRef = useRef(durum);
  const signingIn = useRef(false);
  // The state a pass applied: no change of the user's, so no reason for a pass.
  const passApplied = useRef<AppState | null>(null);

  const core = useMemo(() => {
    let client: BackendClient | null = null;
    let gone = false;
    let clientReady!: (client: BackendClient) => void;
    const ready = new Promise<BackendClient>((resolve) => (clientReady = resolve));
    const store = () => actionsRef.current.store;

    const durumuYaz = async (next: SyncState): Promise<void> => {
      durumRef.current = next;
      if (!gone) setDurum(next);
      await store().yerel.yaz(syncStateKey, next);
    };

    const onTokens: TokenCallback = async (tokens) => {
      if (gone) return;
      setOturum(tokens);
      await store().yerel.yaz(tokensKey, tokens);
    };

    const canRun = () => {
      const held = durumRef.current;
      return client?.oturum != null && held.acik && held.kimlik !== null && !signingIn.current;
    };

    const fail = (failure: unknown) => {
      setHata(failureText(failure));
      setHal('hata');
    };

    async function pass(still: Still): Promise<void> {
      const current = client;
      const before = durumRef.current;
      if (!current) return;
      setHal('esitleniyor');
      try {
        const start = await newestState(actionsRef.current);
        if (!start) return;
        const result = await runSyncPass(current, start, before, ctxRef.current, newId);
        if (!still()) return;
        let kept = false;
        let refusal: string | null = null;
        const saved = await actionsRef.current.update(
          (now) => {
            // The user changed something meanwhile, or the sync state was
            // replaced: the pass's result would undo that. It is dropped and
            // the pass is run again on what is there now.
            if (now !== start || durumRef.current !== before) {
              kept = true;
              return now;
            }
            passApplied.current = result.data;
            return result.data;
          },
          { denetimsiz: true, onFailure: (text) => (refusal = text) },
        );
        if (!still()) return;
        if (kept) {
          scheduler.again();
        } else if (!saved) {
          // The vault did not take the state: the sync state that describes
          // it is not stored either, so the next pass does this one again.
          fail(refusal ?? 'bilinmeyen hata');
          return;
        } else {
          await durumuYaz(result.durum);
          if (!still()) return;
          if (result.degisen > 0) setDegisen((count) => count + result.degisen);
          // What other devices restored meanwhile is here now: the trash of
          // this load can be purged without undoing it.
          actionsRef.current.runTrashPurge();
        }
        setHata(null);
        setHal('hazir');
      } catch (failure) {
        if (still()) fail(failure);
      }
    }

    const scheduler = new PassScheduler(pass, canRun);

    const stopSync = () => {
      scheduler.disown();
      scheduler.stop();
    };

    const reset = async () => {
      setHal('kapali');
      setHata(null);
      setDegisen(0);
      await durumuYaz(emptySyncState());
    };

    const actions = {
      async kodGonder(eposta: string) {
        await (await ready).kodGonder(eposta);
      },

      async girisYap(eposta: string, girdi: string): Promise<SignInOutcome> {
        const current = await ready;
        // Until the identity is settled, the tokens may be another account's
        // than the sync state's: no pass may run, and one in flight is dropped.
        signingIn.current = true;
        scheduler.disown();
        try {
          await current.kodDogrula(eposta, girdi);
          const prepared = await prepareIdentity(current, durumRef.current);
          if (prepared.durum === 'kod_gerekli') {
            // The identity held here is not this account's, nor are the units
            // made under it: kept, they would be taken for units this account
            // lost, and their records deleted from this device.
            if (durumRef.current.kimlik !== null) await durumuYaz(emptySyncState());
            return { kodGerekli: true };
          }
          await durumuYaz(withIdentity(durumRef.current, prepared.kimlik));
          return prepared.durum === 'yeni' ? { kurtarmaKodu: prepared.kurtarmaKodu } : {};
        } finally {
          signingIn.current = false;
          scheduler.changed();
        }
      },

      async kurtarmaKoduylaAc(kod: string) {
        const kimlik = await recoverIdentity(await ready, kod);
        await durumuYaz(withIdentity(durumRef.current, kimlik));
      },

      async kimligiYaz(kimlik: AccountIdentity) {
        await durumuYaz(withIdentity(durumRef.current, kimlik));
      },

      async paylasimiBaslat() {
        const current = await ready;
        const start = await newestState(actionsRef.current);
        if (!start) return;
        const before = durumRef.current;
        const shared = await enableSharing(current, start, before, newId);
        // Only what turning on adds: a pass may have stored a newer state meanwhile.
        const held = durumRef.current;
        const added = Object.fromEntries(Object.entries(shared.durum.birimler).filter(([unitId]) => !Object.hasOwn(before.birimler, unitId)));
        await durumuYaz({ ...held, acik: true, birimler: { ...held.birimler, ...added } });
        if (shared.data !== start) {
          await actionsRef.current.update((now) => (now === start ? shared.data : now), { denetimsiz: true });
        }
        await scheduler.run();
      },

      simdiEsitle: () => scheduler.run(),

      durumuYaz,

      async cikis() {
        const current = await ready;
        stopSync();
        await current.cikis();
        await reset();
      },

      async hesabiSil() {
        const current = await ready;
        // The deletion first: when it fails, nothing here has changed.
        await current.hesabiSil();
        stopSync();
        await reset();
      },
    };

    return {
      scheduler,
      actions,
      /** Reads the stored values, then builds the client. */
      start() {
        const local = store().yerel;
        Promise.all([local.oku(tokensKey), local.oku(syncStateKey)])
          .catch(() => [null, null])
          .then(([storedTokens, storedState]) => {
            if (gone) return;
            const tokens = readTokens(storedTokens);
            const held = readSyncState(storedState);
            durumRef.current = held;
            setDurum(held);
            setOturum(tokens);
            client = createClient(tokens, onTokens);
            setIst(client);
            setYuklendi(true);
            clientReady(client);
          });
      },
      end() {
        gone = true;
        stopSync();
      },
    };
    // Built once: everything it reads goes through refs.
  }, []);

  useLayoutEffect(() => {
    // The trash of this load waits for the first pass when sync is on.
    actionsRef.current.deferTrashPurge();
    core.start();
    return () => core.end();
  }, [core]);

  // With sync off there is nothing to wait for.
  useEffect(() => {
    if (yuklendi && !durum.acik) actionsRef.current.runTrashPurge();
  }, [yuklendi, durum.acik]);

  useLayoutEffect(() => {
    if (!durum.acik) return;
    const roleOfUnit = (unitId: string) => {
      const units = durumRef.current.birimler;
      return Object.hasOwn(units, unitId) ? units[unitId]!.rol : null;
    };
    const { setYazmaDenetimi } = actionsRef.current;
    setYazmaDenetimi((old, next) => writeCheck(old, next, ctxRef.current, roleOfUnit));
    return () => setYazmaDenetimi(null);
  }, [durum.acik]);

  const active = yuklendi && oturum !== null && durum.acik && durum.kimlik !== null;
  useEffect(() => {
    if (!active) return;
    core.scheduler.start();
    return () => core.scheduler.stop();
  }, [active, core]);

  useEffect(() => {
    if (ham !== passApplied.current) core.scheduler.changed();
  }, [ham, core]);

  const roles = rolesKey(durum);
  const portfolio = ham.portfolio;
  const rights = useMemo(() => rightsOf(durumRef.current, portfolio), [roles, portfolio]);
  const hal: SyncHal = durum.acik ? lastHal : 'kapali';

  const value = useMemo<SyncContextValue>(
    () => ({ yuklendi, ist, oturum, durum, hal, hata, degisen, ...rights, ...core.actions }),
    [yuklendi, ist, oturum, durum, hal, hata, degisen, rights, core],
  );

  return <EsitlemeContext.Provider value={value}>{children}</EsitlemeContext.Provider>;
}
