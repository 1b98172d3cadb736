import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Label } from '../state/item-label';
import type { AppState } from '../state/store';
import type { WriteCheck } from '../state/app-context';
import { VaultError } from '../storage/vault-error';
import { FakeBackend, type FakeUser, type Row } from '../test-support/fake-backend';
import { deletionFailedText, fakeSession, tokensFor, type FakeSession } from '../test-support/fake-session';
import { deferred } from '../test-support/test-deferred';
import { testCard } from '../test-support/test-fixtures';
import {
  P,
  Q,
  app as ctx,
  cardLimit,
  device,
  ownerBehindEditor,
  ownersPortfolio,
  pass,
  passesStarted,
  person,
  share,
  sharedWorld,
  uuid,
  withCardLimit,
  withLabel,
  withPortfolio,
  type Device,
} from '../test-support/sync-world';
import { realTurn } from '../test-support/real-turn';
import type { AuthTokens } from './backend/auth-tokens';
import { createIdentity } from './crypto/identity';
import { profileIdsKey, syncStateKey, tokensKey } from './stored-sync';
import { SyncController, type SyncApp } from './sync-controller';
import { emptySyncState, type SyncState } from './sync-state';

const dbText = new VaultError('db').message;

/**
 * The application state as the controller sees it, over one state and its
 * local values in memory: `update` runs the installed write check unless told
 * not to, and a refused save leaves the state as the vault holds it. Every
 * state it takes is shown to `onState`, as the page shows it to the
 * controller; the trash purge is only noted, with the state it found.
 */
function fakeApp(initial: AppState, local: Record<string, unknown> = {}) {
  const values = new Map(Object.entries(local));
  const control = { failSaves: false, failLocal: false };
  const seen = {
    ham: initial,
    saves: 0,
    syncStates: 0,
    deferred: false,
    /** The state at each call of the purge. */
    purges: [] as AppState[],
    check: null as WriteCheck | null,
  };
  const hooks = { onState: (_ham: AppState) => {} };
  const writeLocal = (key: string, value: unknown) => {
    values.set(key, structuredClone(value));
    if (key === syncStateKey) seen.syncStates += 1;
  };
  const app: SyncApp = {
    ctx,
    store: {
      yerel: {
        oku: async (key) => (values.has(key) ? structuredClone(values.get(key)) : null),
        yaz: async (key, value) => {
          if (control.failLocal) throw new VaultError('io');
          writeLocal(key, value);
        },
      },
    },
    async update(change, options = {}) {
      const before = seen.ham;
      const next = change(before);
      if (next === before) return true;
      const refusal = options.denetimsiz ? null : seen.check?.(before, next);
      const failure = refusal || (control.failSaves ? dbText : null);
      if (failure) {
        options.onFailure?.(failure);
        return false;
      }
      seen.ham = next;
      seen.saves += 1;
      for (const [key, value] of Object.entries(options.yerel ?? {})) writeLocal(key, value);
      hooks.onState(next);
      return true;
    },
    setYazmaDenetimi: (check) => (seen.check = check),
    deferTrashPurge: () => (seen.deferred = true),
    runTrashPurge: () => seen.purges.push(seen.ham),
  };
  return { app, seen, control, hooks, stored: (key: string) => values.get(key) };
}

type Fake = ReturnType<typeof fakeApp>;

interface Started {
  fake: Fake;
  session: FakeSession;
  controller: SyncController;
}

let running: SyncController | null;

/** Lets the event loop run until `done` holds (a pass waits on real Web Crypto work; the test's time limit ends a hang). */
async function until(done: () => boolean): Promise<void> {
  while (!done()) await realTurn();
}

async function startOn(state: AppState, local: Record<string, unknown>, backend: FakeBackend, people: FakeUser[]): Promise<Started> {
  const fake = fakeApp(state, local);
  const session = fakeSession(backend, people);
  const controller = new SyncController({ app: () => fake.app, createClient: session.createClient, focusTarget: null });
  fake.hooks.onState = (ham) => controller.noteState(ham);
  running = controller;
  controller.start();
  await until(() => controller.getState().yuklendi);
  return { fake, session, controller };
}

/** A device of the world: its state in the vault, its tokens and sync state as local values. */
const startDevice = (backend: FakeBackend, d: Device, people: FakeUser[] = [d.person.user]) =>
  startOn(d.state, { [tokensKey]: tokensFor(d.person.user), [syncStateKey]: d.durum }, backend, people);


