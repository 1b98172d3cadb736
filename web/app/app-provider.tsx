// The one application state of the page. It is loaded from the store once,
// every change is shown at once and then saved; a failed save shows a banner
// and brings back what the vault holds. Navigation (tab, profile filter, open
// layer, calendar day) lives here too, in memory only.

import type { ComponentChildren } from 'preact';
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { defaultRules, type AppContext } from '../engine';
import { allOwners } from '../state/active-state';
import { failureText } from '../text/failure-text';
import {
  AppActionsContext,
  AppNavigationContext,
  AppStateContext,
  type AppActions,
  type AppNavigation,
  type AppStateValue,
  type UpdateOptions,
  type WriteCheck,
} from '../state/app-context';
import type { Layer } from '../state/layer';
import { OpenFailureScreen } from './open-failure-screen';
import { SetAsideBanner } from './set-aside-banner';
import { endStartPicture } from './start-picture';
import { visibleOwners } from '../state/profiles';
import { sampleToday } from '../state/sample-data';
import type { AppState, Store } from '../state/store';
import { todayInIstanbul } from '../state/today-in-istanbul';
import { purgeExpiredTrash } from '../state/trash';
import { activeStateOf, visibleStateOf } from '../views/shown-state-selectors';

type Loading = { status: 'loading' } | { status: 'failed'; error: unknown } | { status: 'loaded' };

