import { describe, expect, it } from 'vitest';
import { addDays, type Obligation, type Payment } from '../engine';
import type { Call } from '../test-support/fake-backend';
import {
  P,
  Q,
  cardPayment,
  contents,
  device,
  emptyState,
  ownersPortfolio,
  person,
  pass,
  share,
  sharedWorld,
  withPortfolio,
  type Device,
  type World,
} from '../test-support/sync-world';
import type { Label } from '../state/item-label';
import { SunucuHatasi } from './backend/sunucu-hatasi';
import { inviteMember, removeMember } from './members';
import { splitSyncKey } from './sync-state';

const sentRows = (calls: readonly Call[], by?: string) =>
  calls
    .filter((call) => call.method === 'POST' && call.table === 'kayitlar' && (by === undefined || call.user === by))
    .flatMap((call) => call.body as { varlik: string; id: string; silindi: boolean; sifreli: string }[]);

const rowOf = (w: World, varlik: string, id: string) => w.backend.tables.kayitlar!.find((row) => row.varlik === varlik && row.id === id);

const cardLimit = (d: Device) => d.state.portfolio.cards?.[0]?.account.limit;

function withCardLimit(d: Device, limit: number): void {
  const [entry] = d.state.portfolio.cards!;
  d.state = withPortfolio(d.state, { cards: [{ ...entry!, account: { ...entry!.account, limit } }] });
}

function withPlan(d: Device, change: Partial<Obligation> | null): void {
  const obligations = d.state.portfolio.obligations!;
  d.state = withPortfolio(d.state, {
    obligations: change === null ? obligations.filter((o) => o.id !== 'taksit') : obligations.map((o) => (o.id === 'taksit' ? { ...o, ...change } : o)),
  });
}

const strayPayment: Payment = { id: 'tahmin', target_type: 'obligation_item', target_id: 'hic-biri', paid_on: '2026-03-02', kind: 'other', amount: 5 };