/** A pass started now and held where it reads the backend's rows; `finish` lets it go on and waits for it. */
function passHeldAtPull({ session, controller }: Started) {
  const pull = deferred();
  session.beforeAnswer = (path) => (path.startsWith('kayitlar?select') ? pull.promise : undefined);
  const passing = controller.actions.simdiEsitle();
  return {
    finish: async () => {
      session.beforeAnswer = null;
      pull.resolve();
      await passing;
    },
  };
}


beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(new Date('2026-03-15T09:00:00Z'));
  running = null;
});

afterEach(() => {
  running?.end();
  vi.useRealTimers();
});

describe('SyncController: start, rights and the write check', () => {
  it('with nothing stored: signed out, sync off, full rights, and the held-back trash purge let run once loaded', async () => {
    const { fake, controller } = await startOn({ portfolio: ownersPortfolio(), labels: new Map() }, {}, new FakeBackend(), []);
    expect(controller.getState()).toMatchObject({ yuklendi: true, oturum: null, hal: 'kapali', hata: null, durum: emptySyncState(), notices: [] });
    expect(controller.getState().ist).not.toBeNull();
    const rights = controller.rights(fake.seen.ham.portfolio);
    expect([rights.yetkiOf('kart'), rights.rolOf(P), rights.yazilabilir(P)]).toEqual([{ duzenle: true, ode: true, rol: null }, null, true]);
    expect([fake.seen.deferred, fake.seen.purges.length, fake.seen.check]).toEqual([true, 1, null]);
  });

  it('gives a viewer no rights in the shared profile and installs a write check that refuses its changes until signing out', async () => {
    const w = await sharedWorld();
    const { fake, controller } = await startDevice(w.backend, w.viewer);
    const rights = controller.rights(fake.seen.ham.portfolio);
    expect([controller.getState().hal, rights.rolOf(P), rights.yazilabilir(P), rights.yetkiOf('kart')]).toEqual([
      'kapali',
      'goruntuleyici',
      false,
      { duzenle: false, ode: false, rol: 'goruntuleyici' },
    ]);
    let refusal: string | null = null;
    expect(await fake.app.update((s) => withCardLimit(s, 1), { onFailure: (text) => (refusal = text) })).toBe(false);
    expect(refusal).toBe('Ev profilinde rolün Görüntüleyici: değişiklik yapamazsın.');

    await controller.actions.cikis();
    expect(fake.seen.check).toBeNull();
    expect(await fake.app.update((s) => withCardLimit(s, 1))).toBe(true);
    expect(controller.rights(fake.seen.ham.portfolio).yazilabilir(P)).toBe(true);
  });

  it('tells nothing and removes the write check once ended', async () => {
    const w = await sharedWorld();
    const { fake, controller } = await startDevice(w.backend, w.viewer);
    const told = vi.fn();
    controller.subscribe(told);
    controller.end();
    await controller.actions.durumuYaz({ ...w.viewer.durum, acik: false });
    expect([told.mock.calls.length, fake.seen.check]).toEqual([0, null]);
  });
});

