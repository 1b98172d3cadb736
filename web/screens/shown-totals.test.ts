// Every total a screen shows is the sum of what it shows next to it, or says
// what else it holds: a reader adding up the rows and parts on the screen
// comes to the total. Checked over the models the screens draw, on a state
// whose card holds installments no statement has billed yet (the card's rows
// show period debts only), with debts in euros and grams, a plan charged to
// the card, bills of every frequency and a card whose debt is unknown.

import { describe, expect, it } from 'vitest';
import type { Loan } from '../engine';
import { activeOf } from '../test-support/shown-states';
import { card, ctx, obligation, overdraft, stateOf } from '../test-support/view-fixtures';
import { benchState, app as benchApp } from '../test-support/bench-portfolio';
import { periodSummary, type Period } from '../views/agenda';
import { wholePercents } from '../views/analysis';
import { overviewModel, type OverviewModel } from '../views/overview';
import { analysisScreenModel } from './analysis/analysis-model';

const loan: Loan = {
  id: 'L',
  principal: 1_200_000,
  installment_amount: 110_000,
  count: 12,
  first_date: '2026-03-10',
  drawn_on: '2026-02-10',
  rates: [{ rate_monthly_bp: 250, valid_from: '2026-02-10', installment_amount: null }],
  balance_snapshots: [],
  early_close_fee_bp: null,
};

// Today is 17 June 2026. K was cut on 10 June for ₺10.000, due on the 20th;
// the phone plan T on K has billed 2 of its 8 installments of ₺2.000.
const state = stateOf(
  {
    cards: [card('K', 10, { '2026-06-10': 1_000_000 }), card('Z', 25)],
    overdrafts: [overdraft('O', 500_000)],
    loans: [loan],
    obligations: [
      obligation('T', { kind: 'installment', source_id: 'K', amount: 200_000, count: 8, first_date: '2026-05-10' }),
      obligation('P', { kind: 'installment', source_id: 'bank', amount: 100_000, count: 10, first_date: '2026-03-01' }),
      obligation('C', { kind: 'cheque', amount: 750_000, first_date: '2026-07-01', count: 1 }),
      obligation('R', { kind: 'recurring', source_id: 'bank', amount: 80_000, first_date: '2026-01-20' }),
      obligation('Y', { kind: 'recurring', source_id: 'bank', amount: 600_000, first_date: '2026-09-01', frequency: 'yearly' }),
      obligation('N', { kind: 'recurring', source_id: 'K', amount: 30_000, first_date: '2026-01-12' }),
    ],
    personal_debts: [
      { debt: { id: 'E', unit: 'EUR', principal: 100_000, open_ended: true }, payments: [] },
      { debt: { id: 'G', unit: 'XAU_G', principal: 37_250, open_ended: true }, payments: [] },
    ],
    fx_rates: [
      { unit: 'EUR', rate_try: 4_500, as_of: '2026-06-16', source: 'user' },
      { unit: 'XAU_G', rate_try: 310_000, as_of: '2026-06-16', source: 'user' },
    ],
  },
  { K: { name: 'Ana kart' }, Z: { name: 'Yeni kart' }, T: { name: 'Telefon' }, R: { name: 'Doğalgaz' } },
);

/** Whole lira of a shown amount ("₺12.345", "≈ ₺1.234 (yaklaşık)"); null for a missing one. */
function lira(text: string): number | null {
  const digits = /₺([\d.]+)/.exec(text);
  return digits ? Number(digits[1]!.replace(/\./g, '')) : null;
}

/** The missing amounts a total names ("₺1.200 · 2 tutar eksik", "Tutar eksik"). */
function missingIn(text: string): number {
  return Number(/(\d+) tutar eksik/.exec(text)?.[1] ?? 0);
}

/** A sum of whole-lira texts is off from their total's text by half a lira per summand at most. */
function addsUp(total: number, parts: readonly number[], what: string): void {
  const sum = parts.reduce((a, b) => a + b, 0);
  expect(Math.abs(total - sum), `${what}: ${total} against ${parts.join(' + ')}`).toBeLessThanOrEqual((parts.length + 1) / 2);
}