describe('a pass', () => {
  it('brings the shared profile to every member, and each one’s writes back to the owner', async () => {
    const w = await sharedWorld();
    const all = contents(w.owner.state);
    for (const member of [w.editor, w.accountant, w.viewer]) expect(contents(member.state)).toEqual(all);

    withCardLimit(w.editor, 6_000_000);
    await pass(w.editor);
    const payment: Payment = { ...cardPayment, id: 'muhasebe', amount: 1_000 };
    w.accountant.state = withPortfolio(w.accountant.state, { payments: [...w.accountant.state.portfolio.payments!, payment] });
    await pass(w.accountant);
    await pass(w.owner);
    expect(cardLimit(w.owner)).toBe(6_000_000);
    expect(w.owner.state.portfolio.payments).toContainEqual(payment);
  });

  it('with nothing to send or receive yields the very state it was given', async () => {
    const w = await sharedWorld();
    const before = w.owner.state;
    const result = await pass(w.owner);
    expect([result.data, result.sent, result.received]).toEqual([before, 0, 0]);
    expect(result.data).toBe(before);
  });

  // Each rule: what happens on the devices, then what must hold.
  const rules: [string, (w: World) => Promise<void>, (w: World, since: Call[]) => void][] = [
    [
      'a viewer’s change is never sent and gives way to the next newer row',
      async (w) => {
        withCardLimit(w.viewer, 1);
        await pass(w.viewer);
        withCardLimit(w.owner, 7_000_000);
        await pass(w.owner);
        await pass(w.viewer);
      },
      (w, since) => {
        expect(sentRows(since, w.viewer.person.user.eposta)).toEqual([]);
        expect(cardLimit(w.viewer)).toBe(7_000_000);
      },
    ],
    [
      'a payment is sent once: neither a change nor its removal is sent',
      async (w) => {
        const changed = { ...cardPayment, amount: 99 };
        w.owner.state = withPortfolio(w.owner.state, { payments: [changed] });
        await pass(w.owner);
        w.owner.state = withPortfolio(w.owner.state, { payments: [] });
        await pass(w.owner);
      },
      (w, since) => {
        expect(sentRows(since)).toEqual([]);
        expect(rowOf(w, 'payments', cardPayment.id)?.silindi).toBe(false);
      },
    ],
    [
      'a local delete is sent as a tombstone and removes the record on the other devices',
      async (w) => {
        withPlan(w.owner, null);
        await pass(w.owner);
        await pass(w.editor);
      },
      (w, since) => {
        expect(sentRows(since).map((r) => [r.varlik, r.id, r.silindi, r.sifreli])).toEqual([['obligations', 'taksit', true, '-']]);
        expect(w.editor.state.portfolio.obligations).toEqual([]);
      },
    ],
    [
      'a deletion wins over a writer’s change made before it was seen, and the writer hears of it',
      async (w) => {
        withPlan(w.editor, { amount: 77_000 });
        withPlan(w.owner, null);
        await pass(w.owner);
        expect((await pass(w.editor)).notices).toEqual(['taksit diğer cihazda silindi; bu cihazdaki değişikliğin uygulanmadı']);
        await pass(w.owner);
      },
      (w) => {
        expect(rowOf(w, 'obligations', 'taksit')?.silindi).toBe(true);
        for (const d of [w.owner, w.editor]) expect(d.state.portfolio.obligations).toEqual([]);
      },
    ],
    [
      'a record made again after its deletion was seen comes back, and the deleting device hears of it',
      async (w) => {
        const plan = w.owner.state.portfolio.obligations!.find((o) => o.id === 'taksit')!;
        withPlan(w.owner, null);
        await pass(w.owner);
        await pass(w.editor);
        w.editor.state = withPortfolio(w.editor.state, { obligations: [{ ...plan, amount: 1 }] });
        await pass(w.editor);
        expect((await pass(w.owner)).notices).toEqual(['taksit diğer cihazda geri getirildi; bu cihazdaki silme geçmedi']);
      },
      (w) => {
        expect(rowOf(w, 'obligations', 'taksit')?.silindi).toBe(false);
        expect(w.owner.state.portfolio.obligations?.find((o) => o.id === 'taksit')?.amount).toBe(1);
      },
    ],
    [
      'a sync state kept before versions were learns them: its change is merged with another device’s, not refused',
      async (w) => {
        const { surumler: _kept, ...earlier } = w.owner.durum;
        w.owner.durum = earlier;
        withCardLimit(w.editor, 7_000_000);
        await pass(w.editor);
        w.owner.state = { ...w.owner.state, labels: new Map([...w.owner.state.labels, ['kart', { name: 'Yeni ad' }]]) };
        withPlan(w.owner, { amount: 1 });
        await pass(w.owner);
        await pass(w.editor);
      },
      (w) => {
        for (const d of [w.owner, w.editor]) expect([cardLimit(d), d.state.labels.get('kart')?.name, d.state.portfolio.obligations![0]!.amount]).toEqual([7_000_000, 'Yeni ad', 1]);
        expect(Object.keys(w.owner.durum.surumler ?? {})).toEqual(expect.arrayContaining(Object.keys(w.owner.durum.gonderilen)));
      },
    ],
    [
      'a row under another key version is skipped and not read again',
      async (w) => {
        const row = { birim: P, varlik: 'sources', id: 'yabanci', sifreli: 'v1.AAAA.AAAA', anahtar_surumu: 2, silindi: false };
        await w.owner.client.upsert('kayitlar', [row], 'birim,varlik,id');
        await pass(w.editor);
        await pass(w.editor);
      },
      (w, since) => {
        const surum = rowOf(w, 'sources', 'yabanci')!.surum as number;
        const reads = since.filter((c) => c.user === 'editor@example.com' && c.table === 'kayitlar');
        expect(reads.map((c) => c.query.surum)).toEqual([`gt.${surum - 1}`, `gt.${surum}`]);
        expect(w.editor.durum.birimler[P]?.son_surum).toBe(surum);
      },
    ],
    [
      'a payment placed by guess stays in the unit it was first sent under',
      async (w) => {
        const owners = [...w.owner.state.portfolio.owners!, { id: Q, name: 'İş', color: null }];
        w.owner.state = withPortfolio(w.owner.state, { owners, payments: [...w.owner.state.portfolio.payments!, strayPayment] });
        await pass(w.owner);
        w.owner.state = withPortfolio(w.owner.state, { owners: [...owners].reverse() });
        await pass(w.owner);
      },
      (w, since) => {
        expect(sentRows(since).filter((r) => r.varlik === 'payments').map((r) => r.id)).toEqual(['tahmin']);
        const keys = Object.keys(w.owner.durum.gonderilen).filter((key) => key.endsWith('|payments|tahmin'));
        expect(keys.map((key) => splitSyncKey(key)?.unit)).toEqual([P]);
      },
    ],
    [
      'a member removed from a unit loses its records at the next pass',
      async (w) => {
        w.backend.tables.uyelikler = w.backend.tables.uyelikler!.filter((row) => row.kullanici !== w.viewer.person.user.id);
        await pass(w.viewer);
      },
      (w) => {
        expect(contents(w.viewer.state)).toEqual([]);
        expect(w.viewer.durum.birimler).toEqual({});
        expect(w.viewer.durum.gonderilen).toEqual({});
      },
    ],
  ];

  it.each(rules)('%s', async (_, act, check) => {
    const w = await sharedWorld();
    const from = w.backend.calls.length;
    await act(w);
    check(w, w.backend.calls.slice(from));
  });

  it.each([
    ['the memberships', 'uyelikler', '<html>Bakımdayız</html>'],
    ['a page of records', 'kayitlar', { rows: [] }],
    ['a list holding something else than rows', 'uyelikler', [null]],
  ])('an answer for %s that is not a list of rows fails the pass and changes nothing', async (_, table, reply) => {
    const w = await sharedWorld();
    withPlan(w.editor, { amount: 1 });
    const before = structuredClone(w.editor.durum);
    const from = w.backend.calls.length;
    w.editor.fault = (call) => (call.method === 'GET' && call.table === table ? { reply } : undefined);
    await expect(pass(w.editor)).rejects.toThrow('Sunucunun yanıtı anlaşılamadı.');
    expect(w.editor.durum).toEqual(before);
    expect(w.backend.calls.slice(from).filter((c) => c.method !== 'GET')).toEqual([]);
  });
});

