// @vitest-environment happy-dom
import { render, type ComponentChildren } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  useAppActions,
  useAppNavigation,
  useAppState,
  type AppActions,
  type AppNavigation,
  type AppStateValue,
} from '../state/app-context';
import type { Layer } from '../state/layer';
import { AppProvider } from './app-provider';
import type { Label } from '../state/item-label';
import type { AppState, HeldRecord, Store } from '../state/store';
import { VaultError } from '../storage/vault-error';
import { deferred } from '../test-support/test-deferred';


const named = (...names: string[]): AppState => ({
  portfolio: {},
  labels: new Map<string, Label>(names.map((n) => [n, { name: n }])),
});
const withName = (name: string) => (s: AppState): AppState => ({
  ...s,
  labels: new Map([...s.labels, [name, { name }]]),
});
const names = (s: AppState | undefined) => [...(s?.labels.keys() ?? [])];

// A store over one state in memory. `failSaves` makes the next saves fail;
// `holdLoads` makes loads wait for `releaseLoad`.
function memoryStore(initial: AppState) {
  let vault = initial;
  const saved: AppState[] = [];
  const gates: { resolve(v: void): void }[] = [];
  const control = { failSaves: 0, failLoads: 0, holdLoads: false };
  const store: Store = {
    kind: 'deneme',
    load: async () => {
      // What the vault holds when the load starts is what it reads.
      const read = vault;
      if (control.holdLoads) {
        const gate = deferred<void>();
        gates.push(gate);
        await gate.promise;
      }
      if (control.failLoads > 0) {
        control.failLoads -= 1;
        throw new VaultError('io');
      }
      return read;
    },
    save: async (state) => {
      if (control.failSaves > 0) {
        control.failSaves -= 1;
        throw new VaultError('db');
      }
      vault = state;
      saved.push(state);
    },
    yerel: { oku: async () => null, yaz: async () => {} },
  };
  return { store, saved, control, releaseLoad: () => gates.shift()?.resolve(), vault: () => vault };
}

let root: HTMLElement;
let appState: AppStateValue | undefined;
let navigation: AppNavigation | undefined;
let actions: AppActions | undefined;

function Probe() {
  appState = useAppState();
  navigation = useAppNavigation();
  actions = useAppActions();
  return <p class="probe">{names(appState.ham).join(',')}</p>;
}

async function mount(store: Store, others?: ComponentChildren) {
  await act(async () => {
    render(
      <AppProvider store={store}>
        <Probe />
        {others}
      </AppProvider>,
      root,
    );
  });
  // The load settles after the first render: let its render and effects run.
  await act(async () => {});
}

async function run<T>(action: () => Promise<T>): Promise<T> {
  let out!: T;
  await act(async () => {
    out = await action();
  });
  return out;
}

beforeEach(() => {
  root = document.createElement('div');
  document.body.append(root);
  appState = undefined;
  navigation = undefined;
  actions = undefined;
});

afterEach(() => {
  render(null, root);
  root.remove();
});

const banner = () => root.querySelector('.kayit-hatasi')?.textContent ?? null;

