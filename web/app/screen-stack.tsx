// The screens of the main area. A screen once drawn stays mounted while
// another one is shown: hidden by the `hidden` attribute, which the style
// sheet draws as `content-visibility: hidden` (its layout is kept, and it is
// out of the tab order and of the accessibility tree), and given the state,
// navigation and sync state it was last drawn with, so a change while it is
// hidden does not draw it again. Shown again, it is given the current ones:
// only what changed meanwhile is drawn again, and the switch is mostly the
// browser's showing of what it has laid out already.
//
// Once Today's first frame is drawn, the other screens are drawn ahead, and a
// hidden screen whose inputs changed is drawn again, one screen per idle
// moment (the screens' chunks are loaded by then or waited for), and laid
// out in the next frame, unseen and taking no room, before it is kept hidden:
// a tab opened later finds its screen drawn and laid out, to be painted.
// What changes in a hidden screen later, and the style it takes on when the
// frame that laid it out is over, is laid out at the next idle moment
// (./laid-out-while-hidden.ts), not in the frame that shows it.

import type { VNode } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import {
  AppNavigationContext,
  AppStateContext,
  useAppNavigation,
  useAppState,
  type AppNavigation,
  type AppStateValue,
} from '../state/app-context';
import { runAfterNextFrame } from '../ui/next-frame';
import {
  SyncActionsContext,
  SyncRightsContext,
  SyncStateContext,
  useSyncActions,
  useSyncRights,
  useSyncState,
  type SyncActions,
  type SyncSnapshot,
} from '../sync/sync-context';
import type { Rights } from '../sync/rights';
import { useLaidOutWhileHidden } from './laid-out-while-hidden';
import { LazyView } from './lazy-part';
import { whenIdle } from '../ui/when-idle';
import { SCREEN_PARTS } from './screen-parts';
import { TABS } from './tabs';

/** What a screen is drawn from. */
interface ScreenInputs {
  state: AppStateValue;
  navigation: AppNavigation;
  sync: SyncSnapshot;
  rights: Rights;
  syncActions: SyncActions;
}

/** The screen a tab shows: any value that names no other screen shows Transactions. */
export function screenOf(sekme: string): string {
  return sekme === 'bugun' || Object.hasOwn(SCREEN_PARTS, sekme) ? sekme : 'hareketler';
}

const SCREEN_IDS = TABS.map((tab) => screenOf(tab.id));

/**
 * The inputs a screen is given now: the current ones, except a navigation
 * that differs from the last one given only in the open tab or the open
 * layer, which every switch and every dialog change and no screen draws (the
 * layers are drawn beside the screens; a screen only opens and closes them).
 */
function following(last: ScreenInputs | undefined, current: ScreenInputs): ScreenInputs {
  if (!last) return current;
  const navigation = sameButTabAndLayer(last.navigation, current.navigation) ? last.navigation : current.navigation;
  const same =
    last.state === current.state &&
    last.navigation === navigation &&
    last.sync === current.sync &&
    last.rights === current.rights &&
    last.syncActions === current.syncActions;
  if (same) return last;
  return { ...current, navigation };
}

function sameButTabAndLayer(a: AppNavigation, b: AppNavigation): boolean {
  for (const key of Object.keys(b) as (keyof AppNavigation)[]) {
    if (key !== 'sekme' && key !== 'katman' && a[key] !== b[key]) return false;
  }
  return true;
}

/**
 * `hidden`, and `layingOut` while a screen just drawn ahead is laid out,
 * unseen, before it is kept hidden.
 */
function KeptScreen({ hidden, layingOut, inputs, content }: { hidden: boolean; layingOut: boolean; inputs: ScreenInputs; content: VNode }) {
  const element = useRef<HTMLDivElement>(null);
  useLaidOutWhileHidden(element, hidden && !layingOut);
  // `content` is the same element on every drawing: what is below draws
  // again only when the inputs given here change.
  return (
    <div ref={element} class={layingOut ? 'ekran onceden' : 'ekran'} hidden={hidden}>
      <AppStateContext.Provider value={inputs.state}>
        <AppNavigationContext.Provider value={inputs.navigation}>
          <SyncActionsContext.Provider value={inputs.syncActions}>
            <SyncRightsContext.Provider value={inputs.rights}>
              <SyncStateContext.Provider value={inputs.sync}>{content}</SyncStateContext.Provider>
            </SyncRightsContext.Provider>
          </SyncActionsContext.Provider>
        </AppNavigationContext.Provider>
      </AppStateContext.Provider>
    </div>
  );
}

