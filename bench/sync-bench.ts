// Sync benchmark, on the engine benchmark's portfolio twenty times over with
// its items spread over four profiles:
//   - encrypting and decrypting every record of it (target ≤ 500 ms);
//   - wrapping and unwrapping one unit key (target ≤ 5 ms);
//   - sealing and opening the recovery package (310,000 key-derivation
//     rounds each; printed only);
//   - a sync pass with nothing to send or receive (target ≤ 250 ms) and a
//     first pass that encrypts and sends every record (target ≤ 1.5 s),
//     against a backend stub that answers at once;
//   - the write check of one edit while one of the four profiles is shared
//     with the user as a viewer (target ≤ 100 ms per edit): an edit in an
//     own profile (allowed) and one in the viewer's profile (refused), each
//     on the state the previous edit left, as the screens make them.
//
// Run from web/:   npm run bench
// or from the root: node bench/run-ts.mjs bench/sync-bench.ts
//
// Prints the median of several runs after a warm-up, and the best run.

import { cardPeriodItemId, type Payment, type Portfolio } from '../web/engine/index';
import { recordsFromState } from '../web/state/state-records';
import type { AppState } from '../web/state/store';
import type { BackendClient, RestOptions } from '../web/sync/backend/backend-client';
import { createIdentity } from '../web/sync/crypto/identity';
import { unitCipher } from '../web/sync/crypto/record-cipher';
import { makeRecoveryCode, openWithRecoveryCode, sealWithRecoveryCode } from '../web/sync/crypto/recovery-code';
import { newUnitKey, unwrapUnitKey, wrapUnitKey } from '../web/sync/crypto/unit-key';
import { inChunks } from '../web/sync/in-chunks';
import { runSyncPass } from '../web/sync/sync-pass';
import { emptySyncState, type SyncState, type UnitEntry } from '../web/sync/sync-state';
import { writeCheck } from '../web/sync/write-check';
import { restOnlyClient } from '../web/test-support/rest-only-client';
import { app, benchLabels, benchPortfolio, sizeOf } from '../web/test-support/bench-portfolio';

const OWNERS = ['a', 'b', 'c', 'd'].map((letter) => `0000000${letter}-0000-4000-8000-000000000000`);

// Copy k of every item belongs to profile k mod 4.
function withOwners(portfolio: Portfolio): Portfolio {
  const ownerOf = (id: string) => OWNERS[Number(/-(\d+)$/.exec(id)?.[1] ?? 0) % OWNERS.length]!;
  return {
    ...portfolio,
    owners: OWNERS.map((id, k) => ({ id, name: `Profil ${k + 1}`, color: null })),
    cards: portfolio.cards?.map((entry) => ({ ...entry, owner_id: ownerOf(entry.account.source_id) })),
    overdrafts: portfolio.overdrafts?.map((entry) => ({ ...entry, owner_id: ownerOf(entry.account.source_id) })),
    loans: portfolio.loans?.map((loan) => ({ ...loan, owner_id: ownerOf(loan.id) })),
    obligations: portfolio.obligations?.map((obligation) => ({ ...obligation, owner_id: ownerOf(obligation.id) })),
    personal_debts: portfolio.personal_debts?.map((entry) => ({ ...entry, owner_id: ownerOf(entry.debt.id) })),
  };
}

interface Figures {
  median: number;
  best: number;
}