export function AppProvider({ store, children }: { store: Store; children?: ComponentChildren }) {
  const [loading, setLoading] = useState<Loading>({ status: 'loading' });
  const [ham, setHam] = useState<AppState | null>(null);
  const [banner, setBanner] = useState<string | null>(null);
  // How many stored records the last load set aside; 0 once the notice is closed.
  const [setAside, setSetAside] = useState(0);
  const [sahip, setSahip] = useState(allOwners);
  const [sekme, setSekme] = useState('bugun');
  const [takvimGun, setTakvimGun] = useState<string | null>(null);
  const [katman, setKatman] = useState<Layer | null>(null);

  // The newest raw state, ahead of rendering: changes issued back to back
  // build on each other.
  const current = useRef<AppState | null>(null);
  // Counts the changes made current, so a reload can tell whether a newer
  // change arrived while it ran.
  const changes = useRef(0);
  const writeCheck = useRef<WriteCheck | null>(null);
  // The once-per-load purge of expired trash: to run at load, held back by
  // the sync provider, or done.
  const purge = useRef<'at-load' | 'held' | 'done'>('at-load');

  const adopt = (state: AppState) => {
    current.current = state;
    setHam(state);
  };
  // How many the notice last told of, closed or not.
  const told = useRef(0);
  const noteSetAside = () => {
    told.current = store.setAside?.().length ?? 0;
    setSetAside(told.current);
  };
  // After a sync pass: the notice comes back when more are set aside than it
  // last told of; when fewer, an open notice says so and a closed one stays closed.
  const noteMoreSetAside = () => {
    const count = store.setAside?.().length ?? 0;
    const more = count > told.current;
    if (count === told.current) return;
    told.current = count;
    setSetAside((shown) => (more || shown > 0 ? count : 0));
  };

  useEffect(() => {
    let stale = false;
    current.current = null;
    purge.current = 'at-load';
    setLoading({ status: 'loading' });
    store.load().then(
      (state) => {
        if (stale) return;
        adopt(state);
        noteSetAside();
        setLoading({ status: 'loaded' });
      },
      (failure: unknown) => {
        if (stale) return;
        // The failure is shown in the start picture's place.
        endStartPicture();
        setLoading({ status: 'failed', error: failure ?? 'bilinmeyen hata' });
      },
    );
    return () => {
      stale = true;
    };
  }, [store]);

  const update = useCallback(
    async (change: (state: AppState) => AppState, options: UpdateOptions = {}): Promise<boolean> => {
      const before = current.current;
      if (!before) return false;
      const next = change(before);
      if (next === before) return true;
      if (!options.denetimsiz && writeCheck.current) {
        const refusal = writeCheck.current(before, next);
        if (refusal) {
          setBanner(refusal);
          options.onFailure?.(refusal);
          return false;
        }
      }
      changes.current += 1;
      adopt(next);
      try {
        await store.save(next, options.setAside, options.asStored, options.yerel);
        if (options.setAside) noteMoreSetAside();
        return true;
      } catch (failure) {
        const text = failureText(failure);
        setBanner(text);
        options.onFailure?.(text);
        const reloadFrom = changes.current;
        try {
          const reloaded = await store.load();
          // A change made while the reload ran is newer than what it read:
          // adopting the reload would drop that change from the screens, and
          // the next save would delete it from the vault.
          if (changes.current === reloadFrom) {
            adopt(reloaded);
            noteSetAside();
          }
        } catch {
          // The optimistic state stays.
        }
        return false;
      }
    },
    [store],
  );

  const today = store.kind === 'memory' ? sampleToday : todayInIstanbul();
  const ctx = useMemo<AppContext>(() => ({ today, rules: defaultRules }), [today]);

  const todayRef = useRef(ctx.today);
  todayRef.current = ctx.today;
  const runTrashPurge = useCallback(() => {
    if (purge.current === 'done' || !current.current) return;
    purge.current = 'done';
    void update((state) => purgeExpiredTrash(state, todayRef.current), { denetimsiz: true });
  }, [update]);
  const deferTrashPurge = useCallback(() => {
    if (purge.current === 'at-load') purge.current = 'held';
  }, []);

  // After the first render with a loaded state; a provider below holds the
  // purge back from its layout effect, which runs before this one.
  useEffect(() => {
    if (loading.status === 'loaded' && purge.current === 'at-load') runTrashPurge();
  }, [loading.status, runTrashPurge]);

  const data = useMemo(() => (ham ? visibleStateOf(ham) : null), [ham]);
  const aktif = useMemo(() => (data ? activeStateOf(data, sahip, ctx) : null), [data, sahip, ctx]);

  const state = useMemo<AppStateValue | null>(() => {
    if (!ham || !data || !aktif) return null;
    return { ham, data, aktif, ctx, yeniSahip: sahip !== allOwners ? sahip : visibleOwners(data.portfolio)[0]!.id };
  }, [ham, data, aktif, sahip, ctx]);

  const takvimdeAc = useCallback((day: string | null) => {
    setTakvimGun(day);
    if (day !== null) setSekme('takvim');
  }, []);
  const close = useCallback(() => setKatman((open) => open?.geri ?? null), []);
  const navigation = useMemo<AppNavigation>(
    () => ({ sahip, setSahip, sekme, setSekme, takvimGun, takvimdeAc, katman, open: setKatman, close }),
    [sahip, sekme, takvimGun, takvimdeAc, katman, close],
  );

  const setYazmaDenetimi = useCallback((check: WriteCheck | null) => {
    writeCheck.current = check;
  }, []);
  const actions = useMemo<AppActions>(
    () => ({ store, update, setYazmaDenetimi, deferTrashPurge, runTrashPurge }),
    [store, update, setYazmaDenetimi, deferTrashPurge, runTrashPurge],
  );

  if (loading.status === 'failed') return <OpenFailureScreen error={loading.error} />;
  if (loading.status === 'loading' || !state) return <div class="loading" aria-busy="true" />;
  return (
    <AppActionsContext.Provider value={actions}>
      <AppNavigationContext.Provider value={navigation}>
        <AppStateContext.Provider value={state}>
          {children}
          {setAside > 0 && <SetAsideBanner count={setAside} onClose={() => setSetAside(0)} />}
          {banner !== null && (
            <div class="kayit-hatasi" role="alert">
              Son değişiklik kaydedilemedi: {banner}
              <button type="button" class="ghost" onClick={() => setBanner(null)}>
                Kapat
              </button>
            </div>
          )}
        </AppStateContext.Provider>
      </AppNavigationContext.Provider>
    </AppActionsContext.Provider>
  );
}
