// For the drawer's tests: a small portfolio on the demo store's day, a store
// that records what it is asked to save, and the drawer opened over it with
// the given rights.

import { act } from 'preact/test-utils';
import { type IsoDate, type Loan } from '../engine';
import { sampleToday } from '../state/sample-data';
import type { AppState, Store } from '../state/store';
import type { Layer } from '../state/layer';
import { permissionsOf, type Permissions } from '../sync/permissions';
import { SyncProvided } from './sync-provided';
import { syncOff } from './sync-off';
import { renderInApp, type RenderedApp } from './render-in-app';
import { card, obligation, stateOf } from './view-fixtures';
import { DetailLayer } from '../screens/detail/detail-layer';
import { gradientChoices } from '../state/label-gradients';

export const TODAY: IsoDate = sampleToday;

/** The rights of each role in a shared profile. */
export const RIGHTS: Readonly<Record<'editor' | 'accountant' | 'viewer', Permissions>> = {
  editor: permissionsOf('duzenleyici'),
  accountant: permissionsOf('muhasebeci'),
  viewer: permissionsOf('goruntuleyici'),
};

export const MARKUP_NAME = '<img src=x onerror=alert(1)>';

const loan: Loan = {
  id: 'L',
  principal: 1_200_000,
  installment_amount: 110_000,
  count: 12,
  first_date: '2026-06-10',
  drawn_on: '2026-05-10',
  rates: [{ rate_monthly_bp: 250, valid_from: '2026-05-10', installment_amount: null }],
  balance_snapshots: [],
  early_close_fee_bp: null,
};

/**
 * K: a main card with a statement of 5 November and its supplementary card S;
 * Z: a card with neither limit, rate nor statement, paying the installment
 * plan O; L: a loan.
 */
export function drawerState(): AppState {
  return stateOf(
    {
      cards: [
        card('K', 5, { '2026-11-05': 250_000 }),
        card('S', 5, {}, { parent_card_id: 'K' }),
        card('Z', 20, {}, { limit: null }),
      ],
      loans: [loan],
      obligations: [obligation('O', { kind: 'installment', source_id: 'Z', amount: 30_000, first_date: '2026-10-20', count: 6 })],
    },
    {
      K: { name: 'Ana Kart', bank: 'Garanti BBVA', bank_id: 'garanti', color: '#00843d', last4: '1234', gradient: gradientChoices[0]!.css },
      S: { name: 'Ek Kart' },
      Z: { name: MARKUP_NAME },
      O: { name: 'Telefon taksidi' },
      L: { name: 'Konut kredisi' },
    },
  );
}

export interface RecordingStore extends Store {
  saved: AppState[];
  /** While set, each save waits for the promise it returns. */
  hold: (() => Promise<void>) | null;
}

export function recordingStore(state: AppState): RecordingStore {
  let current = state;
  const store: RecordingStore = {
    kind: 'memory',
    saved: [],
    hold: null,
    load: async () => current,
    save: async (next) => {
      if (store.hold) await store.hold();
      store.saved.push(next);
      current = next;
    },
    yerel: { oku: async () => null, yaz: async () => {} },
  };
  return store;
}

export interface OpenDrawer extends RenderedApp {
  store: RecordingStore;
  q<E extends Element = HTMLElement>(selector: string): E | null;
  texts(selector: string): string[];
  press(selector: string, text?: string): Promise<void>;
  /** Types into the input whose label holds `label`. */
  fill(label: string, value: string): Promise<void>;
  submit(): Promise<void>;
  /** The newest state handed to the store. */
  last(): AppState;
}

/**
 * Waits for the drawer's lower part, drawn in the task after its first frame:
 * its last line, or none where the item was not found.
 */
export async function drawnToTheEnd(root: ParentNode): Promise<void> {
  const pending = () => root.querySelector('.modal.drawer .ay-sub') !== null && root.querySelector('.modal.drawer .ay-updated') === null;
  while (pending()) await act(() => new Promise<void>((resolve) => setTimeout(resolve, 1)));
}

export async function openDrawer(
  layer: Layer | string,
  options: { rights?: Permissions; state?: AppState; store?: RecordingStore; firstFrame?: boolean } = {},
): Promise<OpenDrawer> {
  const store = options.store ?? recordingStore(options.state ?? drawerState());
  const rights = options.rights ?? RIGHTS.editor;
  const sync = { ...syncOff, yetkiOf: () => rights };
  const view = await renderInApp(
    <SyncProvided value={sync}>
      <DetailLayer />
    </SyncProvided>,
    store,
  );
  await act(async () => view.navigation().open(typeof layer === 'string' ? { type: 'detail', ref: layer } : layer));
  if (!options.firstFrame) await drawnToTheEnd(view.root);
  const all = (selector: string) => [...view.root.querySelectorAll<HTMLElement>(selector)];
  const find = (selector: string, text?: string) => {
    const found = all(selector).find((el) => text === undefined || el.textContent === text);
    if (!found) throw new Error(`no ${selector}${text === undefined ? '' : ` "${text}"`}`);
    return found;
  };
  return {
    ...view,
    store,
    q: (selector) => view.root.querySelector(selector),
    texts: (selector) => all(selector).map((el) => el.textContent ?? ''),
    press: async (selector, text) => {
      const target = find(selector, text);
      await act(async () => target.click());
    },
    fill: async (label, value) => {
      const field = all('.ay-field').find((el) => el.textContent?.includes(label))?.querySelector('input');
      if (!field) throw new Error(`no field "${label}"`);
      await act(async () => {
        field.value = value;
        field.dispatchEvent(new Event('input', { bubbles: true }));
      });
    },
    submit: async () => {
      const form = find('form.ay-form') as HTMLFormElement;
      await act(async () => form.requestSubmit());
    },
    last: () => {
      const state = store.saved.at(-1);
      if (!state) throw new Error('nothing was saved');
      return state;
    },
  };
}
