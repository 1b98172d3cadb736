import { describe, expect, it, vi } from 'vitest';
import type { Payment, RecordData } from '../engine';
import { canonicalJson } from './canonical-json';
import { createMemoryStore } from './memory-store';
import type { Label } from '../state/item-label';
import { recordsFromState, type StoredRecord } from '../state/state-records';
import type { AppState } from '../state/store';
import type { RecordKey } from './record-diff';
import { recordKey } from './record-diff';
import { testCard, testObligation } from '../test-support/test-fixtures';
import type { HostCall } from './vault-bridge';
import { createVault, vaultKind } from './vault-bridge';
import { VaultError } from './vault-error';
import { openVault, type OpeningAnswer } from './vault-opening';

const payment: Payment = {
  id: 'pay-1',
  target_type: 'obligation_item',
  target_id: 'o1',
  paid_on: '2026-02-01',
  kind: 'other',
  amount: 1000,
};

const state: AppState = {
  portfolio: { cards: [testCard('k1')], obligations: [testObligation('o1', 'k1')], payments: [payment] },
  labels: new Map<string, Label>([
    ['k1', { name: 'Kart' }],
    ['o1', { name: 'Taksit' }],
  ]),
};

interface WriteArgs {
  upserts: StoredRecord[];
  deletes: RecordKey[];
}

// A vault in memory that answers the commands the bridge sends and adds a
// time stamp to every record, as records_list does. It keeps none of the real
// vault's rules (a payment is never changed or deleted): those are the vault's
// to test; here each test checks the writes the bridge sent.
function fakeHost(initial: readonly StoredRecord[] = [], status: 'new' | 'ready' = 'ready') {
  const records = new Map<string, StoredRecord & { updated_at: string }>();
  for (const r of initial) records.set(recordKey(r), { ...r, updated_at: '2026-01-01T00:00:00.000Z' });
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const failNext = new Map<string, unknown>();
  const call: HostCall = async (cmd, args = {}) => {
    calls.push({ cmd, args });
    const failure = failNext.get(cmd);
    if (failure !== undefined) {
      failNext.delete(cmd);
      throw failure;
    }
    switch (cmd) {
      case 'vault_status':
        return status;
      case 'vault_create':
        status = 'ready';
        return null;
      case 'vault_open':
        if (status === 'new') throw { code: 'not_initialized', message: 'host text' };
        return null;
      case 'recovery_open':
      case 'backup_restore':
        return null;
      case 'vault_wipe':
        records.clear();
        return null;
      case 'records_list':
        return structuredClone([...records.values()]);
      case 'records_open':
        if (status === 'new') throw { code: 'not_initialized', message: 'host text' };
        return { local: structuredClone([...records.values()].filter((r) => r.entity === 'yerel')), version: version() };
      case 'records_version':
        return version();
      case 'records_write': {
        const { upserts, deletes } = args as unknown as WriteArgs;
        for (const k of deletes) records.delete(recordKey(k));
        for (const r of upserts) records.set(recordKey(r), { ...structuredClone(r), updated_at: 'now' });
        return null;
      }
      case 'plugin:dialog|open':
        return null;
      default:
        throw `Command ${cmd} not found`;
    }
  };
  // The records' version: their text, local values left out, as the host's digest leaves them out.
  const version = () => JSON.stringify([...records.values()].filter((r) => r.entity !== 'yerel').map((r) => [r.entity, r.id, r.data]));
  const writes = () => calls.filter((c) => c.cmd === 'records_write').map((c) => c.args as unknown as WriteArgs);
  return { call, calls, records, failNext, writes, version };
}

const storedState = (s: AppState): StoredRecord[] =>
  recordsFromState(s).map((r) => ({ ...r, data: canonicalJson(r.data) as RecordData }));

const withLabel = (s: AppState, id: string, label: Label): AppState => ({
  ...s,
  labels: new Map([...s.labels, [id, label]]),
});