describe('SyncController: passes', () => {
  it('starts one pass 4 s after the last of ten quick changes', async () => {
    const w = await sharedWorld();
    const owner = w.owner.person.user;
    const { fake, controller } = await startDevice(w.backend, w.owner);
    const before = passesStarted(w.backend, owner);
    for (let k = 0; k < 10; k++) {
      await fake.app.update(withLabel(`not-${k}`));
      await vi.advanceTimersByTimeAsync(1_000);
    }
    await vi.advanceTimersByTimeAsync(2_999);
    expect(passesStarted(w.backend, owner)).toBe(before);
    await vi.advanceTimersByTimeAsync(1);
    expect(passesStarted(w.backend, owner)).toBe(before + 1);
    await until(() => controller.getState().hal === 'hazir');
    expect(passesStarted(w.backend, owner)).toBe(before + 1);
  });

  it('saves nothing when a pass receives nothing, and stores its sync state', async () => {
    const w = await sharedWorld();
    const { fake, controller } = await startDevice(w.backend, w.owner);
    const state = fake.seen.ham;
    await controller.actions.simdiEsitle();
    expect([controller.getState().hal, fake.seen.saves, fake.seen.syncStates, fake.seen.ham === state]).toEqual(['hazir', 0, 1, true]);
  });

  it('keeps a change made during a pass, stores nothing of that pass, and runs again 500 ms later', async () => {
    const w = await ownerBehindEditor();
    const owner = w.owner.person.user;
    const started = await startDevice(w.backend, w.owner);
    const { fake, controller } = started;
    const held = passHeldAtPull(started);
    expect(controller.getState().hal).toBe('esitleniyor');
    await fake.app.update(withLabel('yeni'));
    await held.finish();
    expect([fake.seen.ham.labels.has('yeni'), cardLimit(fake.seen.ham), fake.seen.syncStates]).toEqual([true, 5_000_000, 0]);

    const passes = passesStarted(w.backend, owner);
    await vi.advanceTimersByTimeAsync(499);
    expect(passesStarted(w.backend, owner)).toBe(passes);
    await vi.advanceTimersByTimeAsync(1);
    expect([passesStarted(w.backend, owner), controller.getState().hal]).toEqual([passes + 1, 'esitleniyor']);
    await until(() => controller.getState().hal !== 'esitleniyor');
    expect([fake.seen.ham.labels.has('yeni'), cardLimit(fake.seen.ham), controller.getState().hal, fake.seen.syncStates]).toEqual([
      true,
      7_000_000,
      'hazir',
      1,
    ]);
  });

  it.each([
    ['a change of the user’s during the pass drops its result', 'kept'],
    ['the vault does not take its state', 'refused'],
    ['the pass fails after the backend took the card’s row', 'broken'],
  ])('%s: what it sent is noted, and a later edit made on top of it on another computer stays', async (_name, how) => {
    // A second profile of the owner's, a unit of its own, for the send that breaks off.
    const work = { id: Q, name: 'İş', color: null };
    const w = await sharedWorld(how === 'broken' ? ownersPortfolio({ owners: [...ownersPortfolio().owners!, work] }) : undefined);
    const other = device(w.backend, w.owner.person);
    await pass(other);
    const started = await startDevice(w.backend, w.owner);
    const { fake, session, controller } = started;
    await fake.app.update((s) => withCardLimit(s, 6_000_000));
    // The other change the pass carries, as each computer shows it.
    const second = how === 'broken' ? (s: AppState) => s.portfolio.owners!.find((o) => o.id === Q)?.name === 'Dükkân' : (s: AppState) => s.labels.has('yeni');
    if (how === 'kept') {
      const held = passHeldAtPull(started);
      await fake.app.update(withLabel('yeni'));
      await held.finish();
    } else if (how === 'broken') {
      // The card's unit is sent first and taken; the call with the other
      // profile's unit fails.
      await fake.app.update((s) => withPortfolio(s, { owners: s.portfolio.owners!.map((o) => (o.id === Q ? { ...o, name: 'Dükkân' } : o)) }));
      session.fault = (call) => {
        if (call.method === 'POST' && call.table === 'kayitlar' && (call.body as Row[]).some((row) => row.birim === Q)) throw new Error('bağlantı koptu');
      };
      await controller.actions.simdiEsitle();
      session.fault = null;
      expect(controller.getState().hal).toBe('hata');
    } else {
      // The pass brings the label, whose save the vault refuses.
      other.state = withLabel('yeni')(other.state);
      await pass(other);
      fake.control.failSaves = true;
      await controller.actions.simdiEsitle();
      fake.control.failSaves = false;
    }
    expect(controller.getState().notices).toEqual([]);

    await pass(other);
    expect(cardLimit(other.state)).toBe(6_000_000);
    other.state = withCardLimit(other.state, 8_000_000);
    await pass(other);

    await controller.actions.simdiEsitle();
    await until(() => controller.getState().hal === 'hazir');
    expect((await pass(other)).notices).toEqual([]);
    expect([cardLimit(fake.seen.ham), cardLimit(other.state), second(fake.seen.ham), second(other.state)]).toEqual([8_000_000, 8_000_000, true, true]);
  });

  it.each([
    ['its result', false],
    ['its error', true],
  ])('drops %s when the user signs out during the pass', async (_name, fails) => {
    const w = await ownerBehindEditor();
    const started = await startDevice(w.backend, w.owner);
    const { fake, session, controller } = started;
    const held = passHeldAtPull(started);
    await controller.actions.cikis();
    session.fault = fails
      ? () => {
          throw new Error('bağlantı koptu');
        }
      : null;
    await held.finish();
    const { hal, hata, oturum } = controller.getState();
    expect([hal, hata, oturum, cardLimit(fake.seen.ham)]).toEqual(['kapali', null, null, 5_000_000]);
    expect([fake.stored(syncStateKey), fake.stored(tokensKey)]).toEqual([emptySyncState(), null]);
  });

  it('leaves the sync state unstored and shows the save failure when the vault refuses the pass’s state; the next pass does it again', async () => {
    const w = await ownerBehindEditor();
    const { fake, controller } = await startDevice(w.backend, w.owner);
    const storedBefore = fake.stored(syncStateKey);
    fake.control.failSaves = true;
    await controller.actions.simdiEsitle();
    const failed = controller.getState();
    expect([failed.hal, failed.hata, fake.stored(syncStateKey), cardLimit(fake.seen.ham)]).toEqual(['hata', dbText, storedBefore, 5_000_000]);

    fake.control.failSaves = false;
    await controller.actions.simdiEsitle();
    const done = controller.getState();
    expect([done.hal, done.hata, cardLimit(fake.seen.ham)]).toEqual(['hazir', null, 7_000_000]);
    expect((fake.stored(syncStateKey) as SyncState).son_esitleme).not.toBeNull();
  });
});

