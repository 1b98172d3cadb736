// Two computers of one person with this version, and records a newer version
// sent with a member this version does not read. Whichever computer then
// edits the record, and whichever passes first, both show the edit, both
// vaults keep the newer member byte for byte, nothing is deleted and nothing
// is told as replaced.

import { describe, expect, it } from 'vitest';
import { makeReversal, type Payment, type RecordData } from '../engine';
import { addReversal } from '../state/mutations';
import { recordsFromState } from '../state/state-records';
import type { AppState } from '../state/store';
import { canonicalText } from '../storage/canonical-json';
import { computersOfEachTest, sendStraight } from '../test-support/sync-computer';
import { P, ownersPortfolio, withPortfolio } from '../test-support/sync-world';
import { isUuid } from './sync-state';

const start = (): AppState => {
  const portfolio = ownersPortfolio();
  const [card] = portfolio.cards!;
  const snapshot = { as_of: '2026-03-01', amount: 20_000, entered_by: 'user' as const };
  return {
    portfolio: { ...portfolio, cards: [{ ...card!, account: { ...card!.account, balance_snapshots: [snapshot] } }] },
    labels: new Map([['kart', { name: 'Kart' }]]),
  };
};

const card = (state: AppState) => state.portfolio.cards![0]!;
const withCard = (state: AppState, account: Partial<ReturnType<typeof card>['account']>) =>
  withPortfolio(state, { cards: [{ ...card(state), account: { ...card(state).account, ...account } }] });

// A payment is written once: the newer version's is one it made, to the debt.
const newerPayment: RecordData = { id: 'yeni-odeme', target_type: 'obligation_item', target_id: 'borc', paid_on: '2026-03-10', kind: 'other', amount: 5_000 };

const reversal = (state: AppState): Payment => {
  const paid = state.portfolio.payments!.find((p) => p.id === newerPayment.id)!;
  return makeReversal(paid, { id: 'yeni-odeme-geri', paid_on: '2026-03-15' });
};

interface Edit {
  entity: string;
  id: string;
  /** The record as the newer version makes it; else as this version stored it. */
  made?: RecordData;
  /** The edit as the app makes it. */
  change: (state: AppState) => AppState;
  /** What the state shows of it. */
  shown: (state: AppState) => unknown;
  edited: unknown;
  /** The members the edit gives the record; none where the app adds a record instead. */
  members: RecordData;
  /** Where the edit is a record of its own under a new id, beside the one sent: that id. */
  writes?: string;
}

const edits: Edit[] = [
  {
    entity: 'sources',
    id: 'kart',
    change: (s) => withCard(s, { limit: 6_000_000 }),
    shown: (s) => card(s).account.limit,
    edited: 6_000_000,
    members: { limit: 6_000_000 },
  },
  {
    entity: 'obligations',
    id: 'taksit',
    change: (s) => withPortfolio(s, { obligations: s.portfolio.obligations!.map((o) => ({ ...o, amount: 61_000 })) }),
    shown: (s) => s.portfolio.obligations![0]!.amount,
    edited: 61_000,
    members: { installment_amount: 61_000 },
  },
  {
    entity: 'card_terms',
    id: 'kart|terms|start',
    change: (s) => withCard(s, { terms: [{ ...card(s).account.terms[0]!, statement_day: 7 }] }),
    shown: (s) => card(s).account.terms[0]!.statement_day,
    edited: 7,
    members: { statement_day: 7 },
  },
  {
    // Terms changed from another day are a row of their own from that day:
    // the same terms, changed, the row before them left as it was.
    entity: 'card_terms',
    id: 'kart|terms|start',
    writes: 'kart|terms|2026-03-15',
    change: (s) => withCard(s, { terms: [...card(s).account.terms, { ...card(s).account.terms[0]!, statement_day: 7, valid_from: '2026-03-15' }] }),
    shown: (s) => Object.fromEntries(card(s).account.terms.map((row) => [row.valid_from ?? 'start', row.statement_day])),
    edited: { start: 5, '2026-03-15': 7 },
    members: { statement_day: 7, valid_from: '2026-03-15' },
  },
  {
    entity: 'statements',
    id: 'ekstre-subat',
    change: (s) => withCard(s, { statements: [{ ...card(s).account.statements[0]!, statement_amount: 120_000 }] }),
    shown: (s) => card(s).account.statements[0]!.statement_amount,
    edited: 120_000,
    members: { statement_amount: 120_000 },
  },
  {
    // A payment is never changed: the app reverses it, a record of its own.
    entity: 'payments',
    id: 'yeni-odeme',
    made: newerPayment,
    change: (s) => addReversal(s, reversal(s), 'borc'),
    shown: (s) => [s.portfolio.personal_debts![0]!.payments.map((p) => p.id), s.portfolio.payments!.some((p) => p.reverses === 'yeni-odeme')],
    edited: [['borc-odeme'], true],
    members: {},
  },
  {
    entity: 'labels',
    id: 'kart',
    change: (s) => ({ ...s, labels: new Map([...s.labels].map(([id, label]) => [id, id === 'kart' ? { ...label, name: 'Maaş kartı' } : label])) }),
    shown: (s) => s.labels.get('kart')?.name,
    edited: 'Maaş kartı',
    members: { name: 'Maaş kartı' },
  },
  {
    entity: 'balance_snapshots',
    id: 'kart|snap|2026-03-01',
    change: (s) => withCard(s, { balance_snapshots: [{ ...card(s).account.balance_snapshots![0]!, amount: 25_000 }] }),
    shown: (s) => card(s).account.balance_snapshots![0]!.amount,
    edited: 25_000,
    members: { amount: 25_000 },
  },
  {
    entity: 'owners',
    id: P,
    change: (s) => withPortfolio(s, { owners: s.portfolio.owners!.map((o) => ({ ...o, name: 'Aile' })) }),
    shown: (s) => s.portfolio.owners![0]!.name,
    edited: 'Aile',
    members: { name: 'Aile' },
  },
];