describe('vault bridge: loading', () => {
  it.each<['new' | 'ready', string[]]>([
    ['new', ['records_open', 'vault_status', 'vault_create', 'records_open', 'records_list']],
    ['ready', ['records_open', 'records_list']],
  ])('a vault that is %s', async (status, commands) => {
    const host = fakeHost([], status);
    const vault = createVault(host.call);
    expect(vault.store.kind).toBe(vaultKind);
    await vault.store.load();
    expect(host.calls.map((c) => c.cmd)).toEqual(commands);
  });

  it('reads back the saved state, local values left out', async () => {
    const host = fakeHost([...storedState(state), { entity: 'yerel', id: 'esitleme.durum', data: { v: { a: 1 } } }]);
    const loaded = await createVault(host.call).store.load();
    expect(loaded.portfolio.cards?.map((c) => c.account.source_id)).toEqual(['k1']);
    expect(loaded.portfolio.payments).toEqual([payment]);
    expect([...loaded.labels.keys()]).toEqual(['k1', 'o1']);
  });

  it('hands out payments, labels and local values with their members in order, however the vault lists them', async () => {
    const reversedMembers = (data: RecordData) => Object.fromEntries(Object.entries(data).reverse()) as RecordData;
    const local: StoredRecord = { entity: 'yerel', id: 'ayar', data: { v: { b: 1, a: 2 } } };
    const stored = [...storedState({ ...state, labels: new Map([['k1', { name: 'Kart', archived: false }]]) }), local];
    const load = async (records: StoredRecord[]) => {
      const vault = createVault(fakeHost(records).call);
      const loaded = await vault.store.load();
      return JSON.stringify([loaded.portfolio, [...loaded.labels], await vault.store.yerel!.oku('ayar')]);
    };
    const inOrder = await load(stored);
    expect(inOrder).toContain('{"a":2,"b":1}');
    expect(await load(stored.map((r) => ({ ...r, data: reversedMembers(r.data) })))).toBe(inOrder);
  });

  it('raises a failed command as a VaultError with the page text', async () => {
    const host = fakeHost();
    host.failNext.set('records_open', { code: 'in_use', message: 'host text' });
    const failure = await createVault(host.call).store.load().catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(VaultError);
    expect((failure as VaultError).code).toBe('in_use');
    // Only a vault not made yet is looked at and made.
    expect(host.calls.map((c) => c.cmd)).toEqual(['records_open']);
  });
});

describe('vault bridge: an opening started before the store', () => {
  // What the page's first script hands over: the opening it started, once.
  const handedOnce = (opening: ReturnType<typeof openVault>) => {
    let ahead: typeof opening | null = opening;
    return () => {
      const taken = ahead;
      ahead = null;
      return taken;
    };
  };

  it('is the first load, and later loads open the vault afresh', async () => {
    const host = fakeHost(storedState(state));
    const vault = createVault(host.call, undefined, handedOnce(openVault(host.call)));
    const first = await vault.store.load();
    expect(first.portfolio.payments).toEqual([payment]);
    expect(host.calls.map((c) => c.cmd)).toEqual(['records_open', 'records_list']);
    await vault.store.save(first);
    expect(host.writes()).toEqual([]);
    await vault.store.load();
    expect(host.calls.map((c) => c.cmd)).toEqual(['records_open', 'records_list', 'records_open', 'records_list']);
  });

  // A host that records when the listing is asked for.
  const listingWatched = () => {
    const local = { entity: 'yerel', id: 'acilis.ekran', data: { v: 1 } };
    const host = fakeHost([...storedState(state), local]);
    let listed = false;
    const call: HostCall = (cmd, args) => {
      if (cmd === 'records_list') listed = true;
      return host.call(cmd, args);
    };
    return { host, local, call, listed: () => listed };
  };

  it('gives the first answer ahead and asks for the records once what it drew is on the screen', async () => {
    const { host, local, call, listed } = listingWatched();
    let answer: OpeningAnswer | null = null;
    let drawn = () => {};
    const opening = openVault(call, (given) => {
      answer = given;
      return new Promise<void>((resolve) => (drawn = resolve));
    });
    await vi.waitFor(() => expect(answer).not.toBeNull());
    expect(answer).toEqual({ local: [{ ...local, updated_at: expect.any(String) }], version: host.version() });
    // A task later, every handler of what settled so far has run.
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(listed()).toBe(false);
    drawn();
    expect((await opening).rows).toHaveLength(host.records.size);
    expect(host.calls.map((c) => c.cmd)).toEqual(['records_open', 'records_list']);
  });

  it('asks for the records at once when the first answer drew nothing', async () => {
    const { host, call, listed } = listingWatched();
    let given = false;
    const opening = openVault(call, () => {
      given = true;
    });
    await vi.waitFor(() => expect(listed()).toBe(true));
    expect(given).toBe(true);
    expect((await opening).rows).toHaveLength(host.records.size);
  });

  it('hands its failure to the first load, and the next load tries again', async () => {
    const host = fakeHost(storedState(state));
    host.failNext.set('records_open', { code: 'in_use', message: 'host text' });
    const opening = openVault(host.call);
    opening.catch(() => {});
    const vault = createVault(host.call, undefined, handedOnce(opening));
    const failure = await vault.store.load().catch((e: unknown) => e);
    expect((failure as VaultError).code).toBe('in_use');
    expect((await vault.store.load()).portfolio.payments).toEqual([payment]);
  });
});