describe('SyncController: the trash of a load with sync on', () => {
  const trashedPlan = new Map<string, Label>([
    ['kart', { name: 'Kart' }],
    ['taksit', { name: 'Taksit', silindi: '2026-01-10' }],
  ]);

  it('is let purged only after the first good pass', async () => {
    const w = await sharedWorld();
    w.owner.state = { ...w.owner.state, labels: trashedPlan };
    await pass(w.owner);
    const { fake, session, controller } = await startDevice(w.backend, w.owner);
    expect([fake.seen.deferred, fake.seen.purges]).toEqual([true, []]);

    session.fault = () => {
      throw new Error('bağlantı koptu');
    };
    await controller.actions.simdiEsitle();
    expect([controller.getState().hal, fake.seen.purges]).toEqual(['hata', []]);

    session.fault = null;
    await controller.actions.simdiEsitle();
    expect(fake.seen.purges).toHaveLength(1);
  });

  it('is purged from a state that holds what another device restored while this one was away', async () => {
    const w = await sharedWorld(ownersPortfolio());
    w.owner.state = { ...w.owner.state, labels: trashedPlan };
    await pass(w.owner);
    await pass(w.editor);
    w.editor.state = { ...w.editor.state, labels: new Map([...w.editor.state.labels, ['taksit', { name: 'Taksit' }]]) };
    await pass(w.editor);

    const { fake, controller } = await startDevice(w.backend, w.owner);
    await controller.actions.simdiEsitle();
    expect(fake.seen.purges).toHaveLength(1);
    expect(fake.seen.purges[0]!.labels.get('taksit')).toEqual({ name: 'Taksit' });
  });
});

