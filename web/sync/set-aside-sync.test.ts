// Two computers of one person through the backend, with records a newer
// version wrote that this version cannot read or does not show: in the first
// computer's vault (a newer version ran there before), or through a newer
// service. Neither computer may change, delete or send a deletion for any of
// them, whatever it loads, saves and passes, and everything else still flows
// both ways.

import { describe, expect, it } from 'vitest';
import type { Obligation, RecordData } from '../engine';
import type { AppState } from '../state/store';
import { computersOfEachTest, sendStraight, type Computer, type Written } from '../test-support/sync-computer';
import { P, ownersPortfolio, withPortfolio } from '../test-support/sync-world';

const statement = (sourceId: string, amount: number): RecordData => ({
  source_id: sourceId,
  period_start: null,
  period_end: '2026-03-05',
  statement_amount: amount,
  minimum_amount: null,
  due_date: null,
  entered_by: 'user',
});

// The card both computers hold, and what is stored for it.
const cardRecords = ['sources|kart', 'card_terms|kart|terms|start', 'statements|ekstre-subat', 'labels|kart'];

// Where the newer version wrote them: into the first computer's vault, or to
// the service, which keeps every record of the entities it knows.
type Via = 'vault' | 'service';

const cases: [string, Written[], string[], Via][] = [
  [
    'an obligation of a kind it does not know',
    [{ entity: 'obligations', id: 'altin', data: { kind: 'altin_hesabi', owner_id: P, gram: 12.5, first_date: '2026-04-01' } }],
    [],
    'vault',
  ],
  ['an obligation of a kind it does not know, through the service', [{ entity: 'obligations', id: 'altin', data: { kind: 'altin_hesabi', owner_id: P } }], [], 'service'],
  // This version's service keeps no such record: it stays where it is.
  ['an entity it does not know', [{ entity: 'hedefler', id: 'tatil', data: { tutar: 5_000_000, son: '2026-08-01', z: { b: 1, a: [2, 1] } } }], [], 'vault'],
  ['an entity it does not know, through a newer service', [{ entity: 'hedefler', id: 'tatil', data: { tutar: 5_000_000, z: { b: 1, a: [2, 1] } } }], [], 'service'],
  // The card both hold is set aside whole from then on: it must stay too.
  ['a negative statement on the card both hold', [{ entity: 'statements', id: 'ekstre-eksi', data: statement('kart', -5) }], cardRecords, 'vault'],
  ['a negative statement on the card both hold, through the service', [{ entity: 'statements', id: 'ekstre-eksi', data: statement('kart', -5) }], cardRecords, 'service'],
  [
    'a bank account with its balance',
    [
      { entity: 'sources', id: 'banka', data: { type: 'bank_account', owner_id: P, name: 'Vadesiz' } },
      {
        entity: 'balance_snapshots',
        id: 'banka|snap|2026-03-01',
        data: { target_type: 'source', target_id: 'banka', as_of: '2026-03-01', amount: 120_000, entered_by: 'user' },
      },
    ],
    [],
    'vault',
  ],
  [
    'an official holiday',
    [{ entity: 'holidays', id: 'official|2026-04-23', data: { date: '2026-04-23', name: 'Ulusal Egemenlik', kind: 'official', half_day: false, closes_banks: true } }],
    [],
    'vault',
  ],
  ['a statement whose card is gone', [{ entity: 'statements', id: 'ekstre-yetim', data: statement('eski-kart', 90_000) }], [], 'vault'],
];

const planAmount = (state: AppState) => state.portfolio.obligations?.find((o) => o.id === 'taksit')?.amount;
const withPlanAmount = (amount: number) => (state: AppState) =>
  withPortfolio(state, { obligations: state.portfolio.obligations!.map((o): Obligation => (o.id === 'taksit' ? { ...o, amount } : o)) });
const withPlanLabel = (name: string) => (state: AppState): AppState => ({ ...state, labels: new Map([...state.labels, ['taksit', { name }]]) });