// The member a newer version adds: a plain value at the top of the record,
// and one holding values nested in objects and lists.
const extras: [string, RecordData][] = [
  ['at the top', { gelecek_alan: 42 }],
  ['nested', { gelecek_alan: { v: 42, ic: { liste: [1, { a: null }], metin: 'ğüşiöç' } } }],
];

type Who = 'the computer that received it first' | 'the other computer';
type Order = 'the editing computer passes first' | 'the other computer passes first';

const cases = edits.flatMap((edit) =>
  extras.flatMap(([where, extra]) =>
    (['the computer that received it first', 'the other computer'] as Who[]).flatMap((who) =>
      (['the editing computer passes first', 'the other computer passes first'] as Order[]).map(
        (order) => [`${edit.entity}${edit.writes ? ' under a new id' : ''}, a member ${where}: ${who} edits, ${order}`, edit, extra, who, order] as const,
      ),
    ),
  ),
);

const twoComputers = computersOfEachTest();

describe('a member a newer version added to a record this version reads, on two computers', () => {
  it.each(cases)('%s', async (_name, edit, extra, who, order) => {
    const { backend, ayse, one, two } = await twoComputers(start());

    // The newer version sends the record with its member; both take it in.
    const sent = { ...(edit.made ?? (JSON.parse(one.text(edit.entity, edit.id)!) as RecordData)), ...extra };
    await sendStraight(backend, ayse, one, P, [{ entity: edit.entity, id: edit.id, data: sent }]);
    await one.pass();
    await two.pass();
    for (const computer of [one, two]) expect(computer.text(edit.entity, edit.id)).toBe(canonicalText(sent));

    const editor = who === 'the computer that received it first' ? one : two;
    const other = editor === one ? two : one;
    await editor.change(edit.change);
    const passing = order === 'the editing computer passes first' ? [editor, other] : [other, editor];
    for (let round = 0; round < 2; round++) for (const computer of passing) await computer.pass();

    const stored = canonicalText({ ...sent, ...edit.members });
    for (const computer of [one, two]) {
      expect(edit.shown(computer.state)).toEqual(edit.edited);
      expect(computer.text(edit.entity, edit.writes ?? edit.id)).toBe(stored);
      if (edit.writes) expect(computer.text(edit.entity, edit.id)).toBe(canonicalText(sent));
      expect(computer.controller.getState().notices).toEqual([]);
      expect(computer.setAside()).toEqual([]);
    }
    expect(backend.tables.kayitlar!.filter((row) => row.silindi).map((row) => `${row.varlik}|${row.id}`)).toEqual([]);
  });
});

// A profile whose id is no UUID (older data, the first profile) moves to a
// new id when it becomes a unit: when sync is turned on, or, made since, by
// the next pass. It is the same profile, and the same record under its new id.
describe('a profile given a new id, with a member a newer version added to it', () => {
  const profile = { id: 'kisisel', name: 'Dükkân', color: null };
  const withProfile = (state: AppState): AppState => withPortfolio(state, { owners: [...(state.portfolio.owners ?? []), profile] });
  const profileData = (state: AppState) => recordsFromState(withProfile(state)).find((r) => r.entity === 'owners' && r.id === profile.id)!.data;

  const ways = ['sync is turned on', 'a pass after it'] as const;
  const movingCases = ways.flatMap((way) => extras.map(([where, extra]) => [`${way}, a member ${where}`, way, extra] as const));

  it.each(movingCases)('%s: kept byte for byte under the new id on both computers', async (_name, way, extra) => {
    const made = { ...profileData(start()), ...extra };
    const { one, two } =
      way === 'sync is turned on'
        ? await twoComputers(withProfile(start()), [{ entity: 'owners', id: profile.id, data: made }])
        : await twoComputers(start());
    if (way === 'a pass after it') {
      // Written on this computer by a newer version, run in between.
      one.write([{ entity: 'owners', id: profile.id, data: made }]);
      await one.open();
    }
    for (let round = 0; round < 2; round++) for (const computer of [one, two]) await computer.pass();

    const moved = one.state.portfolio.owners!.find((o) => o.name === profile.name)?.id;
    expect(isUuid(moved)).toBe(true);
    for (const computer of [one, two]) {
      expect(computer.state.portfolio.owners!.map((o) => o.id)).toEqual([P, moved]);
      expect(computer.text('owners', moved!)).toBe(canonicalText(made));
      expect(computer.text('owners', profile.id)).toBeUndefined();
      expect(computer.setAside()).toEqual([]);
    }
  });
});
