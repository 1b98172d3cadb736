// The window: the sidebar, the main area with the top bar and the screens (the
// current one shown, those drawn before kept hidden: screen-stack.tsx), then
// the layers. The modal kit makes exactly `.window > aside` and
// `.window > main` inert while a modal is open, so those two stay direct
// children here.

import { useCallback, useEffect, useMemo, useRef } from 'preact/hooks';
import { useQuickShortcuts } from '../forms/quick/quick-shortcuts';
import { useAppNavigation, useAppState, type AppStateValue } from '../state/app-context';
import { runAfterNextFrame } from '../ui/next-frame';
import { useSyncRights } from '../sync/sync-provider';
import { disclaimerText } from '../views/day-rows';
import { overviewModel } from '../views/overview';
import { todayFigures } from '../screens/today/today-figures';
import { TodayScreen } from '../screens/today/today-screen';
import { addingAllowed } from './adding-allowed';
import { useKeptStartPicture } from './kept-start-picture';
import { LAYER_HOSTS, LAYER_PARTS } from './layers';
import { preloadWhenIdle } from './preload-parts';
import { SCREEN_PARTS } from './screen-parts';
import { ScreenStack } from './screen-stack';
import { Sidebar } from './sidebar';
import { useSidebarCollapse } from './sidebar-collapse';
import { TopBar } from './top-bar';

/** Every part the first script leaves out, in the order they are loaded ahead of use. */
export const LAZY_PARTS = [...Object.values(SCREEN_PARTS), ...LAYER_PARTS];

/** Today with its model, worked out of the state Today is given. */
function TodayTab({ onDrawn }: { onDrawn: (state: AppStateValue) => void }) {
  const state = useAppState();
  const today = useMemo(() => todayFigures(state).model(), [state.aktif, state.ctx]);
  return <TodayScreen m={today} onDrawn={onDrawn} />;
}

/** The due finder's panel on the Cards screen, scrolled to and focused once that screen is drawn. */
function focusDueFinder(): void {
  const panel = document.getElementById('hesaplayici');
  if (!panel) return;
  panel.scrollIntoView({ behavior: 'smooth', block: 'start' });
  panel.querySelector('input')?.focus({ preventScroll: true });
}

export function AppShell() {
  const { data, aktif, ctx } = useAppState();
  const { sekme, setSekme } = useAppNavigation();
  const { yazilabilir } = useSyncRights();
  const [collapsed, toggleCollapsed] = useSidebarCollapse();
  useQuickShortcuts();
  const shell = useRef<HTMLDivElement>(null);
  const main = useRef<HTMLElement>(null);
  const keepScroll = useRef(false);
  const todayDrawn = useKeptStartPicture(shell);
  const today = useCallback(() => <TodayTab onDrawn={todayDrawn} />, [todayDrawn]);

  const canAdd = addingAllowed(data.portfolio, yazilabilir);

  // A new screen starts at the top. The main area is scrolled while it still
  // shows the last screen, whose layout is done: scrolled after the new
  // screen is in, it would lay that screen out at once, before its frame.
  const shownTab = useRef(sekme);
  if (shownTab.current !== sekme) {
    shownTab.current = sekme;
    if (keepScroll.current) keepScroll.current = false;
    else {
      main.current?.scrollTo?.(0, 0);
      window.scrollTo?.(0, 0);
    }
  }

  const toDueFinder = useCallback(() => {
    if (sekme !== 'kartlar') keepScroll.current = true;
    setSekme('kartlar');
    // A chunk that fails shows its failure on the screen itself.
    SCREEN_PARTS.kartlar!.load().then(
      () => requestAnimationFrame(focusDueFinder),
      () => {},
    );
  }, [sekme, setSekme]);

  // Once Today's first frame is drawn: the overview that Today's lower rows,
  // Payments and Cards read, in a task of its own, so that a tab opened before
  // those rows are drawn finds it made; then, at idle moments, the other
  // parts' chunks.
  useEffect(() => {
    const stopOverview = runAfterNextFrame(() => overviewModel(aktif, ctx));
    const stopParts = preloadWhenIdle(LAZY_PARTS);
    return () => {
      stopOverview();
      stopParts();
    };
  }, []);

  return (
    <div class={collapsed ? 'window kenar-dar' : 'window'} ref={shell}>
      <Sidebar collapsed={collapsed} onToggle={toggleCollapsed} addingAllowed={canAdd} onDueFinder={toDueFinder} />
      <main ref={main}>
        <TopBar addingAllowed={canAdd} onDueFinder={toDueFinder} />
        <ScreenStack sekme={sekme} today={today} />
        <p class="tahmin-notu">{disclaimerText}</p>
      </main>
      {LAYER_HOSTS.map((Host, k) => (
        <Host key={k} />
      ))}
    </div>
  );
}