describe('vault bridge: saving', () => {
  // Members in reverse order at every depth: data as another writer may lay it out.
  const reversed = (value: unknown): unknown =>
    Array.isArray(value)
      ? value.map(reversed)
      : value !== null && typeof value === 'object'
        ? Object.fromEntries(Object.entries(value).reverse().map(([key, member]) => [key, reversed(member)]))
        : value;

  it.each<[string, (records: StoredRecord[]) => StoredRecord[]]>([
    ['as stored', (records) => records],
    ['with their members in another order', (records) => records.map((r) => ({ ...r, data: reversed(r.data) as RecordData }))],
  ])('sends nothing when the state is saved as it was loaded, records %s', async (_name, stored) => {
    const host = fakeHost(stored(storedState(state)));
    const vault = createVault(host.call);
    await vault.store.save(await vault.store.load());
    expect(host.writes()).toEqual([]);
  });

  it('sends nothing for the sample data saved right after it was loaded', async () => {
    const sample = createMemoryStore();
    const host = fakeHost(storedState(await sample.load()));
    const vault = createVault(host.call);
    await vault.store.save(await vault.store.load());
    expect(host.writes()).toEqual([]);
  });

  it('sends only the changed record', async () => {
    const host = fakeHost(storedState(state));
    const vault = createVault(host.call);
    const loaded = await vault.store.load();
    await vault.store.save(withLabel(loaded, 'k1', { name: 'Yeni ad' }));
    expect(host.writes()).toEqual([{ upserts: [{ entity: 'labels', id: 'k1', data: { name: 'Yeni ad' } }], deletes: [] }]);
  });

  it('never deletes a payment: a payment dropped from the state comes back at the next load', async () => {
    const host = fakeHost(storedState(state));
    const vault = createVault(host.call);
    const loaded = await vault.store.load();
    await vault.store.save({ ...loaded, portfolio: { ...loaded.portfolio, payments: [] } });
    expect(host.writes()).toEqual([]);
    expect((await vault.store.load()).portfolio.payments).toEqual([payment]);
  });

  it('keeps a record of an entity it does not know and a payment the state leaves out', async () => {
    const host = fakeHost([
      ...storedState(state),
      { entity: 'bilinmeyen', id: 'x', data: { a: 1 } },
      { entity: 'payments', id: 'yetim', data: { id: 'yetim' } },
    ]);
    const vault = createVault(host.call);
    await vault.store.save(await vault.store.load());
    expect(host.writes()).toEqual([]);
  });

  it('diffs a second save against what the first left, in the order issued', async () => {
    const host = fakeHost(storedState(state));
    const vault = createVault(host.call);
    const loaded = await vault.store.load();
    const first = withLabel(loaded, 'k1', { name: 'Bir' });
    const second = withLabel(first, 'o1', { name: 'İki' });
    await Promise.all([vault.store.save(first), vault.store.save(second)]);
    expect(host.writes().map((w) => w.upserts.map((r) => r.data['name']))).toEqual([['Bir'], ['İki']]);
  });

  it('compares and writes a save only once the page has drawn the new state', async () => {
    const host = fakeHost(storedState(state));
    const seen: string[] = [];
    const drawnLater = () =>
      new Promise<void>((resolve) =>
        setTimeout(() => {
          seen.push('drawn');
          resolve();
        }, 0),
      );
    const vault = createVault((cmd, args) => {
      seen.push(cmd);
      return host.call(cmd, args);
    }, drawnLater);
    const loaded = await vault.store.load();
    await vault.store.save(withLabel(loaded, 'k1', { name: 'Yeni' }));
    expect(seen.slice(-2)).toEqual(['drawn', 'records_write']);
  });

  it('keeps the cache after a failed save, raises, and runs the next job', async () => {
    const host = fakeHost(storedState(state));
    const vault = createVault(host.call);
    const loaded = await vault.store.load();
    host.failNext.set('records_write', 'invalid args for command `records_write`');
    const failed = vault.store.save(withLabel(loaded, 'k1', { name: 'Kayıp' }));
    const next = vault.store.save(withLabel(loaded, 'o1', { name: 'Sonraki' }));
    await expect(failed).rejects.toMatchObject({ code: 'unknown', message: 'Beklenmeyen bir hata oluştu.' });
    await next;
    // Diffed against the cache of the load: the failed change is not assumed written.
    expect(host.writes()[1]?.upserts.map((r) => r.id)).toEqual(['o1']);
  });
});

