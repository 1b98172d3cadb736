// For tests: people with identities, devices that hold a state and a sync
// state, and one profile shared by an owner with an editor, an accountant and
// a viewer, all on one in-memory backend.

import type { AppContext, Payment, Portfolio } from '../engine';
import { cardPeriodItemId } from '../engine';
import { trRules } from '../engine/index';
import { canonicalText } from '../storage/canonical-json';
import { recordsFromState } from '../state/state-records';
import type { AppState } from '../state/store';
import type { BackendClient } from '../sync/backend/backend-client';
import { createIdentity, type AccountIdentity } from '../sync/crypto/identity';
import { enableSharing, type ProfileIds } from '../sync/enable-sharing';
import { inviteMember } from '../sync/members';
import type { Role } from '../sync/roles';
import { runSyncPass, type PassResult } from '../sync/sync-pass';
import { emptySyncState, type SyncState } from '../sync/sync-state';
import { FakeBackend, type CallHook, type FakeUser } from './fake-backend';

export const app: AppContext = { today: '2026-03-15', rules: trRules };

let serial = 0;
export const uuid = (n: number) => `00000000-0000-4000-8000-${n.toString(16).padStart(12, '0')}`;
/** Fresh UUIDs, never the same twice in a test run. */
export const newId = () => uuid(0x10000 + ++serial);

export const P = uuid(0xa);
export const Q = uuid(0xb);

export interface Person {
  user: FakeUser;
  kimlik: AccountIdentity;
}

export interface Device {
  person: Person;
  client: BackendClient;
  state: AppState;
  durum: SyncState;
  /** Sees every call of the device first: may fail it or answer it. */
  fault?: CallHook;
  /** The ids its profiles had under other accounts, as the computer keeps them. */
  formerIds?: ProfileIds;
}

export async function person(backend: FakeBackend, name: string): Promise<Person> {
  const user = { id: uuid(0x100 + backend.tables.profiller!.length), eposta: `${name}@example.com` };
  const kimlik = await createIdentity();
  backend.tables.profiller!.push({ kullanici: user.id, eposta: user.eposta, acik_anahtar: kimlik.acik });
  return { user, kimlik };
}

export const emptyState = (): AppState => ({ portfolio: {}, labels: new Map() });

export function device(backend: FakeBackend, who: Person, state: AppState = emptyState()): Device {
  const d: Device = {
    person: who,
    client: backend.client(who.user, (call) => d.fault?.(call)),
    state,
    durum: { ...emptySyncState(), acik: true, kimlik: who.kimlik },
  };
  return d;
}

/** One pass on the device; its results replace the device's state and sync state. */
export async function pass(d: Device): Promise<PassResult> {
  const result = await runSyncPass(d.client, d.state, d.durum, app, newId);
  d.state = result.data;
  d.durum = result.durum;
  return result;
}

/** Sharing turned on for the device; yields the profiles given new ids (old id → new id). */
export async function share(d: Device): Promise<ReadonlyMap<string, string>> {
  const result = await enableSharing(d.client, d.state, d.durum, newId, d.formerIds);
  d.state = result.data;
  d.durum = result.durum;
  d.formerIds = result.formerIds;
  return result.renamed;
}

/** The invited address signs in: the backend fills in the user on its invitations. */
export function join(backend: FakeBackend, who: Person): void {
  for (const row of backend.tables.uyelikler!) if (row.eposta === who.user.eposta && row.kullanici == null) row.kullanici = who.user.id;
}

/** Every record of a state as "<entity>|<id>|<canonical data>", sorted. */
export function contents(state: AppState): string[] {
  const texts = recordsFromState(state).map((r) => `${r.entity}|${r.id}|${canonicalText(r.data)}`);
  return [...new Set(texts)].sort();
}

