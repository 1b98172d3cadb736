// Draws components inside the application provider over a store (the demo
// store unless one is given), once its state has loaded, for component tests
// in a happy-dom environment.

import type { ComponentChildren } from 'preact';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { AppProvider } from '../app/app-provider';
import type { AppState, Store } from '../state/store';
import {
  useAppActions,
  useAppNavigation,
  useAppState,
  type AppActions,
  type AppNavigation,
  type AppStateValue,
} from '../state/app-context';
import { createMemoryStore } from '../storage/memory-store';
import { EsitlemeSaglayici } from '../sync/sync-provider';

export interface RenderedApp {
  root: HTMLElement;
  /** The application state of the latest render. */
  state(): AppStateValue;
  /** The navigation of the latest render. */
  navigation(): AppNavigation;
  /** The actions of the latest render. */
  actions(): AppActions;
  unmount(): void;
}

/** A demo store (today is the sample day) that holds `state` instead of the sample. */
export async function storeHolding(state: AppState): Promise<Store> {
  const store = createMemoryStore();
  await store.save(state);
  return store;
}

export async function renderInApp(children: ComponentChildren, store: Store = createMemoryStore()): Promise<RenderedApp> {
  const root = document.createElement('div');
  document.body.append(root);
  let state: AppStateValue | null = null;
  let navigation: AppNavigation | null = null;
  let actions: AppActions | null = null;
  function Probe() {
    state = useAppState();
    navigation = useAppNavigation();
    actions = useAppActions();
    return null;
  }
  await act(async () => {
    render(
      <AppProvider store={store}>
        {children}
        <Probe />
      </AppProvider>,
      root,
    );
  });
  await act(async () => {});
  return {
    root,
    state: () => state!,
    navigation: () => navigation!,
    actions: () => actions!,
    unmount: () => {
      render(null, root);
      root.remove();
    },
  };
}

/**
 * Draws `children` inside the application state (over a demo store holding
 * `state`, so today is the sample day) and the sync context, once loaded.
 */
export async function renderWithState(children: ComponentChildren, state: AppState): Promise<RenderedApp> {
  return renderInApp(<EsitlemeSaglayici>{children}</EsitlemeSaglayici>, await storeHolding(state));
}