describe('vault bridge: what it does not write of a record', () => {
  const withLimit = (s: AppState, limit: number): AppState => {
    const [card, ...rest] = s.portfolio.cards!;
    return { ...s, portfolio: { ...s.portfolio, cards: [{ ...card!, account: { ...card!.account, limit } }, ...rest] } };
  };
  const cardOf = (records: readonly StoredRecord[]) => records.find((r) => r.entity === 'sources' && r.id === 'k1')!;
  const without = (data: RecordData, ...names: string[]) => Object.fromEntries(Object.entries(data).filter(([name]) => !names.includes(name)));

  // The card's record as another version stored it.
  it.each<[string, (data: RecordData) => RecordData]>([
    ['a member of a newer version’s at the top', (data) => ({ ...data, gelecek_alan: 42 })],
    ['a member of a newer version’s holding nested values', (data) => ({ ...data, gelecek_alan: { v: 42, liste: [1, { ic: null }] } })],
    ['members left out where this version writes a null or false', (data) => without(data, 'parent_card_id', 'inactive')],
  ])('%s: kept through a load and a save, and an edit of the card changes only its limit', async (_name, storedBy) => {
    const stored = storedState(state);
    const card = cardOf(stored);
    const odd = { ...card, data: canonicalJson(storedBy(card.data)) as RecordData };
    const host = fakeHost(stored.map((r) => (r === card ? odd : r)));
    const vault = createVault(host.call);
    const loaded = await vault.store.load();
    await vault.store.save(loaded);
    expect(host.writes()).toEqual([]);

    const edited = withLimit(loaded, 250_000);
    await vault.store.save(edited);
    await vault.store.save(withLabel(edited, 'k1', { name: 'Yeni' }));
    expect(host.writes().map((w) => w.upserts)).toEqual([[{ ...odd, data: { ...odd.data, limit: 250_000 } }], [expect.objectContaining({ entity: 'labels' })]]);

    // Read again, and changed back to the limit it was stored with.
    const reloaded = await vault.store.load();
    await vault.store.save(withLimit(reloaded, 100_000));
    expect(cardOf([...host.records.values()])).toEqual({ ...odd, updated_at: 'now' });
  });

  it('writes the card faces a load gives old labels, as a change of this version’s', async () => {
    const host = fakeHost(storedState(withLabel(state, 'k1', { name: 'Kart', gradient: 'var(--grad-card-blue)', eski: true } as Label)));
    const vault = createVault(host.call);
    await vault.store.save(await vault.store.load());
    const [write] = host.writes();
    expect(write?.upserts).toEqual([{ entity: 'labels', id: 'k1', data: expect.objectContaining({ eski: true, name: 'Kart' }) }]);
    expect(write?.upserts[0]?.data['gradient']).not.toBe('var(--grad-card-blue)');
  });
});