const twoComputers = computersOfEachTest();

const textOf = (computer: Computer, key: string) => computer.text(key.slice(0, key.indexOf('|')), key.slice(key.indexOf('|') + 1));

describe('records another version wrote, on two computers', () => {
  it.each(cases)('%s: kept byte for byte and never deleted, while the rest flows both ways', async (_name, odd, alsoKept, via) => {
    const start: AppState = { portfolio: ownersPortfolio(), labels: new Map([['kart', { name: 'Kart' }]]) };
    const { backend, ayse, one, two } = await twoComputers(start);

    // The newer version writes its records; this version opens the vault
    // again (or passes), changes the plan and passes.
    if (via === 'vault') {
      one.write(odd);
      await one.open();
    } else {
      for (const { entity } of odd) backend.keptEntities.add(entity);
      await sendStraight(backend, ayse, one, P, odd);
      await one.pass();
    }
    const kept = [...odd.map((r) => `${r.entity}|${r.id}`), ...alsoKept];
    const written = kept.map((key) => textOf(one, key));
    expect(written).not.toContain(undefined);
    await one.change(withPlanAmount(61_000));
    await one.pass();
    const sent = odd.every(({ entity }) => backend.keptEntities.has(entity));

    // The other computer takes them in as they came, set aside, and the plan.
    await two.pass();
    expect(planAmount(two.state)).toBe(61_000);
    const reached = () => kept.map((key) => textOf(two, key));
    expect(reached()).toEqual(sent ? written : written.map(() => undefined));
    if (sent) expect(two.setAside()).toEqual(expect.arrayContaining(kept));

    // Loads, saves and passes on both; changes still go both ways.
    await two.open();
    await two.change(withPlanLabel('Taksit'));
    await two.pass();
    await one.pass();
    expect(one.state.labels.get('taksit')?.name).toBe('Taksit');
    await one.open();
    await one.change(withPlanAmount(62_000));
    await one.pass();
    await two.pass();
    await two.open();
    await two.pass();
    expect(planAmount(two.state)).toBe(62_000);

    expect(kept.map((key) => textOf(one, key))).toEqual(written);
    expect(reached()).toEqual(sent ? written : written.map(() => undefined));
    expect(one.setAside()).toEqual(expect.arrayContaining(kept));
    expect(backend.tables.kayitlar!.filter((row) => row.silindi).map((row) => `${row.varlik}|${row.id}`)).toEqual([]);
  });
});

describe('records the vault would refuse, from another computer', () => {
  it.each<[string, string, string, unknown]>([
    ['data that is a list', 'hedefler', 'liste', [1, 2]],
    ['an id of 201 bytes', 'hedefler', 'x'.repeat(201), { tutar: 1 }],
    ['a control character in the entity', 'hede\u0007fler', 'h1', { tutar: 1 }],
    ['half an emoji in a value', 'hedefler', 'h2', { ad: 'tatil \ud83c' }],
  ])('%s: the pass takes the rest, leaves the row on the backend and goes on', async (_name, entity, id, data) => {
    const { backend, ayse, one, two } = await twoComputers({ portfolio: ownersPortfolio(), labels: new Map() });

    backend.keptEntities.add(entity);
    await sendStraight(backend, ayse, one, P, [{ entity, id, data: data as RecordData }]);
    const sealed = backend.tables.kayitlar!.find((r) => r.varlik === entity && r.id === id)!.sifreli;
    await one.change(withPlanAmount(61_000));
    await one.pass();

    await two.pass();
    await two.pass();
    expect(planAmount(two.state)).toBe(61_000);
    expect(two.text(entity, id)).toBeUndefined();
    await one.pass();
    expect(backend.tables.kayitlar!.filter((r) => r.silindi)).toEqual([]);
    expect(backend.tables.kayitlar!.find((r) => r.varlik === entity && r.id === id)?.sifreli).toBe(sealed);
  });
});