// A run that yields a number has timed the part that counts itself.
async function measure(runs: number, run: () => Promise<unknown>): Promise<Figures> {
  for (let k = 0; k < 2; k++) await run();
  const times: number[] = [];
  for (let k = 0; k < runs; k++) {
    const start = performance.now();
    const own = await run();
    times.push(typeof own === 'number' ? own : performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return { median: times[times.length >> 1]!, best: times[0]! };
}

const ms = (value: number) => value.toFixed(2).padStart(8);
const line = (label: string, figures: Figures, target: string) =>
  `${label.padEnd(44)} ${ms(figures.median)} ms  (best ${ms(figures.best)})  ${target}`;

const portfolio = withOwners(benchPortfolio(20));
const state: AppState = { portfolio, labels: benchLabels(portfolio) };
const records = recordsFromState(state);
console.log(`sync: 20× portfolio over ${OWNERS.length} profiles, ${sizeOf(portfolio)}, ${records.length} records`);

// ---- Encryption ----

const unitKey = newUnitKey();
const cipher = await unitCipher(unitKey);
const unit = OWNERS[0]!;
const crypt = await measure(9, async () => {
  const texts = await inChunks(records, (r) => cipher.encrypt(unit, r.entity, r.id, r.data));
  const sealed = records.map((r, k) => ({ ...r, text: texts[k]! }));
  await inChunks(sealed, (r) => cipher.decrypt(unit, r.entity, r.id, r.text));
});
console.log(line('encrypt + decrypt every record', crypt, 'target ≤ 500'));

const kimlik = await createIdentity();
const wrap = await measure(50, async () => unwrapUnitKey(await wrapUnitKey(unitKey, kimlik.acik), kimlik.ozel));
console.log(line('wrap + unwrap one unit key', wrap, 'target ≤ 5'));

const code = makeRecoveryCode();
const seal = await measure(3, async () => openWithRecoveryCode(await sealWithRecoveryCode(kimlik.ozel, code), code));
console.log(line('recovery package seal + open', seal, '(printed only)'));

// ---- Passes ----

// A backend that holds the user's memberships, has no rows to hand out and
// takes every row sent.
function stubClient(memberships: unknown[]): BackendClient {
  const user = { id: '00000000-0000-4000-8000-0000000000ee', eposta: 'bench@example.com' };
  const rest = async (path: string, options: RestOptions = {}): Promise<unknown> => {
    const table = path.split('?')[0];
    if ((options.method ?? 'GET') !== 'GET') return Array.isArray(options.body) ? options.body : null;
    if (table === 'uyelikler') return path.includes('kullanici=eq.') ? memberships : [];
    if (table === 'birimler') return [{ id: 'x' }];
    return [];
  };
  return restOnlyClient(user, rest);
}

const entries: Record<string, UnitEntry> = {};
const memberships: unknown[] = [];
for (const id of OWNERS) {
  const anahtar = newUnitKey();
  entries[id] = { anahtar, anahtar_surumu: 1, rol: 'sahip', son_surum: 0 };
  memberships.push({ birim: id, rol: 'sahip', sarili_anahtar: await wrapUnitKey(anahtar, kimlik.acik), anahtar_surumu: 1 });
}
const client = stubClient(memberships);
const start: SyncState = { ...emptySyncState(), acik: true, kimlik, birimler: entries };
let newIds = 0;
const newId = () => `00000000-0000-4000-8000-${(++newIds).toString(16).padStart(12, '0')}`;

let sent = 0;
const first = await measure(5, async () => {
  // A state of its own each time, as a new device would load it.
  const fresh: AppState = { portfolio: { ...state.portfolio }, labels: state.labels };
  sent = (await runSyncPass(client, fresh, start, app, newId)).sent;
});
console.log(line(`first pass: ${sent} rows encrypted and sent`, first, 'target ≤ 1500'));

const settled = await runSyncPass(client, state, start, app, newId);
const idle = await measure(15, async () => {
  const result = await runSyncPass(client, settled.data, settled.durum, app, newId);
  if (result.sent !== 0 || result.data !== settled.data) throw new Error('the pass found something to do');
});
console.log(line('a pass with nothing to send or receive', idle, 'target ≤ 250'));

// ---- Write check ----

const roles: Record<string, string> = { [OWNERS[0]!]: 'sahip', [OWNERS[1]!]: 'goruntuleyici', [OWNERS[2]!]: 'sahip', [OWNERS[3]!]: 'duzenleyici' };
const roleOf = (unitId: string) => roles[unitId] ?? null;
const cardOf = (from: AppState, owner: string, round: number) =>
  from.portfolio.cards!.filter((entry) => entry.owner_id === owner)[round % 5]!.account.source_id;

// A form save that renames a card: its label changes.
function renameCard(from: AppState, owner: string, round: number): AppState {
  const id = cardOf(from, owner, round);
  const labels = new Map(from.labels);
  labels.set(id, { ...labels.get(id)!, name: `Kart ${round}` });
  return { ...from, labels };
}

// A pay dialog: a payment of a card's last statement, whose profile is found
// through the payment rows of the months around it.
function payCard(from: AppState, owner: string, round: number): AppState {
  const payment: Payment = {
    id: `bench-odeme-${round}`,
    target_type: 'statement',
    target_id: cardPeriodItemId(cardOf(from, owner, round), '2026-04'),
    paid_on: '2026-05-10',
    kind: 'other',
    amount: 100_000,
  };
  return { ...from, portfolio: { ...from.portfolio, payments: [...(from.portfolio.payments ?? []), payment] } };
}

// The same payment right after a card's limit changed: the payable rows of
// the months around it are worked out anew for the changed cards.
function payAfterCardEdit(from: AppState, owner: string, round: number): AppState {
  const cards = from.portfolio.cards!.map((entry, k) => (k === 0 ? { ...entry, account: { ...entry.account, limit: (entry.account.limit ?? 0) + 1 } } : entry));
  return { ...from, portfolio: { ...from.portfolio, cards } };
}

for (const [label, before, edit, owner, allowed] of [
  ['write check: rename a card, own profile', null, renameCard, OWNERS[0]!, true],
  ['write check: rename a card, viewer\'s', null, renameCard, OWNERS[1]!, false],
  ['write check: pay a card, own profile', null, payCard, OWNERS[0]!, true],
  ['write check: pay a card, viewer\'s', null, payCard, OWNERS[1]!, false],
  ['write check: pay right after a card edit', payAfterCardEdit, payCard, OWNERS[0]!, true],
] as const) {
  let held: AppState = state;
  let round = 0;
  const figures = await measure(15, async () => {
    if (before) {
      const edited = before(held, owner, round);
      writeCheck(held, edited, app, roleOf);
      held = edited;
    }
    const next = edit(held, owner, round++);
    const start = performance.now();
    if ((writeCheck(held, next, app, roleOf) === null) !== allowed) throw new Error('the write check answered wrongly');
    if (allowed) held = next;
    return performance.now() - start;
  });
  console.log(line(label, figures, 'target ≤ 100'));
}