describe('two computers changing one label offline', () => {
  const relabel = (d: Device, change: ((label: Label) => Label) | null) => {
    const labels = new Map(d.state.labels);
    if (change === null) labels.delete('kart');
    else labels.set('kart', change(labels.get('kart')!));
    d.state = { ...d.state, labels };
  };
  const renamed = (label: Label): Label => ({ ...label, name: 'Yeni ad' });
  const archived = (label: Label): Label => ({ ...label, archived: true });
  const trashed = (label: Label): Label => ({ ...label, silindi: '2026-03-14' });

  // The first computer passes first, the second after it; then the label
  // both end with, and what each was told, once.
  it.each<[string, ((label: Label) => Label) | null, ((label: Label) => Label) | null, Label | undefined, string[], string[]]>([
    ['rename, then archive: both kept', renamed, archived, { name: 'Yeni ad', archived: true }, [], []],
    [
      'trash, then rename: the item stays in the trash with the new name',
      trashed,
      renamed,
      { name: 'Yeni ad', silindi: '2026-03-14' },
      [],
      ['Yeni ad diğer cihazda çöp kutusuna taşındı; bu cihazdaki değişikliğin de onunla çöp kutusunda'],
    ],
    ['delete, then edit: the deletion wins', null, renamed, undefined, [], ['Yeni ad diğer cihazda silindi; bu cihazdaki değişikliğin uygulanmadı']],
    ['edit, then delete: the deletion wins', renamed, null, undefined, ['Yeni ad diğer cihazda silindi; bu cihazdaki değişikliğin uygulanmadı'], []],
  ])('%s', async (_, first, second, label, toldFirst, toldSecond) => {
    const w = await sharedWorld();
    const other = device(w.backend, w.owner.person);
    await pass(other);
    relabel(w.owner, first);
    relabel(other, second);
    const told = new Map<Device, string[]>([
      [w.owner, []],
      [other, []],
    ]);
    const counting = async (d: Device) => told.get(d)!.push(...(await pass(d)).notices);
    // Said once: the passes after these bring nothing more.
    for (const d of [w.owner, other, w.owner, other, w.owner]) await counting(d);
    expect([told.get(w.owner), told.get(other)]).toEqual([toldFirst, toldSecond]);
    expect(contents(w.owner.state)).toEqual(contents(other.state));
    expect(w.owner.state.labels.get('kart')).toEqual(label);
  });

  it('a computer’s own change coming back, and a change of another computer it never touched, are told of to neither', async () => {
    const w = await sharedWorld();
    const other = device(w.backend, w.owner.person);
    await pass(other);
    relabel(w.owner, renamed);
    await pass(w.owner);
    expect((await pass(w.owner)).notices).toEqual([]);
    expect((await pass(other)).notices).toEqual([]);
    expect(other.state.labels.get('kart')?.name).toBe('Yeni ad');
  });
});