describe('AppProvider: loading', () => {
  it('shows a busy placeholder, then the children', async () => {
    const gate = deferred<AppState>();
    const store: Store = { kind: 'deneme', load: () => gate.promise, save: async () => {}, yerel: memoryStore(named()).store.yerel };
    await mount(store);
    expect(root.innerHTML).toBe('<div class="loading" aria-busy="true"></div>');
    await act(async () => gate.resolve(named('a')));
    expect(root.querySelector('.probe')?.textContent).toBe('a');
  });

  it.each<[string, unknown, string]>([
    ['a vault error', new VaultError('in_use'), 'Pelko başka bir pencerede açık. O pencereyi kullanın ya da kapatıp yeniden deneyin.'],
    ['a failure without a value', undefined, 'bilinmeyen hata'],
  ])('shows the open-failure screen for %s', async (_name, failure, text) => {
    const store: Store = { ...memoryStore(named()).store, load: () => Promise.reject(failure) };
    await mount(store);
    expect(root.querySelector('.kk-metin')?.textContent).toBe(text);
    expect(root.querySelector('.probe')).toBeNull();
  });

  it('says how many records the load set aside, beside the data it read, until closed', async () => {
    const setAside = [
      { entity: 'obligations', id: 'x', reason: 'bilinmeyen yükümlülük türü: yeni' },
      { entity: 'labels', id: 'x', reason: 'bilinmeyen yükümlülük türü: yeni' },
    ];
    await mount({ ...memoryStore(named('a')).store, setAside: () => setAside });
    expect(root.querySelector('.probe')?.textContent).toBe('a');
    const notice = root.querySelector('.ayrik-kayit');
    expect(notice?.querySelector('p')?.textContent).toBe(
      'Okunamayan 2 kayıt ayrı tutuldu. Bu kayıtlar silinmedi, kasada olduğu gibi duruyor ve yedeğe girer.',
    );
    // A backup is offered only where a vault stands behind the state.
    expect([...notice!.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Kapat']);
    await act(async () => notice!.querySelector<HTMLButtonElement>('button.ghost')!.click());
    expect(root.querySelector('.ayrik-kayit')).toBeNull();
  });

  it('counts what a sync pass set aside in the same notice: back when more, fewer in an open one, a closed one kept closed', async () => {
    const held = (n: number): HeldRecord[] =>
      Array.from({ length: n }, (_, k) => ({ entity: 'hedefler', id: `h${k}`, reason: 'bilinmeyen kayıt türü: hedefler', data: {} }));
    const memory = memoryStore(named('a'));
    let setAside = held(1);
    const given: unknown[] = [];
    await mount({
      ...memory.store,
      save: async (state, list) => {
        given.push(list);
        if (list) setAside = [...list];
        await memory.store.save(state);
      },
      setAside: () => setAside,
    });
    const notice = () => root.querySelector('.ayrik-kayit p')?.textContent?.match(/\d+/)?.[0] ?? null;
    const passBrings = (n: number, name: string) => run(() => actions!.update(withName(name), { denetimsiz: true, setAside: held(n) }));
    expect(notice()).toBe('1');
    await act(async () => root.querySelector<HTMLButtonElement>('.ayrik-kayit button.ghost')!.click());
    await run(() => actions!.update(withName('kullanici')));
    expect([notice(), given]).toEqual([null, [undefined]]);
    await passBrings(3, 'b');
    expect([notice(), given[1]]).toEqual(['3', held(3)]);
    await passBrings(2, 'c');
    expect(notice()).toBe('2');
    await act(async () => root.querySelector<HTMLButtonElement>('.ayrik-kayit button.ghost')!.click());
    await passBrings(1, 'd');
    await passBrings(1, 'e');
    expect(notice()).toBeNull();
    await passBrings(2, 'f');
    expect(notice()).toBe('2');
  });

  it('shows no such notice when the store read everything', async () => {
    await mount({ ...memoryStore(named('a')).store, setAside: () => [] });
    expect(root.querySelector('.ayrik-kayit')).toBeNull();
  });

  it.each([
    ['useAppState', useAppState],
    ['useAppNavigation', useAppNavigation],
    ['useAppActions', useAppActions],
  ] as const)('fails %s outside the provider', async (name, hook) => {
    let error: unknown;
    function Outside() {
      try {
        hook();
      } catch (e) {
        error = e;
      }
      return null;
    }
    await act(async () => render(<Outside />, root));
    expect((error as Error).message).toBe(`${name} AppProvider dışında`);
  });
});

describe('AppProvider: update', () => {
  it.each<{
    name: string;
    change: (s: AppState) => AppState;
    check?: (current: AppState, next: AppState) => string | null;
    denetimsiz?: boolean;
    failSaves?: number;
    failLoads?: number;
    result: boolean;
    shown: string[];
    saves: number;
    banner: string | null;
  }>([
    { name: 'a change is shown and saved', change: withName('b'), result: true, shown: ['a', 'b'], saves: 1, banner: null },
    { name: 'no change saves nothing', change: (s) => s, result: true, shown: ['a'], saves: 0, banner: null },
    {
      name: 'the write check refuses',
      change: withName('b'),
      check: () => 'Bu profilde yazma yetkin yok.',
      result: false,
      shown: ['a'],
      saves: 0,
      banner: 'Son değişiklik kaydedilemedi: Bu profilde yazma yetkin yok.Kapat',
    },
    {
      name: 'denetimsiz skips the write check',
      change: withName('b'),
      check: () => 'hayır',
      denetimsiz: true,
      result: true,
      shown: ['a', 'b'],
      saves: 1,
      banner: null,
    },
    {
      name: 'a failed save shows the banner and the vault again',
      change: withName('b'),
      failSaves: 1,
      result: false,
      shown: ['a'],
      saves: 0,
      banner: 'Son değişiklik kaydedilemedi: Veri dosyası okunurken ya da yazılırken hata oluştu.Kapat',
    },
    {
      name: 'when the reload fails too the change stays on screen',
      change: withName('b'),
      failSaves: 1,
      failLoads: 1,
      result: false,
      shown: ['a', 'b'],
      saves: 0,
      banner: 'Son değişiklik kaydedilemedi: Veri dosyası okunurken ya da yazılırken hata oluştu.Kapat',
    },
  ])('$name', async (c) => {
    const fake = memoryStore(named('a'));
    await mount(fake.store);
    if (c.check) actions!.setYazmaDenetimi(c.check);
    fake.control.failSaves = c.failSaves ?? 0;
    fake.control.failLoads = c.failLoads ?? 0;
    expect(await run(() => actions!.update(c.change, { denetimsiz: c.denetimsiz ?? false }))).toBe(c.result);
    expect(names(appState!.ham)).toEqual(c.shown);
    expect(fake.saved).toHaveLength(c.saves);
    expect(banner()).toBe(c.banner);
  });

  it('builds changes issued back to back on each other and saves them in order', async () => {
    const fake = memoryStore(named('a'));
    await mount(fake.store);
    await run(() => Promise.all([actions!.update(withName('b')), actions!.update(withName('c'))]));
    expect(fake.saved.map(names)).toEqual([
      ['a', 'b'],
      ['a', 'b', 'c'],
    ]);
  });

  it('yields false while no state is loaded', async () => {
    const fake = memoryStore(named('a'));
    await mount(fake.store);
    const update = actions!.update;
    const pending: Store = { ...fake.store, load: () => new Promise(() => {}) };
    await mount(pending);
    expect(await run(() => update(withName('b')))).toBe(false);
    expect(fake.saved).toEqual([]);
  });

  it('closes the banner with its button', async () => {
    const fake = memoryStore(named('a'));
    await mount(fake.store);
    fake.control.failSaves = 1;
    await run(() => actions!.update(withName('b')));
    await act(async () => root.querySelector<HTMLButtonElement>('.kayit-hatasi button.ghost')!.click());
    expect(banner()).toBeNull();
  });

  it('keeps a change made while the reload after a failed save runs', async () => {
    const fake = memoryStore(named('a'));
    await mount(fake.store);
    fake.control.failSaves = 1;
    fake.control.holdLoads = true;
    let first!: Promise<boolean>;
    await act(async () => {
      first = actions!.update(withName('x'));
    });
    // The save of x has failed and the reload is waiting; b is made meanwhile.
    const second = run(() => actions!.update(withName('b')));
    await act(async () => fake.releaseLoad());
    expect(await first).toBe(false);
    expect(await second).toBe(true);
    expect(names(appState!.ham)).toContain('b');
    // The next change must not take b out of the vault.
    await run(() => actions!.update(withName('c')));
    expect(names(fake.vault())).toEqual(expect.arrayContaining(['b', 'c']));
  });
});

describe('AppProvider: navigation and context', () => {
  // Each case opens the layers in turn, then closes until nothing is open,
  // noting the layer open after every close.
  it.each<[string, Layer[], (Layer | null)[]]>([
    [
      'a detail drawer opened from the archive page goes back to that page, then to nothing',
      [{ type: 'settings' }, { type: 'settings', sayfa: 'arsiv' }, { type: 'detail', ref: 'k1', geri: { type: 'settings', sayfa: 'arsiv' } }],
      [{ type: 'settings', sayfa: 'arsiv' }, null],
    ],
    ['the tour opened from the wizard goes back to the wizard', [{ type: 'sihirbaz' }, { type: 'tur', geri: { type: 'sihirbaz' } }], [{ type: 'sihirbaz' }, null]],
    ['a layer without geri leaves nothing open', [{ type: 'add' }], [null]],
    ['an opened layer replaces the open one, which is gone', [{ type: 'settings' }, { type: 'hizli', mod: 'odeme' }], [null]],
  ])('%s', async (_name, opened, afterEachClose) => {
    await mount(memoryStore(named()).store);
    for (const layer of opened) await act(async () => navigation!.open(layer));
    const seen: (Layer | null)[] = [];
    for (let k = 0; k < afterEachClose.length; k++) {
      await act(async () => navigation!.close());
      seen.push(navigation!.katman);
    }
    expect(seen).toEqual(afterEachClose);
  });

  it('does not draw a component that only acts again when the state or the navigation changes', async () => {
    let drawn = 0;
    function ActsOnly() {
      useAppActions();
      drawn += 1;
      return null;
    }
    await mount(memoryStore(named('a')).store, <ActsOnly />);
    const before = drawn;
    await run(() => actions!.update(withName('b')));
    await act(async () => navigation!.open({ type: 'add' }));
    // The probe, which reads both, was drawn with the change and the layer.
    expect([root.querySelector('.probe')!.textContent, navigation!.katman]).toEqual(['a,b', { type: 'add' }]);
    expect(drawn).toBe(before);
  });

  it('opens the calendar on a day, and clears the day without leaving the tab', async () => {
    await mount(memoryStore(named()).store);
    expect(navigation!.sekme).toBe('bugun');
    await act(async () => navigation!.takvimdeAc('2026-05-04'));
    expect([navigation!.sekme, navigation!.takvimGun]).toEqual(['takvim', '2026-05-04']);
    await act(async () => navigation!.setSekme('analiz'));
    await act(async () => navigation!.takvimdeAc(null));
    expect([navigation!.sekme, navigation!.takvimGun]).toEqual(['analiz', null]);
  });

  it.each<[string, AppState['portfolio'], string, string]>([
    ['no profiles', {}, 'tumu', 'kisisel'],
    [
      'the first profile that is not archived',
      {
        owners: [
          { id: 'eski', name: 'Eski', color: null, archived: true },
          { id: 'is', name: 'İş', color: null },
        ],
      },
      'tumu',
      'is',
    ],
    ['the chosen profile', { owners: [{ id: 'is', name: 'İş', color: null }] }, 'ev', 'ev'],
  ])('gives new items the owner of %s', async (_name, portfolio, sahip, owner) => {
    await mount(memoryStore({ portfolio, labels: new Map() }).store);
    await act(async () => navigation!.setSahip(sahip));
    expect(appState!.yeniSahip).toBe(owner);
  });

  it('uses the sample day with the demo store', async () => {
    await mount({ ...memoryStore(named()).store, kind: 'memory' });
    expect(appState!.ctx.today).toBe('2026-11-14');
  });

  it('purges expired trash once after loading, whatever the write check says', async () => {
    const trashed: AppState = {
      portfolio: { obligations: [{ id: 'o1', kind: 'recurring', source_id: null, amount: 1, first_date: '2020-01-01', count: null, end_date: null, billed_count: null }] },
      labels: new Map<string, Label>([['o1', { name: 'Eski fatura', silindi: '2020-01-01' }]]),
    };
    const fake = memoryStore(trashed);
    await mount(fake.store);
    expect(fake.saved).toHaveLength(1);
    expect(appState!.ham.portfolio.obligations).toEqual([]);
    await run(() => actions!.update(withName('b')));
    expect(fake.saved).toHaveLength(2);
  });
});
