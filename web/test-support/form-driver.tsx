// For component tests of the add and edit forms (happy-dom): draws a layer
// inside the application and sync providers over a demo store, and drives its
// fields the way the browser's events would.

import type { ComponentChildren } from 'preact';
import { act } from 'preact/test-utils';
import type { AppState, Store } from '../state/store';
import type { Layer } from '../state/layer';
import { createMemoryStore } from '../storage/memory-store';
import { SyncProvided } from './sync-provided';
import { renderInApp, type RenderedApp } from './render-in-app';
import { syncOff } from './sync-off';

export interface FormDriver extends RenderedApp {
  /** Every state the store was asked to save, in order. */
  saves: AppState[];
  el<E extends Element = HTMLElement>(selector: string): E;
  /** Types the text into the field "ek-<key>" (or any element the selector names). */
  type(key: string, text: string): Promise<void>;
  /** Chooses a select's option or a segmented control's option by its value. */
  choose(key: string, value: string): Promise<void>;
  click(selector: string): Promise<void>;
  /** Submits the form and lets the saves and the focus frame run. */
  submit(): Promise<void>;
  /** The messages shown, by field id, in page order. */
  shownErrors(): [string, string][];
  focusedId(): string | undefined;
  /** Lets pending saves, layer changes and focus frames run. */
  settle(): Promise<void>;
}

export async function openForm(
  layer: Layer,
  children: ComponentChildren,
  state?: AppState,
): Promise<FormDriver> {
  const store: Store = createMemoryStore();
  if (state) await store.save(state);
  const saves: AppState[] = [];
  const save = store.save;
  store.save = async (next) => {
    saves.push(next);
    await save(next);
  };
  const rendered = await renderInApp(<SyncProvided value={syncOff}>{children}</SyncProvided>, store);
  await act(async () => rendered.navigation().open(layer));
  const { root } = rendered;
  const el = <E extends Element = HTMLElement>(selector: string): E => {
    const found = document.querySelector<E>(selector);
    if (!found) throw new Error(`not drawn: ${selector}`);
    return found;
  };
  const field = (key: string) => el<HTMLInputElement>(key.startsWith('#') || key.startsWith('.') ? key : `#ek-${key}`);
  const settle = async () => {
    for (let i = 0; i < 3; i++) {
      await act(async () => {
        await new Promise((resolve) => requestAnimationFrame(resolve));
      });
    }
  };
  return {
    ...rendered,
    saves,
    el,
    async type(key, text) {
      const input = field(key);
      await act(async () => {
        input.value = text;
        input.dispatchEvent(new Event('input', { bubbles: true }));
      });
    },
    async choose(key, value) {
      const target = field(key);
      if (target instanceof HTMLSelectElement) {
        await act(async () => {
          target.value = value;
          target.dispatchEvent(new Event('input', { bubbles: true }));
        });
        return;
      }
      const radio = el<HTMLInputElement>(`input[type=radio][name="ek-seg-${key}"][value="${value}"]`);
      await act(async () => radio.click());
    },
    async click(selector) {
      await act(async () => el(selector).click());
    },
    async submit() {
      await act(async () => {
        el('form.ek-form').dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
      });
      await settle();
    },
    settle,
    shownErrors: () =>
      [...root.ownerDocument.querySelectorAll('.ek-note.ek-err')].map((p) => [p.id.replace(/-not$/, ''), p.textContent ?? '']),
    focusedId: () => (document.activeElement as HTMLElement | null)?.id,
  };
}