describe('vault bridge: local values', () => {
  it('keeps them through saves, reads them from the cache and writes one record', async () => {
    const host = fakeHost([...storedState(state), { entity: 'yerel', id: 'esitleme.oturum', data: { v: 'eski' } }]);
    const vault = createVault(host.call);
    // Nothing is read before the first load.
    expect(await vault.store.yerel.oku('esitleme.oturum')).toBeNull();
    const loaded = await vault.store.load();
    await vault.store.yerel.yaz('esitleme.durum', { son: 3, eksik: undefined });
    await vault.store.save(withLabel(loaded, 'k1', { name: 'Yeni' }));
    await vault.store.save({ portfolio: {}, labels: new Map() });

    expect(host.writes()[0]).toEqual({ upserts: [{ entity: 'yerel', id: 'esitleme.durum', data: { v: { son: 3 } } }], deletes: [] });
    expect(host.writes().flatMap((w) => w.deletes).filter((k) => k.entity === 'yerel')).toEqual([]);
    expect(await vault.store.yerel.oku('esitleme.durum')).toEqual({ son: 3 });
    expect(await vault.store.yerel.oku('esitleme.oturum')).toBe('eski');
    expect(await vault.store.yerel.oku('yok')).toBeNull();
    expect(host.calls.filter((c) => c.cmd === 'records_list')).toHaveLength(1);
  });

  it('leaves the cache as it was when the write fails', async () => {
    const host = fakeHost([{ entity: 'yerel', id: 'a', data: { v: 1 } }]);
    const vault = createVault(host.call);
    await vault.store.load();
    host.failNext.set('records_write', { code: 'locked' });
    await expect(vault.store.yerel.yaz('a', 2)).rejects.toMatchObject({ code: 'locked' });
    expect(await vault.store.yerel.oku('a')).toBe(1);
  });
});

describe('vault bridge: a local value kept for the records', () => {
  const kept = (host: ReturnType<typeof fakeHost>) => host.records.get(recordKey({ entity: 'yerel', id: 'resim' }))?.data;
  const keep = (vault: ReturnType<typeof createVault>, state: AppState, tag: string) =>
    vault.keepForRecords('resim', state, (version) => ({ version, tag }));

  it('is stored under the version of the records the vault holds, asked for only after a save', async () => {
    const host = fakeHost(storedState(state));
    const vault = createVault(host.call);
    const loaded = await vault.store.load();
    expect(await keep(vault, loaded, 'a')).toBe(true);
    expect(kept(host)).toEqual({ v: { version: host.version(), tag: 'a' } });
    expect(host.calls.map((c) => c.cmd)).toEqual(['records_open', 'records_list', 'records_write']);

    const renamed = withLabel(loaded, 'k1', { name: 'Yeni' });
    await vault.store.save(renamed);
    expect(await keep(vault, renamed, 'b')).toBe(true);
    expect(kept(host)).toEqual({ v: { version: host.version(), tag: 'b' } });
    expect(host.calls.map((c) => c.cmd).slice(-2)).toEqual(['records_version', 'records_write']);
  });

  it('is not written again when the vault holds it already', async () => {
    const host = fakeHost(storedState(state));
    const vault = createVault(host.call);
    const loaded = await vault.store.load();
    await keep(vault, loaded, 'a');
    await vault.store.save(loaded);
    expect(await keep(vault, loaded, 'a')).toBe(true);
    expect(host.writes()).toHaveLength(1);
    // Nor after a load that lists it.
    const again = createVault(host.call);
    expect(await keep(again, await again.store.load(), 'a')).toBe(true);
    expect(host.writes()).toHaveLength(1);
  });

  it.each<[string, (vault: ReturnType<typeof createVault>, host: ReturnType<typeof fakeHost>, loaded: AppState) => Promise<AppState>]>([
    ['a state never loaded or saved', async (_vault, _host, loaded) => withLabel(loaded, 'k1', { name: 'Başka' })],
    [
      'a state whose save is still to come',
      async (vault, _host, loaded) => {
        const next = withLabel(loaded, 'k1', { name: 'Yeni' });
        void vault.store.save(next);
        return loaded;
      },
    ],
    [
      'a state whose save failed',
      async (vault, host, loaded) => {
        const next = withLabel(loaded, 'k1', { name: 'Yeni' });
        host.failNext.set('records_write', { code: 'locked' });
        await vault.store.save(next).catch(() => {});
        return next;
      },
    ],
    [
      'the state before a wipe',
      async (vault, _host, loaded) => {
        await vault.wipeVault(false);
        return loaded;
      },
    ],
  ])('is refused for %s', async (_name, arrange) => {
    const host = fakeHost(storedState(state));
    const vault = createVault(host.call);
    const loaded = await vault.store.load();
    const shown = await arrange(vault, host, loaded);
    expect(await keep(vault, shown, 'a')).toBe(false);
    expect(kept(host)).toBeUndefined();
  });
});