describe('telling of a change another computer replaced', () => {
  const withCardInactive = (d: Device) => {
    const [entry] = d.state.portfolio.cards!;
    d.state = withPortfolio(d.state, { cards: [{ ...entry!, account: { ...entry!.account, inactive: true } }] });
  };
  const renameCard = (d: Device, name: string) => {
    d.state = { ...d.state, labels: new Map([...d.state.labels, ['kart', { name }]]) };
  };
  type Step = (one: Device, other: Device) => void | Promise<void>;
  const passOne: Step = async (one) => void (await pass(one));
  const passOther: Step = async (_one, other) => void (await pass(other));
  const limitNow = (d: Device) => d.state.portfolio.cards![0]!.account.limit;
  const inactiveNow = (d: Device) => d.state.portfolio.cards![0]!.account.inactive === true;
  const planNow = (d: Device) => d.state.portfolio.obligations?.find((o) => o.id === 'taksit')?.amount;

  // Steps taken in order by one person's two computers, both up to date at
  // the start; then what each was told of a change of its own that went,
  // over these passes and two more each, and the card's limit, whether it is
  // in use and the plan's amount both end with.
  it.each<[string, Step[], string[], string[], [number | undefined, boolean, number | undefined]]>([
    [
      'both change the card limit offline: the last to send wins, and the first hears the new value',
      [(one, other) => (withCardLimit(one, 6_000_000), withCardLimit(other, 7_000_000)), passOne, passOther],
      ["Kart: limiti diğer cihazda '70.000 TL' olarak değişti"],
      [],
      [7_000_000, false, 50_000],
    ],
    [
      'both change the card offline, one its limit, the other whether it is in use: both kept',
      [(one, other) => (withCardLimit(one, 6_000_000), withCardInactive(other)), passOne, passOther],
      [],
      [],
      [6_000_000, true, 50_000],
    ],
    [
      'one deletes the plan while the other changes it, and sends first: the deletion wins',
      [(one, other) => (withPlan(one, null), withPlan(other, { amount: 1 })), passOne, passOther],
      [],
      ['taksit diğer cihazda silindi; bu cihazdaki değişikliğin uygulanmadı'],
      [5_000_000, false, undefined],
    ],
    [
      'the other changes the card limit, the plan amount and the card name while this one changes nothing',
      [(_one, other) => (withCardLimit(other, 7_000_000), withPlan(other, { amount: 1 }), renameCard(other, 'Yeni ad')), passOther],
      [],
      [],
      [7_000_000, false, 1],
    ],
    [
      'this one changed the limit, its change came back, and the other changes the limit again: told the new value',
      [(one) => withCardLimit(one, 6_000_000), passOne, passOne, passOther, (_one, other) => withCardLimit(other, 7_000_000), passOther],
      ["Kart: limiti diğer cihazda '70.000 TL' olarak değişti"],
      [],
      [7_000_000, false, 50_000],
    ],
    [
      'the other changes whether the card is in use on top of this one’s new limit',
      [(one) => withCardLimit(one, 6_000_000), passOne, passOther, (_one, other) => withCardInactive(other), passOther],
      [],
      [],
      [6_000_000, true, 50_000],
    ],
    ['this one’s own change comes back', [(one) => withCardLimit(one, 6_000_000), passOne, passOne], [], [], [6_000_000, false, 50_000]],
    [
      'both change at once, one the card limit, the other the plan: both changes are kept',
      [(one, other) => (withCardLimit(one, 6_000_000), withPlan(other, { amount: 1 })), passOne, passOther],
      [],
      [],
      [6_000_000, false, 1],
    ],
  ])('%s', async (_name, steps, toldOne, toldOther, [limit, inactive, plan]) => {
    const w = await sharedWorld();
    const one = w.owner;
    const other = device(w.backend, one.person);
    await pass(other);
    await pass(one);
    const told = new Map<Device, string[]>([
      [one, []],
      [other, []],
    ]);
    const counting = async (d: Device) => told.get(d)!.push(...(await pass(d)).notices);
    for (const step of steps) {
      if (step === passOne) await counting(one);
      else if (step === passOther) await counting(other);
      else await step(one, other);
    }
    for (let k = 0; k < 2; k++) for (const d of [one, other]) await counting(d);
    expect([told.get(one), told.get(other)]).toEqual([toldOne, toldOther]);
    expect(contents(one.state)).toEqual(contents(other.state));
    expect([limitNow(one), inactiveNow(one), planNow(one)]).toEqual([limit, inactive, plan]);
  });
});