describe('SyncController: account', () => {
  it('signs in: a new account gets an identity and its recovery code, a held one is kept, another one is asked for', async () => {
    const backend = new FakeBackend();
    const known = await person(backend, 'eski');
    const fresh: FakeUser = { id: uuid(0x900), eposta: 'yeni@example.com' };
    const heldElsewhere = await person(backend, 'baska');

    // This computer holds "eski"'s identity and sync state, signed out by a refused refresh.
    const d = device(backend, known);
    await share(d);
    await pass(d);
    const { controller } = await startOn(d.state, { [syncStateKey]: d.durum }, backend, [known.user, fresh, heldElsewhere.user]);
    const { girisYap } = controller.actions;

    expect([await girisYap('eski@example.com', '123456'), controller.getState().durum]).toEqual([{}, d.durum]);
    // Another account's units must not meet this account's tokens in a pass.
    expect([await girisYap('baska@example.com', '123456'), controller.getState().durum]).toEqual([{ kodGerekli: true }, emptySyncState()]);
    expect(await girisYap('yeni@example.com', '123456')).toEqual({ kurtarmaKodu: expect.stringMatching(/^([A-HJ-NP-Z2-9]{4}-){5}[A-HJ-NP-Z2-9]{4}$/) });
    expect(controller.getState().durum.kimlik?.acik).toBe(backend.tables.profiller!.find((row) => row.kullanici === fresh.id)?.acik_anahtar);
  });

  it.each([
    ['keeps the sync state for the identity it holds', true],
    ['starts from the empty sync state for another identity', false],
  ])('storing an identity %s', async (_name, same) => {
    const w = await sharedWorld();
    const { fake, controller } = await startDevice(w.backend, w.owner);
    const kimlik = same ? w.owner.durum.kimlik! : await createIdentity();
    await controller.actions.kimligiYaz(kimlik);
    const expected: SyncState = same ? w.owner.durum : { ...emptySyncState(), kimlik };
    expect([controller.getState().durum, fake.stored(syncStateKey)]).toEqual([expected, expected]);
  });

  it('changes nothing when the account deletion fails, and signs out when it succeeds', async () => {
    const w = await sharedWorld();
    const { fake, session, controller } = await startDevice(w.backend, w.owner);
    const tokens = fake.stored(tokensKey) as AuthTokens;
    session.failDeletion = true;
    await expect(controller.actions.hesabiSil()).rejects.toThrow(deletionFailedText);
    const kept = controller.getState();
    expect([kept.oturum, kept.durum, fake.stored(tokensKey), fake.stored(syncStateKey)]).toEqual([tokens, w.owner.durum, tokens, w.owner.durum]);

    session.failDeletion = false;
    await controller.actions.hesabiSil();
    const gone = controller.getState();
    expect([session.deleted, gone.oturum, gone.hal, fake.stored(tokensKey), fake.stored(syncStateKey)]).toEqual([
      ['sahip@example.com'],
      null,
      'kapali',
      null,
      emptySyncState(),
    ]);
  });

  it('fails to sign out only when this device’s store cannot be written', async () => {
    const w = await sharedWorld();
    const { fake, controller } = await startDevice(w.backend, w.owner);
    fake.control.failLocal = true;
    await expect(controller.actions.cikis()).rejects.toThrow(new VaultError('io').message);
    fake.control.failLocal = false;
    await controller.actions.cikis();
    const { oturum, durum, hal } = controller.getState();
    expect([oturum, durum, hal]).toEqual([null, emptySyncState(), 'kapali']);
  });

  it('signing out of A, into B and back into A, with sync turned on each time, takes A’s profile back into its own unit', async () => {
    const w = await sharedWorld();
    const a = w.owner.person;
    const b = await person(w.backend, 'baska');
    const { fake, controller } = await startOn(w.owner.state, { [tokensKey]: tokensFor(a.user), [syncStateKey]: w.owner.durum }, w.backend, [a.user, b.user]);
    const signInAs = async (who: typeof a) => {
      await controller.actions.cikis();
      await controller.actions.girisYap(who.user.eposta, '123456');
      await controller.actions.kimligiYaz(who.kimlik);
      await controller.actions.paylasimiBaslat();
    };
    await signInAs(b);
    const [bUnit] = Object.keys(controller.getState().durum.birimler);
    expect(fake.seen.ham.portfolio.owners!.map((o) => o.id)).toEqual([bUnit]);
    await signInAs(a);
    expect(fake.seen.ham.portfolio.owners!.map((o) => o.id)).toEqual([P]);
    expect(Object.keys(controller.getState().durum.birimler)).toEqual([P]);
    expect(w.backend.tables.uyelikler!.filter((m) => m.kullanici === a.user.id).map((m) => m.birim)).toEqual([P]);
    expect(fake.stored(profileIdsKey)).toEqual({ [P]: [bUnit] });
  });

  it('turns sharing on: profiles get UUIDs and units, the state is saved, and a first pass runs', async () => {
    const backend = new FakeBackend();
    const who = await person(backend, 'sahip');
    const state: AppState = {
      portfolio: { owners: [{ id: 'kisisel', name: 'Kişisel', color: null }], cards: [testCard('kart', null, 'kisisel')] },
      labels: new Map(),
    };
    const signedIn: SyncState = { ...emptySyncState(), kimlik: who.kimlik };
    const { fake, controller } = await startOn(state, { [tokensKey]: tokensFor(who.user), [syncStateKey]: signedIn }, backend, [who.user]);
    await controller.actions.paylasimiBaslat();
    const [profile] = fake.seen.ham.portfolio.owners!;
    expect(profile!.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(fake.seen.ham.portfolio.cards![0]!.owner_id).toBe(profile!.id);
    const { durum, hal } = controller.getState();
    expect([durum.acik, durum.birimler[profile!.id]?.rol, hal]).toEqual([true, 'sahip', 'hazir']);
    expect(backend.tables.kayitlar!.some((row) => row.birim === profile!.id && row.varlik === 'sources')).toBe(true);
  });
});

