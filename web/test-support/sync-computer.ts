// For tests: computers as the page runs them, each with a vault in memory and
// the sync controller over a FakeBackend. The vault keeps every record's data
// as its JSON text, members in order as the vault writes them, so that a test
// can tell a record kept byte for byte from one written again. The application's `update` saves to
// the vault as the application provider does, records set aside included;
// passes run only when a test asks (the test fakes the timers).

import { afterEach, beforeEach, vi } from 'vitest';
import type { RecordData } from '../engine';
import type { AppState } from '../state/store';
import type { WriteCheck } from '../state/app-context';
import { localEntity, recordsFromState } from '../state/state-records';
import { canonicalText } from '../storage/canonical-json';
import { recordKey } from '../storage/record-diff';
import { createVault, type Vault } from '../storage/vault-bridge';
import type { HostCall } from '../storage/vault-opening';
import { syncStateKey, tokensKey } from '../sync/stored-sync';
import { SyncController, type SyncApp } from '../sync/sync-controller';
import { unitCipher } from '../sync/crypto/record-cipher';
import { emptySyncState } from '../sync/sync-state';
import { FakeBackend } from './fake-backend';
import { fakeSession, tokensFor, type FakeSession } from './fake-session';
import { realTurn } from './real-turn';
import { app as ctx, person, type Person } from './sync-world';

/** A record as a program writes it. */
export interface Written {
  entity: string;
  id: string;
  data: RecordData;
}

export interface StoredText {
  entity: string;
  id: string;
  /** The data as written. */
  text: string;
}

// What the vault refuses a whole write for, by its own rules. A lone half of
// a surrogate pair is what JSON.stringify writes as an escape.
const loneHalf = /\\ud[89a-f]/i;
const badKey = (text: string) =>
  text === '' || Buffer.byteLength(text) > 200 || /[\u0000-\u001f\u007f-\u009f]/.test(text) || loneHalf.test(JSON.stringify(text));
const badData = (data: unknown) => typeof data !== 'object' || data === null || Array.isArray(data) || loneHalf.test(JSON.stringify(data));

/** A vault in memory: open at once, its records listed in key order. */
export function memoryVault(): { call: HostCall; records: Map<string, StoredText>; control: { writesLeft: number | null } } {
  const records = new Map<string, StoredText>();
  // The writes it still takes, as a program stopped after them would have; null: no end.
  const control = { writesLeft: null as number | null };
  const call: HostCall = async (cmd, args = {}) => {
    switch (cmd) {
      case 'vault_open':
        return null;
      case 'records_list':
        return listed();
      case 'records_open':
        return { local: listed().filter((r) => r.entity === localEntity), version: version() };
      case 'records_version':
        return version();
      case 'records_write': {
        if (control.writesLeft !== null && control.writesLeft-- <= 0) throw { code: 'io', message: 'stopped' };
        const { upserts, deletes } = args as { upserts: { entity: string; id: string; data: RecordData }[]; deletes: { entity: string; id: string }[] };
        if (upserts.some((r) => badKey(r.entity) || badKey(r.id) || badData(r.data))) throw { code: 'invalid_input', message: 'refused' };
        for (const key of deletes) records.delete(recordKey(key));
        for (const { entity, id, data } of upserts) records.set(recordKey({ entity, id }), { entity, id, text: canonicalText(data) });
        return null;
      }
      default:
        throw { code: 'unknown', message: `${cmd} is not kept by this vault` };
    }
  };
  const listed = () =>
    [...records.values()]
      .sort((a, b) => (a.entity === b.entity ? (a.id < b.id ? -1 : 1) : a.entity < b.entity ? -1 : 1))
      .map(({ entity, id, text }) => ({ entity, id, data: JSON.parse(text) as RecordData }));
  // The records' version: their text, local values left out, as the host's digest leaves them out.
  const version = () =>
    JSON.stringify([...records.values()].filter((r) => r.entity !== localEntity).map((r) => [r.entity, r.id, r.text]));
  return { call, records, control };
}

export class Computer {
  readonly vault = memoryVault();
  readonly session: FakeSession;
  page!: Vault;
  controller!: SyncController;
  private ham!: AppState;
  private check: WriteCheck | null = null;

  constructor(
    backend: FakeBackend,
    people: readonly Person[],
  ) {
    this.session = fakeSession(
      backend,
      people.map((p) => p.user),
    );
  }

  /** The state the page shows. */
  get state(): AppState {
    return this.ham;
  }

  /** The stored text of a record's data, or undefined. */
  text(entity: string, id: string): string | undefined {
    return this.vault.records.get(recordKey({ entity, id }))?.text;
  }