describe('vault bridge: one-shot calls', () => {
  it('restores with the given key or null, with the salvage when asked, and reloads in the same job', async () => {
    const host = fakeHost(storedState(state));
    const vault = createVault(host.call);
    await vault.restoreBackup('/ev/yedek.tmb');
    await vault.restoreBackup('/ev/yedek.tmb', 'ABCD');
    await vault.restoreBackup('/ev/yedek.tmb', 'ABCD', true);
    const sent = host.calls.filter((c) => c.cmd !== 'records_list');
    expect(sent).toEqual([
      { cmd: 'backup_restore', args: { path: '/ev/yedek.tmb', recoveryKey: null } },
      { cmd: 'backup_restore', args: { path: '/ev/yedek.tmb', recoveryKey: 'ABCD' } },
      { cmd: 'backup_restore', args: { path: '/ev/yedek.tmb', recoveryKey: 'ABCD', salvage: true } },
    ]);
    expect(host.calls.map((c) => c.cmd)).toEqual([
      'backup_restore',
      'records_list',
      'backup_restore',
      'records_list',
      'backup_restore',
      'records_list',
    ]);
  });

  it('reads the backups, their summaries and the salvage into its own names', async () => {
    const answers: Record<string, unknown> = {
      backup_list: [{ path: '/v/yedekler/kapanis-1.tmb', name: 'kapanis-1.tmb', created_at: '2026-03-14T15:40:00.000Z' }],
      backup_summary: { created_at: '2026-03-14T15:40:00.000Z', records: 301, newest: '2026-03-14T15:39:00.000Z' },
      vault_salvage: { records: 12, newest: null },
    };
    const calls: { cmd: string; args: Record<string, unknown> }[] = [];
    const vault = createVault(async (cmd, args = {}) => {
      calls.push({ cmd, args });
      return answers[cmd];
    });
    expect(await vault.listBackups()).toEqual([
      { path: '/v/yedekler/kapanis-1.tmb', name: 'kapanis-1.tmb', createdAt: '2026-03-14T15:40:00.000Z' },
    ]);
    expect(await vault.backupSummary('/v/yedekler/kapanis-1.tmb')).toEqual({
      createdAt: '2026-03-14T15:40:00.000Z',
      records: 301,
      newest: '2026-03-14T15:39:00.000Z',
    });
    expect(await vault.salvageVault()).toEqual({ records: 12, newest: null });
    expect(calls).toEqual([
      { cmd: 'backup_list', args: {} },
      { cmd: 'backup_summary', args: { path: '/v/yedekler/kapanis-1.tmb' } },
      { cmd: 'vault_salvage', args: {} },
    ]);
  });

  it('empties the cache after a wipe, so a later save sends every record again', async () => {
    const host = fakeHost(storedState(state));
    const vault = createVault(host.call);
    const loaded = await vault.store.load();
    await vault.wipeVault(true);
    await vault.store.save(loaded);
    expect(host.calls.find((c) => c.cmd === 'vault_wipe')?.args).toEqual({ backups: true });
    expect(host.writes()[0]?.upserts).toHaveLength(storedState(state).length);
  });

  it('yields null when the file dialog is cancelled and raises a dialog failure as it comes', async () => {
    const host = fakeHost();
    const vault = createVault(host.call);
    expect(await vault.pickBackupFile()).toBeNull();
    expect(host.calls[0]).toEqual({
      cmd: 'plugin:dialog|open',
      args: {
        options: {
          title: 'Pelko yedeğini seç',
          multiple: false,
          directory: false,
          filters: [{ name: 'Pelko yedeği', extensions: ['tmb'] }],
        },
      },
    });
    host.failNext.set('plugin:dialog|open', 'dialog failed');
    await expect(vault.pickBackupFile()).rejects.toBe('dialog failed');
  });

  it('turns a rejection with a plain text into the unknown text', async () => {
    const vault = createVault(fakeHost().call);
    await expect(vault.revealRecoveryKey()).rejects.toMatchObject({ code: 'unknown', message: 'Beklenmeyen bir hata oluştu.' });
  });
});

