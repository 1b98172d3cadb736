// One person's two computers, O and N, both up to date, each changing the
// same bill or card before it has seen the other's change, over the network
// as it may be: both online, O's write landing between N's pull and its
// push; N offline while O syncs; O's write stored and its answer lost.
// Nothing either typed is lost unless both typed the same field: then the
// last to write wins on both and the other is told, naming the item and the
// field. A bill put in the trash stays there with the other's edit in it.

import { describe, expect, it } from 'vitest';
import type { IsoDate } from '../engine';
import { setCardLimit } from '../state/mutations';
import type { AppState } from '../state/store';
import { moveToTrash } from '../state/trash';
import { computersOfEachTest, type Computer } from '../test-support/sync-computer';
import { P, cardLimit, contents, ownersPortfolio, withPortfolio } from '../test-support/sync-world';
import { SunucuHatasi } from './backend/sunucu-hatasi';

const twoComputers = computersOfEachTest();

const today: IsoDate = '2026-03-15';

const start: AppState = {
  portfolio: ownersPortfolio({
    obligations: [{ id: 'kira', owner_id: P, kind: 'recurring', source_id: null, amount: 1_500_000, first_date: '2026-01-05', count: null, end_date: null, billed_count: null }],
  }),
  labels: new Map([
    ['kart', { name: 'Kart', updated_at: '2026-03-01' }],
    ['kira', { name: 'Kira', updated_at: '2026-03-01' }],
  ]),
};

type Edit = (state: AppState) => AppState;

// Edits as the app makes them: each one touches the item's label.
const renamed = (id: string, name: string): Edit => (s) => ({ ...s, labels: new Map(s.labels).set(id, { ...s.labels.get(id)!, name, updated_at: today }) });
const billAmount = (amount: number): Edit => (s) => ({
  ...withPortfolio(s, { obligations: s.portfolio.obligations!.map((o) => (o.id === 'kira' ? { ...o, amount } : o)) }),
  labels: new Map(s.labels).set('kira', { ...s.labels.get('kira')!, updated_at: today }),
});
const limited = (limit: number): Edit => (s) => setCardLimit(s, 'kart', limit, today);
const trashed = (id: string): Edit => (s) => moveToTrash(s, id, today);

const name = (s: AppState, id: string) => s.labels.get(id)?.name;
const bill = (s: AppState) => s.portfolio.obligations!.find((o) => o.id === 'kira')?.amount;

interface Case {
  what: string;
  o: Edit;
  n: Edit;
  /** What both computers show after it, the winner of a field both typed given by who wrote last. */
  shows: (s: AppState, last: 'O' | 'N') => void;
  /** What each is told, by who wrote last. */
  told: (last: 'O' | 'N') => { O: string[]; N: string[] };
}

const cases: Case[] = [
  {
    what: 'the same field',
    o: renamed('kira', 'Kira (O)'),
    n: renamed('kira', 'Kira (N)'),
    shows: (s, last) => expect(name(s, 'kira')).toBe(`Kira (${last})`),
    told: (last) =>
      last === 'N'
        ? { O: ["Kira: adı diğer cihazda 'Kira (N)' olarak değişti"], N: [] }
        : { O: [], N: ["Kira (N): adı diğer cihazda 'Kira (O)' olarak değişti"] },
  },
  {
    what: 'different fields',
    o: renamed('kira', 'Kira (O)'),
    n: billAmount(123_400),
    shows: (s) => expect([name(s, 'kira'), bill(s)]).toEqual(['Kira (O)', 123_400]),
    told: () => ({ O: [], N: [] }),
  },
  {
    what: 'a field and the label another field’s edit touches',
    o: renamed('kart', 'Kart (O)'),
    n: limited(6_000_000),
    shows: (s) => expect([name(s, 'kart'), cardLimit(s)]).toEqual(['Kart (O)', 6_000_000]),
    told: () => ({ O: [], N: [] }),
  },
  {
    what: 'an edit of a bill the other puts in the trash',
    o: trashed('kira'),
    n: billAmount(123_400),
    shows: (s) => expect([s.labels.get('kira')?.silindi, bill(s)]).toEqual([today, 123_400]),
    told: () => ({ O: [], N: ['Kira diğer cihazda çöp kutusuna taşındı; bu cihazdaki değişikliğin de onunla çöp kutusunda'] }),
  },
];