describe('turning sync on and creating units', () => {
  it('turning sync on again after signing in anew creates no unit and finds the old ones', async () => {
    const w = await sharedWorld();
    const again = device(w.backend, w.owner.person, w.owner.state);
    again.durum = { ...again.durum, acik: false };
    const from = w.backend.calls.length;
    await share(again);
    expect(w.backend.calls.slice(from).map((c) => `${c.method} ${c.table}`)).toEqual(['GET uyelikler', 'GET birimler']);
    await pass(again);
    expect(again.durum.birimler[P]?.rol).toBe('sahip');
    expect(contents(again.state)).toEqual(contents(w.owner.state));
  });

  it.each([
    ['an empty vault', emptyState(), 0],
    ['only the built-in first profile', withPortfolio(emptyState(), { owners: [{ id: 'kisisel', name: 'Kişisel', color: null }] }), 0],
    ['a profile of its own holding a card', { portfolio: ownersPortfolio({ owners: [{ id: 'kisisel', name: 'İş', color: null }] }), labels: new Map() }, 1],
  ])('a computer joining an account whose units exist, with %s, adds only profiles that hold something', async (_, state, added) => {
    const w = await sharedWorld();
    const units = w.backend.tables.birimler!.length;
    const second = device(w.backend, w.owner.person, state);
    second.durum = { ...second.durum, acik: false };
    await share(second);
    await pass(second);
    await pass(w.owner);
    expect(w.backend.tables.birimler!.length).toBe(units + added);
    for (const d of [second, w.owner]) {
      expect(d.state.portfolio.owners?.map((o) => o.name)).toEqual(added === 0 ? ['Ev'] : ['Ev', 'İş']);
    }
  });

  it('after a switch to another account, the profiles become that account’s units, with new keys, and reach its other computer', async () => {
    const w = await sharedWorld();
    const other = await person(w.backend, 'baska');
    const switched = device(w.backend, other, w.owner.state);
    switched.durum = { ...switched.durum, acik: false };
    const renamed = await share(switched);
    const [unit] = Object.keys(switched.durum.birimler);
    expect(unit).toBeDefined();
    expect(unit).not.toBe(P);
    expect(switched.state.portfolio.owners?.map((o) => o.id)).toEqual([unit]);
    // Told, so that the profile's record moves to its new id as it is stored.
    expect(renamed).toEqual(new Map([[P, unit]]));
    expect((await pass(switched)).sent).toBeGreaterThan(0);

    const second = device(w.backend, other);
    second.durum = { ...second.durum, acik: false };
    await share(second);
    await pass(second);
    expect(contents(second.state)).toEqual(contents(switched.state));
    // The first account's unit is left as it was.
    expect(w.backend.tables.uyelikler!.filter((m) => m.birim === P && m.kullanici === other.user.id)).toEqual([]);
  });

  it('switching accounts A → B → A and back to B takes each account’s own unit again: one unit per profile, on both computers of A', async () => {
    const w = await sharedWorld();
    const a = w.owner.person;
    const b = await person(w.backend, 'baska');
    const second = device(w.backend, a);
    await pass(second);
    // One computer, its profile ids as it goes from account to account.
    let computer: Device = w.owner;
    const switchTo = async (who: typeof a) => {
      const next = device(w.backend, who, computer.state);
      next.durum = { ...next.durum, acik: false };
      next.formerIds = computer.formerIds;
      await share(next);
      await pass(next);
      computer = next;
    };
    await switchTo(b);
    const bUnit = computer.state.portfolio.owners![0]!.id;
    expect(bUnit).not.toBe(P);
    await switchTo(a);
    expect(computer.state.portfolio.owners!.map((o) => o.id)).toEqual([P]);
    await switchTo(b);
    expect(computer.state.portfolio.owners!.map((o) => o.id)).toEqual([bUnit]);
    await switchTo(a);
    await pass(second);

    const unitsOf = (who: typeof a) => w.backend.tables.uyelikler!.filter((m) => m.kullanici === who.user.id).map((m) => m.birim);
    expect(unitsOf(a)).toEqual([P]);
    expect(unitsOf(b)).toEqual([bUnit]);
    for (const d of [computer, second]) {
      expect(d.state.portfolio.owners!.map((o) => `${o.id} ${o.name}`)).toEqual([`${P} Ev`]);
      expect(d.state.portfolio.cards!.map((c) => `${c.account.source_id} ${c.owner_id}`)).toEqual([`kart ${P}`]);
    }
    expect(contents(second.state)).toEqual(contents(computer.state));
  });

  const failFirstMembership = (d: Device) => {
    let failed = false;
    d.fault = (call) => {
      if (!failed && call.method === 'POST' && call.table === 'uyelikler') {
        failed = true;
        throw new SunucuHatasi(0, 'ag', 'Sunucuya ulaşılamadı; internet bağlantını kontrol et.');
      }
    };
  };

  it.each([
    ['turning sharing on', async (d: Device) => share(d)],
    ['a pass for a profile added later', async (d: Device) => void (await pass(d))],
  ])('a unit left without its creator’s membership by %s gets it at the next try', async (_, step) => {
    const w = await sharedWorld();
    const later = device(w.backend, w.owner.person, withPortfolio(w.owner.state, { owners: [{ id: Q, name: 'İş', color: null }] }));
    later.durum = { ...w.owner.durum, birimler: {}, gonderilen: {} };
    failFirstMembership(later);
    await expect(step(later)).rejects.toBeInstanceOf(SunucuHatasi);
    expect(w.backend.tables.birimler!.map((u) => u.id)).toContain(Q);
    await step(later);
    await pass(later);
    expect(later.durum.birimler[Q]).toMatchObject({ rol: 'sahip', anahtar_surumu: 1 });
    expect(w.backend.tables.uyelikler!.filter((m) => m.birim === Q && m.kullanici === w.owner.person.user.id)).toHaveLength(1);
    expect(w.backend.tables.kayitlar!.some((row) => row.birim === Q && row.varlik === 'owners')).toBe(true);
  });
});