const NO_PROPS = {};

function screenContent(id: string, today: () => VNode): VNode {
  if (id === 'bugun') return today();
  return <LazyView part={SCREEN_PARTS[id]!} props={NO_PROPS} place="screen" />;
}

/**
 * The screen of `sekme` shown, the others drawn before kept hidden. `today`
 * makes Today's element, made once: Today reads the state itself.
 */
export function ScreenStack({ sekme, today }: { sekme: string; today: () => VNode }) {
  const current: ScreenInputs = {
    state: useAppState(),
    navigation: useAppNavigation(),
    sync: useSyncState(),
    rights: useSyncRights(),
    syncActions: useSyncActions(),
  };
  const shown = screenOf(sekme);
  // The inputs each drawn screen was last given, and its element, by screen.
  const given = useRef(new Map<string, ScreenInputs>());
  const elements = useRef(new Map<string, VNode>());
  // The hidden screen this drawing draws ahead, asked for at an idle moment.
  const ahead = useRef<string | null>(null);
  // Screens whose chunk failed to load are not drawn ahead: their tab shows the failure.
  const failed = useRef(new Set<string>());
  const [, redraw] = useState(0);
  // Nothing is drawn ahead before the first frame is.
  const [aheadFrom, setAheadFrom] = useState(false);
  useEffect(() => runAfterNextFrame(() => setAheadFrom(true)), []);

  // Screens drawn ahead whose layout is still to be done, unseen: a hidden
  // screen keeps its layout, but one never shown has none yet, and its first
  // showing would lay it out whole.
  const layingOut = useRef(new Set<string>());
  if (ahead.current !== null) layingOut.current.add(ahead.current);

  const drawn: { id: string; inputs: ScreenInputs; content: VNode }[] = [];
  for (const id of SCREEN_IDS) {
    const last = given.current.get(id);
    const inputs = id === shown || id === ahead.current ? following(last, current) : last;
    if (!inputs) continue;
    given.current.set(id, inputs);
    let content = elements.current.get(id);
    if (!content) elements.current.set(id, (content = screenContent(id, today)));
    drawn.push({ id, inputs, content });
  }
  ahead.current = null;

  // Once the frame that lays them out is drawn, they are kept hidden.
  useEffect(() => {
    if (layingOut.current.size === 0) return;
    return runAfterNextFrame(() => {
      layingOut.current.clear();
      redraw((n) => n + 1);
    });
  });

  // The next screen to draw ahead, in tab order: one not drawn yet, else one
  // drawn from an older state than the current one.
  const behind =
    SCREEN_IDS.find((id) => id !== shown && !failed.current.has(id) && given.current.get(id)?.state !== current.state) ??
    null;
  useEffect(() => {
    if (!aheadFrom || behind === null) return;
    let stopped = false;
    const draw = () =>
      whenIdle(() => {
        if (stopped) return;
        ahead.current = behind;
        redraw((n) => n + 1);
      });
    const part = SCREEN_PARTS[behind];
    if (!part || part.loaded()) draw();
    else
      part.load().then(
        () => !stopped && draw(),
        () => {
          if (stopped) return;
          failed.current.add(behind);
          redraw((n) => n + 1);
        },
      );
    return () => {
      stopped = true;
    };
  }, [aheadFrom, behind, current.state]);

  return (
    <>
      {drawn.map(({ id, inputs, content }) => (
        <KeptScreen key={id} hidden={id !== shown} layingOut={id !== shown && layingOut.current.has(id)} inputs={inputs} content={content} />
      ))}
    </>
  );
}