const offline = () => new SunucuHatasi(0, 'ag', 'Sunucuya ulaşılamadı; internet bağlantını kontrol et.');
const isRecordWrite = (path: string, method: string | undefined) => method === 'POST' && path.startsWith('kayitlar');

/** How the two computers pass once both have changed; yields who wrote last. */
const timings: [string, (o: Computer, n: Computer) => Promise<'O' | 'N'>][] = [
  [
    'both online, O’s write landing between N’s pull and its push',
    async (o, n) => {
      let raced = false;
      n.session.beforeAnswer = async (path, options) => {
        if (raced || !isRecordWrite(path, options.method)) return;
        raced = true;
        await o.pass();
      };
      await n.pass();
      n.session.beforeAnswer = null;
      expect(raced).toBe(true);
      return 'N';
    },
  ],
  [
    'N offline while O syncs',
    async (o, n) => {
      n.session.fault = () => {
        throw offline();
      };
      await o.pass();
      await n.controller.actions.simdiEsitle();
      expect(n.controller.getState().hal).toBe('hata');
      n.session.fault = null;
      await n.pass();
      return 'N';
    },
  ],
  [
    'O’s write stored and its answer lost',
    async (o, n) => {
      o.session.loseAnswer = (path, options) => isRecordWrite(path, options.method);
      await o.controller.actions.simdiEsitle();
      o.session.loseAnswer = null;
      expect(o.controller.getState().hal).toBe('hata');
      await n.pass();
      await o.pass();
      return 'O';
    },
  ],
];

describe('two computers changing one item before either saw the other’s change', () => {
  describe.each(timings)('%s', (_timing, passing) => {
    it.each(cases)('$what', async ({ o: oEdit, n: nEdit, shows, told }) => {
      const { one: o, two: n } = await twoComputers(start);
      await o.change(oEdit);
      await n.change(nEdit);
      const last = await passing(o, n);
      for (let round = 0; round < 2; round++) for (const computer of [o, n]) await computer.pass();

      expect(contents(o.state)).toEqual(contents(n.state));
      for (const computer of [o, n]) shows(computer.state, last);
      expect({ O: o.controller.getState().notices, N: n.controller.getState().notices }).toEqual(told(last));
    });
  });
});

describe('a pass that merged another computer’s version', () => {
  it('dropped for a change made while it ran, loses neither the merged version nor the change', async () => {
    const { one: o, two: n } = await twoComputers(start);
    // Another member of the label O renames, and another record.
    await n.change((s) => billAmount(123_400)({ ...s, labels: new Map(s.labels).set('kira', { ...s.labels.get('kira')!, category: 'konut' }) }));
    await n.pass();
    await o.change(renamed('kira', 'Kira (O)'));
    let changed = false;
    o.session.beforeAnswer = async (path, options) => {
      if (changed || !isRecordWrite(path, options.method)) return;
      changed = true;
      await o.change(limited(6_000_000));
    };
    await o.pass();
    o.session.beforeAnswer = null;
    expect(changed).toBe(true);
    for (let round = 0; round < 2; round++) for (const computer of [o, n]) await computer.pass();

    expect(contents(o.state)).toEqual(contents(n.state));
    expect([name(o.state, 'kira'), o.state.labels.get('kira')?.category, bill(o.state), cardLimit(o.state)]).toEqual([
      'Kira (O)',
      'konut',
      123_400,
      6_000_000,
    ]);
  });
});