describe('removing a member moves the unit to a new key', () => {
  // A fault makes one call of the removal fail; then the unit's key version
  // to expect, and whether the member is gone. A removal broken off before
  // the member's row is deleted leaves the member in, to be removed again.
  const steps: [string, (call: Call, seen: Map<string, number>) => boolean, number, boolean][] = [
    ['nothing fails', () => false, 2, true],
    ['the owner’s own new key fails', (c) => c.method === 'PATCH' && c.table === 'uyelikler', 1, false],
    ['the member’s removal fails', (c) => c.method === 'DELETE', 2, false],
    ['the unit’s new version fails', (c) => c.method === 'PATCH' && c.table === 'birimler', 2, true],
    ['the second batch of rewritten rows fails', (c, seen) => c.method === 'POST' && c.table === 'kayitlar' && seen.get('POST kayitlar') === 2, 2, true],
    ['the other members’ keys fail', (c, seen) => c.method === 'PATCH' && c.table === 'uyelikler' && seen.get('PATCH uyelikler') === 2, 2, true],
  ];

  it.each(steps)('%s: after the owner’s next pass every member reads every row', async (name, failsAt, version, removed) => {
    // More records than one batch, so that a rewrite can break off half-way.
    const rates = Array.from({ length: 250 }, (_, k) => ({ unit: 'USD' as const, rate_try: 3_000 + k, as_of: addDays('2025-01-01', k), source: 'user' as const }));
    const w = await sharedWorld(ownersPortfolio({ fx_rates: rates }));
    await inviteMember(w.owner.client, P, 'yeni@example.com', 'muhasebeci');
    const all = contents(w.owner.state);
    const seen = new Map<string, number>();
    w.owner.fault = (call) => {
      const kind = `${call.method} ${call.table}`;
      seen.set(kind, (seen.get(kind) ?? 0) + 1);
      if (failsAt(call, seen)) throw new SunucuHatasi(0, 'ag', 'Sunucuya ulaşılamadı; internet bağlantını kontrol et.');
    };
    const next = await removeMember(w.owner.client, w.owner.durum, P, ` ${w.viewer.person.user.eposta.toUpperCase()}`).catch((e: unknown) => {
      if (!(e instanceof SunucuHatasi)) throw e;
      return null;
    });
    w.owner.fault = undefined;
    expect(next === null).toBe(name !== 'nothing fails');
    if (next) w.owner.durum = next;

    for (const d of [w.owner, w.editor, w.accountant, w.viewer]) await pass(d);
    expect(w.backend.tables.birimler!.find((u) => u.id === P)?.anahtar_surumu).toBe(version);
    expect(w.backend.tables.kayitlar!.filter((row) => row.birim === P && row.anahtar_surumu !== version)).toEqual([]);
    const members = removed ? [w.owner, w.editor, w.accountant] : [w.owner, w.editor, w.accountant, w.viewer];
    for (const member of members) {
      expect(member.durum.birimler[P]?.anahtar_surumu).toBe(version);
      expect(contents(member.state)).toEqual(all);
    }
    if (removed) expect(contents(w.viewer.state)).toEqual([]);
    expect(w.backend.tables.uyelikler!.find((m) => m.eposta === 'yeni@example.com')?.sarili_anahtar).toBeNull();
  });

  it('only an owner may remove a member', async () => {
    const w = await sharedWorld();
    await expect(removeMember(w.editor.client, w.editor.durum, P, w.viewer.person.user.eposta)).rejects.toThrow(
      'Üyeyi yalnız yönetici çıkarabilir.',
    );
  });
});
