// For tests of the sharing screens: components drawn inside the application
// state (over a store holding the given profiles) and a sync context the test
// sets and changes at will.

import type { ComponentChildren } from 'preact';
import { act } from 'preact/test-utils';
import { useState } from 'preact/hooks';
import type { Owner } from '../engine';
import type { AppState } from '../state/store';
import { createMemoryStore } from '../storage/memory-store';
import type { BackendClient } from '../sync/backend/backend-client';
import type { SyncContextValue } from '../sync/sync-context';
import { SyncProvided } from './sync-provided';
import type { SyncState } from '../sync/sync-state';
import { recoveryFixture } from './recovery-fixture';
import { renderInApp, type RenderedApp } from './render-in-app';
import { restOnlyClient } from './rest-only-client';
import { syncOff } from './sync-off';

export const ayse = { id: '11111111-1111-4111-8111-111111111111', eposta: 'ayse@example.com' };

export const noCalls: BackendClient = restOnlyClient(ayse, async () => {
  throw new Error('no call expected');
});

export const signedIn = {
  access_token: 'a',
  refresh_token: 'r',
  expires_at: 4e9,
  kullanici: ayse,
} satisfies NonNullable<SyncContextValue['oturum']>;

export function syncStateWith(changes: Partial<SyncState>): SyncState {
  return { ...syncOff.durum, ...changes };
}

export const withIdentity = (acik: boolean): SyncState => syncStateWith({ acik, kimlik: recoveryFixture.kimlik });

export interface SheetWorld {
  app: RenderedApp;
  root: HTMLElement;
  /** The sync context as drawn now. */
  sync(): SyncContextValue;
  /** Replaces fields of the sync context and draws again. */
  setSync(changes: Partial<SyncContextValue>): Promise<void>;
  text(selector: string): string | null;
  button(label: string): HTMLButtonElement | undefined;
  click(label: string): Promise<void>;
  type(input: HTMLInputElement | HTMLSelectElement, value: string): Promise<void>;
  submit(input: HTMLElement): Promise<void>;
  /** Lets pending promises and the renders they cause run. */
  settle(): Promise<void>;
  close(): void;
}

/** A state with these profiles and nothing else. */
export const stateWithOwners = (owners: Owner[]): AppState => ({ portfolio: { owners }, labels: new Map() });

export async function drawWithSync(
  children: ComponentChildren,
  sync: Partial<SyncContextValue>,
  state: AppState = stateWithOwners([{ id: 'kisisel', name: 'Kişisel', color: '#19b5a8' }]),
): Promise<SheetWorld> {
  const store = createMemoryStore();
  await store.save(state);
  let current: SyncContextValue = { ...syncOff, ist: noCalls, ...sync };
  let set: (value: SyncContextValue) => void = () => {};
  function Sync({ children: inner }: { children: ComponentChildren }) {
    const [value, setValue] = useState(current);
    set = setValue;
    current = value;
    return <SyncProvided value={value}>{inner}</SyncProvided>;
  }
  const app = await renderInApp(<Sync>{children}</Sync>, store);
  const root = app.root;
  const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
  return {
    app,
    root,
    sync: () => current,
    async setSync(changes) {
      await act(() => set({ ...current, ...changes }));
    },
    text: (selector) => root.querySelector(selector)?.textContent ?? null,
    button: (label) => [...root.querySelectorAll('button')].find((b) => b.textContent === label),
    async click(label) {
      const target = [...root.querySelectorAll('button')].find((b) => b.textContent === label);
      if (!target) throw new Error(`no button "${label}"`);
      await act(() => target.click());
      await settle();
    },
    async type(input, value) {
      await act(() => {
        input.value = value;
        input.dispatchEvent(new Event(input instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
      });
    },
    async submit(input) {
      await act(() => {
        input.closest('form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
      });
      await settle();
    },
    settle,
    close: () => app.unmount(),
  };
}