describe('vault bridge: records it cannot read', () => {
  const stored = storedState(state);
  const obligation = stored.find((r) => r.entity === 'obligations' && r.id === 'o1')!;
  const cardTerms = stored.find((r) => r.entity === 'card_terms')!;
  const withData = (record: StoredRecord, change: RecordData, drop: string[] = []): StoredRecord => {
    const data: RecordData = { ...record.data, ...change };
    for (const field of drop) delete data[field];
    return { ...record, data };
  };
  // Each case stores one odd record beside the readable state.
  const cases: [string, StoredRecord | Record<string, unknown>, string][] = [
    ['an obligation kind it does not know', withData(obligation, { kind: 'yeni_tur' }), 'bilinmeyen yükümlülük türü: yeni_tur'],
    ['a source type it does not know', { entity: 'sources', id: 'k2', data: { type: 'kripto' } }, 'bilinmeyen kaynak türü: kripto'],
    ['an entity it does not know', { entity: 'hedefler', id: 'h1', data: { a: 1 } }, 'bilinmeyen kayıt türü: hedefler'],
    ['a missing field', withData(obligation, {}, ['kind']), 'kind metin olmalı'],
    ['a field of the wrong type', withData(obligation, { installment_amount: '1000' }), 'installment_amount sayı olmalı'],
    ['a number beyond safe integers', withData(obligation, { installment_amount: 2 ** 60 }), 'installment_amount güvenli aralık dışında'],
    ['a negative amount', withData(obligation, { installment_amount: -5 }), 'installment_amount negatif olamaz'],
    ['a zero amount', withData(obligation, { installment_amount: 0 }), 'installment_amount sıfır olamaz'],
    ['the date 0000-00-00', withData(obligation, { first_date: '0000-00-00' }), 'first_date geçersiz tarih: 0000-00-00'],
    ['the date 2026-02-30', withData(obligation, { first_date: '2026-02-30' }), 'first_date geçersiz tarih: 2026-02-30'],
    ['an instalment count of 1e9', withData(obligation, { count: 1e9 }), 'count 1-1200 olmalı: 1000000000'],
    ['data that is no object', { ...obligation, data: [1, 2] }, 'kayıt verisi nesne değil'],
    ['a row the host could not read', { entity: 'obligations', id: 'o9', unreadable: 'not_json' }, 'kayıt verisi JSON değil'],
    ['a bank account', { entity: 'sources', id: 'banka', data: { type: 'bank_account' } }, 'bu sürümde gösterilmeyen kaynak türü: bank_account'],
    [
      'an official holiday',
      { entity: 'holidays', id: 'official|2026-04-23', data: { date: '2026-04-23', kind: 'official' } },
      'bu sürümde gösterilmeyen tatil türü: official',
    ],
    [
      'a statement whose card is gone',
      { entity: 'statements', id: 'st-yetim', data: { source_id: 'yok', statement_amount: 5, entered_by: 'user' } },
      'ait olduğu kayıt yok',
    ],
  ];

  it.each(cases)('%s: the rest is read, the record named and never written', async (_name, odd, reason) => {
    const oddKey = recordKey(odd as StoredRecord);
    const host = fakeHost(stored.filter((r) => recordKey(r) !== oddKey));
    const listed = [...host.records.values()];
    host.records.clear();
    const inVault = [...listed, { ...odd, updated_at: 'stored' }] as (StoredRecord & { updated_at: string })[];
    for (const r of inVault) host.records.set(recordKey(r), r);
    const before = structuredClone(host.records.get(oddKey));

    const vault = createVault(host.call);
    const loaded = await vault.store.load();
    const data = 'data' in odd ? { data: odd.data } : {};
    expect(vault.store.setAside?.()[0]).toEqual({ entity: odd.entity, id: odd.id, reason, ...data });
    expect(loaded.portfolio.cards?.map((c) => c.account.source_id)).toEqual(['k1']);
    if (oddKey === recordKey(obligation)) {
      expect(loaded.portfolio.obligations).toEqual([]);
      expect(loaded.labels.has('o1')).toBe(false);
    }

    // A change elsewhere, and the item itself made again under its id.
    const changed = withLabel(loaded, 'k1', { name: 'Yeni ad' });
    await vault.store.save({ ...changed, portfolio: { ...changed.portfolio, obligations: [testObligation('o1', 'k1')] } });
    const keys = host.writes().flatMap((w) => [...w.upserts, ...w.deletes].map(recordKey));
    expect(keys).not.toContain(oddKey);
    expect(host.records.get(oddKey)).toEqual(before);
  });

  it('sets an item aside with every record stored for it', async () => {
    const host = fakeHost(stored.map((r) => (r === cardTerms ? withData(r, { statement_day: 0 }) : r)));
    const vault = createVault(host.call);
    const loaded = await vault.store.load();
    expect(loaded.portfolio.cards).toEqual([]);
    expect(vault.store.setAside?.().map((r) => `${r.entity}/${r.id}: ${r.reason}`)).toEqual([
      'sources/k1: statement_day 1-31 olmalı: 0',
      'labels/k1: statement_day 1-31 olmalı: 0',
      'card_terms/k1|terms|start: statement_day 1-31 olmalı: 0',
    ]);
    await vault.store.save(withLabel(loaded, 'o1', { name: 'Yeni' }));
    expect(host.writes()).toEqual([{ upserts: [{ entity: 'labels', id: 'o1', data: { name: 'Yeni' } }], deletes: [] }]);
  });

  it('writes what a pass changed of the records set aside, as they came, and a later save of the state alone keeps them', async () => {
    const negative = withData(obligation, { installment_amount: -5 });
    const goal = { entity: 'hedefler', id: 'h1', data: { tutar: 5, b: [1, { z: 1, a: 2 }] } };
    const gone = { entity: 'hedefler', id: 'h2', data: { tutar: 1 } };
    const host = fakeHost([...stored.filter((r) => recordKey(r) !== recordKey(obligation)), negative, goal, gone]);
    host.records.set('obligations\u0000o9', { entity: 'obligations', id: 'o9', unreadable: 'not_json', updated_at: 'stored' } as never);
    host.records.set('obligations\u0000o8', { entity: 'obligations', id: 'o8', unreadable: 'not_text', updated_at: 'stored' } as never);
    const vault = createVault(host.call);
    const loaded = await vault.store.load();
    expect(vault.store.setAside?.().map(recordKey).sort()).toEqual(
      ['obligations\u0000o8', 'obligations\u0000o9', recordKey(goal), recordKey(gone), recordKey(obligation), 'labels\u0000o1'].sort(),
    );

    // The pass: the plan came back readable, the goal changed, h2 was deleted
    // elsewhere, a record of a new kind came, and so did o9's record.
    const arrived = { entity: 'butceler', id: 'b1', data: { z: 1, a: [2, 1] }, reason: 'bilinmeyen kayıt türü: butceler' };
    const o9 = { entity: 'obligations', id: 'o9', data: { kind: 'kira' }, reason: 'bilinmeyen yükümlülük türü: kira' };
    const changedGoal = { ...goal, data: { tutar: 6 }, reason: 'bilinmeyen kayıt türü: hedefler' };
    const passed = { ...loaded, portfolio: { ...loaded.portfolio, obligations: [testObligation('o1', 'k1')] }, labels: state.labels };
    await vault.store.save(passed, [changedGoal, arrived, o9]);
    const [write] = host.writes();
    expect(write!.upserts.map(recordKey).sort()).toEqual([recordKey(obligation), recordKey(arrived), recordKey(goal), recordKey(o9)].sort());
    expect(write!.upserts.find((r) => r.id === 'b1')!.data).toEqual(arrived.data);
    expect(write!.deletes).toEqual([{ entity: 'hedefler', id: 'h2' }]);
    expect(host.records.get('obligations\u0000o8')).toMatchObject({ unreadable: 'not_text' });
    expect(vault.store.setAside?.().map(recordKey)).toEqual(['obligations\u0000o8', recordKey(changedGoal), recordKey(arrived), recordKey(o9)]);

    // The state alone, with a record made under a set-aside key: nothing of the set-aside moves.
    const before = host.writes().length;
    await vault.store.save({ ...passed, portfolio: { ...passed.portfolio, obligations: [testObligation('o1', 'k1'), testObligation('o9', 'k1')] } });
    expect(host.writes().length).toBe(before);
    expect((await vault.store.load()).portfolio.obligations?.map((o) => o.id)).toEqual(['o1']);
    expect(host.records.get(recordKey(arrived))?.data).toEqual(arrived.data);
  });

  it('names none for a vault it reads whole, and none after a wipe', async () => {
    const host = fakeHost([...stored, { entity: 'hedefler', id: 'h1', data: {} }]);
    const vault = createVault(host.call);
    await vault.store.load();
    expect(vault.store.setAside?.()).toHaveLength(1);
    await vault.wipeVault(false);
    expect(vault.store.setAside?.()).toEqual([]);
    host.records.clear();
    for (const r of stored) host.records.set(recordKey(r), { ...r, updated_at: 'x' });
    await vault.store.load();
    expect(vault.store.setAside?.()).toEqual([]);
  });
});