  /** Records written straight into the vault, as another version of the program writes them. */
  write(records: readonly Written[]): void {
    for (const { entity, id, data } of records) this.vault.records.set(recordKey({ entity, id }), { entity, id, text: canonicalText(data) });
  }

  /** The page opens: the vault is read and the controller started, signed in as `who` with sync off when asked. */
  async open(signedIn?: Person): Promise<void> {
    this.controller?.end();
    this.page = createVault(this.vault.call, async () => {});
    if (signedIn) {
      await this.page.store.yerel.yaz(tokensKey, tokensFor(signedIn.user));
      await this.page.store.yerel.yaz(syncStateKey, { ...emptySyncState(), kimlik: signedIn.kimlik });
    }
    this.ham = await this.page.store.load();
    const store = this.page.store;
    const app: SyncApp = {
      ctx,
      store,
      update: async (change, options = {}) => {
        const before = this.ham;
        const next = change(before);
        if (next === before) return true;
        const refusal = options.denetimsiz ? null : this.check?.(before, next);
        if (refusal) {
          options.onFailure?.(refusal);
          return false;
        }
        this.ham = next;
        try {
          await store.save(next, options.setAside, options.asStored, options.yerel);
          return true;
        } catch (failure) {
          options.onFailure?.(String(failure));
          this.ham = await store.load();
          return false;
        }
      },
      setYazmaDenetimi: (check) => (this.check = check),
      deferTrashPurge: () => {},
      runTrashPurge: () => {},
    };
    this.controller = new SyncController({ app: () => app, createClient: this.session.createClient, focusTarget: null });
    this.controller.start();
    while (!this.controller.getState().yuklendi) await realTurn();
  }

  /** A change of the user's, saved. */
  async change(change: (state: AppState) => AppState): Promise<void> {
    const before = this.ham;
    this.ham = change(before);
    await this.page.store.save(this.ham);
  }

  /** Sync and sharing turned on, and the first pass run. */
  async turnOn(): Promise<void> {
    await this.controller.actions.paylasimiBaslat();
    this.passed();
  }

  /** One pass; fails when the pass failed. */
  async pass(): Promise<void> {
    await this.controller.actions.simdiEsitle();
    this.passed();
  }

  private passed(): void {
    const { hal, hata } = this.controller.getState();
    if (hal !== 'hazir') throw new Error(`the pass ended ${hal}: ${hata}`);
  }

  /** The records set aside, as the notice counts them. */
  setAside(): string[] {
    return (this.page.store.setAside?.() ?? []).map((r) => `${r.entity}|${r.id}`).sort();
  }

  end(): void {
    this.controller?.end();
  }
}

/**
 * Records sealed with the key of `unit` as `from` holds it and sent as
 * another version of the program (or one that checks nothing) sends them.
 */
export async function sendStraight(backend: FakeBackend, who: Person, from: Computer, unit: string, records: readonly Written[]): Promise<void> {
  const entry = from.controller.getState().durum.birimler[unit]!;
  const cipher = await unitCipher(entry.anahtar);
  const rows = await Promise.all(
    records.map(async ({ entity, id, data }) => ({
      birim: unit,
      varlik: entity,
      id,
      sifreli: await cipher.encrypt(unit, entity, id, data),
      anahtar_surumu: entry.anahtar_surumu,
      silindi: false,
    })),
  );
  await backend.client(who.user).upsert('kayitlar', rows, 'birim,varlik,id');
}

export interface TwoComputers {
  backend: FakeBackend;
  /** The one person both computers are signed in as. */
  ayse: Person;
  /** The computer whose vault held `start`. */
  one: Computer;
  two: Computer;
}

/**
 * For a test file: passes run only when a test asks (timers are faked), and
 * the computers a test starts with the function given back are ended after
 * it. That function starts two computers of one person on one backend, the
 * first with `start` in its vault and then `made` over it (as another version
 * writes them), both with sync turned on and passed.
 */
export function computersOfEachTest(): (start: AppState, made?: readonly Written[]) => Promise<TwoComputers> {
  let computers: Computer[] = [];
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  });
  afterEach(() => {
    for (const computer of computers) computer.end();
    computers = [];
    vi.useRealTimers();
  });
  return async (start, made = []) => {
    const backend = new FakeBackend();
    const ayse = await person(backend, 'ayse');
    const one = new Computer(backend, [ayse]);
    const two = new Computer(backend, [ayse]);
    computers = [one, two];
    one.write(recordsFromState(start));
    one.write(made);
    await one.open(ayse);
    await one.turnOn();
    await two.open(ayse);
    await two.turnOn();
    return { backend, ayse, one, two };
  };
}
