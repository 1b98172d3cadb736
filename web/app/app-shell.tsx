// The window: the sidebar, the main area with the top bar and the current
// screen, then the layers. The modal kit makes exactly `.window > aside` and
// `.window > main` inert while a modal is open, so those two stay direct
// children here.

import { useCallback, useMemo, useRef } from 'preact/hooks';
import { useQuickShortcuts } from '../forms/quick/quick-shortcuts';
import { useAppNavigation, useAppState } from '../storage/app-context';
import { useEsitleme } from '../sync/sync-provider';
import { disclaimerText } from '../views/day-rows';
import { AnalysisScreen } from '../screens/analysis/analysis-screen';
import { CalendarScreen } from '../screens/calendar/calendar-screen';
import { CardsScreen } from '../screens/cards/cards-screen';
import { PaymentsScreen } from '../screens/payments/payments-screen';
import { todayModel, type TodayModel } from '../screens/today/today-model';
import { TodayScreen } from '../screens/today/today-screen';
import { TransactionsScreen } from '../screens/transactions/transactions-screen';
import { addingAllowed } from './adding-allowed';
import { LAYER_HOSTS } from './layers';
import { Sidebar } from './sidebar';
import { useSidebarCollapse } from './sidebar-collapse';
import { TopBar } from './top-bar';

function CurrentScreen({ sekme, today }: { sekme: string; today: TodayModel }) {
  switch (sekme) {
    case 'bugun':
      return <TodayScreen m={today} />;
    case 'borclar':
      return <PaymentsScreen />;
    case 'kartlar':
      return <CardsScreen />;
    case 'takvim':
      return <CalendarScreen />;
    case 'analiz':
      return <AnalysisScreen />;
    default:
      return <TransactionsScreen />;
  }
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
  const { yazilabilir } = useEsitleme();
  const [collapsed, toggleCollapsed] = useSidebarCollapse();
  useQuickShortcuts();
  const main = useRef<HTMLElement>(null);
  const keepScroll = useRef(false);

  const today = useMemo(() => todayModel(aktif, ctx), [aktif, ctx]);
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
    requestAnimationFrame(focusDueFinder);
  }, [sekme, setSekme]);

  return (
    <div class={collapsed ? 'window kenar-dar' : 'window'}>
      <Sidebar collapsed={collapsed} onToggle={toggleCollapsed} addingAllowed={canAdd} onDueFinder={toDueFinder} />
      <main ref={main}>
        <TopBar addingAllowed={canAdd} onDueFinder={toDueFinder} />
        <CurrentScreen sekme={sekme} today={today} />
        <p class="tahmin-notu">{disclaimerText}</p>
      </main>
      {LAYER_HOSTS.map((Host, k) => (
        <Host key={k} />
      ))}
    </div>
  );
}