export const cardPayment: Payment = {
  id: 'odeme-kart',
  target_type: 'statement',
  target_id: cardPeriodItemId('kart', '2026-02'),
  paid_on: '2026-02-20',
  kind: 'other',
  amount: 40_000,
};

/** Profile P with a card and its statement, a plan, an open-ended debt paid once, and a card payment. */
export function ownersPortfolio(extra: Partial<Portfolio> = {}): Portfolio {
  return {
    owners: [{ id: P, name: 'Ev', color: null }],
    cards: [
      {
        owner_id: P,
        account: {
          source_id: 'kart',
          limit: 5_000_000,
          terms: [{ statement_day: 5, due_rule: 'offset_days', due_value: 10, valid_from: null }],
          statements: [
            { id: 'ekstre-subat', period_start: null, period_end: '2026-02-05', statement_amount: 100_000, minimum_amount: null, due_date: null, entered_by: 'user' },
          ],
        },
      },
    ],
    obligations: [
      { id: 'taksit', owner_id: P, kind: 'installment', source_id: null, amount: 50_000, first_date: '2026-01-10', count: 6, end_date: null, billed_count: null },
    ],
    personal_debts: [
      {
        owner_id: P,
        debt: { id: 'borc', unit: 'TRY', principal: 300_000, open_ended: true },
        payments: [{ id: 'borc-odeme', paid_on: '2026-03-01', amount: 10_000 }],
      },
    ],
    payments: [cardPayment],
    ...extra,
  };
}

export type World = Record<'owner' | 'editor' | 'accountant' | 'viewer', Device> & { backend: FakeBackend };

const roles: [Exclude<keyof World, 'backend' | 'owner'>, Role][] = [
  ['editor', 'duzenleyici'],
  ['accountant', 'muhasebeci'],
  ['viewer', 'goruntuleyici'],
];

/**
 * The owner shares profile P with an editor, an accountant and a viewer; all
 * four have passed once, so every device holds the profile's records.
 */
export async function sharedWorld(portfolio: Portfolio = ownersPortfolio()): Promise<World> {
  const backend = new FakeBackend();
  const owner = device(backend, await person(backend, 'sahip'), { portfolio, labels: new Map([['kart', { name: 'Kart' }]]) });
  await share(owner);
  await pass(owner);
  const world = { backend, owner } as World;
  for (const [name, role] of roles) {
    const who = await person(backend, name);
    await inviteMember(owner.client, P, who.user.eposta, role);
    join(backend, who);
    world[name] = device(backend, who);
  }
  await pass(owner);
  for (const [name] of roles) await pass(world[name]);
  return world;
}

/** A state with one list of the portfolio replaced. */
export function withPortfolio(state: AppState, change: Partial<Portfolio>): AppState {
  return { ...state, portfolio: { ...state.portfolio, ...change } };
}

/** The passes a user has started: each begins by reading the user's memberships. */
export const passesStarted = (backend: FakeBackend, who: FakeUser) =>
  backend.calls.filter((call) => call.user === who.eposta && call.method === 'GET' && call.table === 'uyelikler' && call.query.kullanici?.startsWith('eq.')).length;

export const cardLimit = (state: AppState) => state.portfolio.cards![0]!.account.limit;

/** The state with the limit of its first card changed. */
export function withCardLimit(state: AppState, limit: number): AppState {
  const [entry, ...rest] = state.portfolio.cards!;
  return withPortfolio(state, { cards: [{ ...entry!, account: { ...entry!.account, limit } }, ...rest] });
}

/** A change that adds a label named `name`. */
export const withLabel = (name: string) => (state: AppState): AppState => ({ ...state, labels: new Map([...state.labels, [name, { name }]]) });

/** The owner and an editor share P, both passed; the editor has since changed the card's limit. */
export async function ownerBehindEditor(): Promise<World> {
  const w = await sharedWorld();
  w.editor.state = withCardLimit(w.editor.state, 7_000_000);
  await pass(w.editor);
  return w;
}