const DEBT_GROUPS = ['hesap', 'kredi', 'taksit', 'cek', 'kisi'];

function checkPayments(m: OverviewModel): void {
  // The hero's whole debt: the cards' debt in the cards' head, then each debt group's total.
  const groupTotals = m.groups.filter((group) => DEBT_GROUPS.includes(group.id)).map((group) => lira(group.total ?? '') ?? 0);
  addsUp(m.total.total / 100, [lira(m.cardsSummary?.total ?? '') ?? 0, ...groupTotals], 'Toplam borç');
  expect(m.total.unknown_count, 'the amounts the hero names as missing').toBe(
    missingIn(m.cardsSummary?.total ?? '') + m.groups.filter((group) => DEBT_GROUPS.includes(group.id)).reduce((n, group) => n + missingIn(group.total ?? ''), 0),
  );

  // The cards' head: the period debts of the cards' rows and the installments it names.
  const periods = m.cards.filter((row) => row.amountTitle === 'Dönem borcu' && !row.supplementary).map((row) => lira(row.amount) ?? 0);
  addsUp(lira(m.cardsSummary?.total ?? '') ?? 0, [...periods, lira(m.cardsSummary?.unbilled ?? '') ?? 0], 'Kartlar');

  for (const group of m.groups) {
    // A muted row is counted elsewhere (on its card) or not known; a bill's
    // total counts the monthly bills, each row naming its frequency.
    const counted = group.rows.filter((row) => !row.muted && (group.id !== 'duzenli' || row.sub.includes('Aylık')));
    const known = counted.map((row) => lira(row.amount)).filter((amount) => amount !== null);
    addsUp(lira(group.total ?? '') ?? 0, known, group.title);
    expect(missingIn(group.total ?? ''), `${group.title}: missing amounts`).toBe(group.rows.filter((row) => lira(row.amount) === null).length);
  }
}

describe('the totals the screens show', () => {
  const aktif = activeOf(state, ctx);

  it('Ödemeler: the whole debt is the cards’ head and the groups’ totals, each of them its rows', () => {
    const m = overviewModel(aktif, ctx);
    expect([m.cardsSummary?.total, m.cardsSummary?.unbilled]).toEqual(['₺22.000 · 1 tutar eksik', '₺12.000']);
    checkPayments(m);
  });

  it('Ödemeler over a large portfolio', () => {
    checkPayments(overviewModel(activeOf(benchState(1), benchApp), benchApp));
  });

  it.each<Period>(['bugun', 'hafta', 'ay'])('Bugün, period %s: the total is its groups', (period) => {
    const summary = periodSummary(aktif, ctx, period);
    expect(summary.total.total).toBe(summary.groups.reduce((sum, group) => sum + group.total.total, 0));
    expect(summary.count).toBe(summary.groups.reduce((sum, group) => sum + group.count, 0));
  });

  it('Analiz: the distribution adds up to the known debt, its percents to 100, its cards to the cards’ head', () => {
    const m = analysisScreenModel(aktif, ctx);
    const overview = overviewModel(aktif, ctx);
    const parts = m.analiz.distribution.map((share) => lira(share.amount) ?? 0);
    addsUp(overview.total.total / 100, parts, 'Borç dağılımı');
    expect(m.analiz.distribution.reduce((sum, share) => sum + share.percent, 0)).toBe(100);
    expect(m.analiz.distribution.find((share) => share.id === 'card')?.amount).toBe(overview.cardsSummary?.total.split(' · ')[0]);
  });
});

describe('shares written in whole percents', () => {
  it.each([
    [[0.334, 0.333, 0.333], [34, 33, 33]],
    [[0.505, 0.495], [51, 49]],
    [[0.2, 0.6], [20, 60]],
    [[0.125, 0.125, 0.125, 0.625], [13, 13, 12, 62]],
    [[1], [100]],
    [[], []],
  ])('%j are %j', (shares, percents) => expect(wholePercents(shares)).toEqual(percents));
});
