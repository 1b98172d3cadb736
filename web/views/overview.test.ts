import { describe, expect, it } from 'vitest';
import type { DebtPayment, PersonalDebt, PersonalDebtEntry, Portfolio } from '../engine';
import { overviewCards, overviewModel } from './overview';
import { card, ctx, obligation, paid, stateOf } from '../test-support/view-fixtures';
import { activeOf, visibleOf } from '../test-support/shown-states';
import { detailModel } from './detail';
import { app as benchApp, benchState } from '../test-support/bench-portfolio';

// Card A is cut on the 5th; its June statement is paid in full. B has nothing
// entered; S is A's supplementary card. Bills: monthly, monthly on card A,
// yearly.
const portfolio: Portfolio = {
  cards: [
    { ...card('A', 5, { '2026-05-05': 400_000, '2026-06-05': 300_000 }), rates: [{ rate_monthly_bp: 400, valid_from: null }] },
    card('B', 5, {}, { terms: [], limit: null }),
    card('S', 5, {}, { parent_card_id: 'A', limit: null }),
  ],
  obligations: [
    obligation('R', { amount: 50_000, first_date: '2026-01-10', source_id: 'bank' }),
    obligation('N', { amount: 20_000, first_date: '2026-01-12', source_id: 'A' }),
    obligation('Y', { amount: 120_000, first_date: '2026-03-01', frequency: 'yearly' }),
    obligation('T', { kind: 'installment', amount: 10_000, first_date: '2026-05-01', count: 4 }),
  ],
  payments: [
    paid({ kind: 'card', source_id: 'A', period: '2026-05' }, 400_000, '2026-05-15'),
    paid({ kind: 'card', source_id: 'A', period: '2026-06' }, 300_000, '2026-06-15'),
    paid({ kind: 'installment', obligation_id: 'T', number: 1 }, 10_000, '2026-05-01'),
  ],
};
const state = stateOf(portfolio, { A: { name: 'Ana kart' }, N: { name: 'Dizi' }, R: { name: 'Su', category: 'Fatura' } });
const model = overviewModel(activeOf(state, ctx), ctx);
const cardRow = (ref: string) => model.cards.find((row) => row.ref === ref)!;

describe('overview cards', () => {
  it('show the next unpaid period of a card whose current period is paid', () => {
    // July's cut repeats June's statement; 15 July is a holiday.
    expect(cardRow('A')).toMatchObject({ name: 'Ana kart', amount: '₺3.000 (yaklaşık)', due: '16 Tem', waiting: false, overdue: false });
  });

  it('name the period still running as the next one, beside a limit that counts only cut statements', () => {
    // A's statements are paid: the figure is July's estimate, and nothing of it is used yet.
    expect(cardRow('A')).toMatchObject({ amountTitle: 'Sonraki dönem borcu', used: 0 });
    const unpaidJune = { ...portfolio, payments: portfolio.payments!.filter((p) => p.paid_on !== '2026-06-15') };
    const row = overviewModel(activeOf(stateOf(unpaidJune), ctx), ctx).cards.find((r) => r.ref === 'A')!;
    expect(row).toMatchObject({ amountTitle: 'Dönem borcu', amount: '₺3.000', due: '15 Haz' });
  });

  it('show a card with nothing entered as missing, and a supplementary card never missing a limit', () => {
    expect(cardRow('B')).toMatchObject({ amount: 'Tutar eksik', due: null, limitMissing: true, available: null });
    expect(cardRow('S')).toMatchObject({ supplementary: true, limitMissing: false });
    expect(model.cardsSummary).toMatchObject({ count: 2, unknown: 1 });
    expect(model.cardLimits).toMatchObject({ missingLimit: 1, usedText: '%0 dolu' });
  });
});

describe('a card whose awaited statement was due before today', () => {
  // Added today, cut on the 5th and due ten days later: June's statement,
  // never entered, was due on the 15th.
  const fresh = stateOf({ cards: [card('U', 5, {}, { limit: 8_000_000 })] }, { U: { name: 'Yeni kart' } });
  it('shows its next payment ahead, on Ödemeler and in its drawer', () => {
    expect(overviewModel(activeOf(fresh, ctx), ctx).cards[0]).toMatchObject({ due: '16 Tem', amount: 'Tutar eksik', waiting: true, overdue: false });
    expect(detailModel(visibleOf(fresh), 'U', ctx)!.next).toMatchObject({ item_ref: 'card|U|2026-07', due: '2026-07-16', overdue: false });
  });

  it('keeps a statement entered late on its own period, overdue', () => {
    const entered = stateOf({ cards: [card('U', 5, { '2026-06-05': 100_000 }, { limit: 8_000_000 })] });
    expect(overviewModel(activeOf(entered, ctx), ctx).cards[0]).toMatchObject({ due: '15 Haz', overdue: true });
  });
});

describe('the cards\' limit summary', () => {
  const known = card('K', 5, { '2026-06-05': 1_000_000 });
  // A card added today: its limit is known, its debt not.
  const fresh = card('U', 5, {}, { limit: 8_000_000 });
  it.each([
    [
      'one card whose debt is unknown: its limit, and that what it allows is not known',
      [fresh],
      { limit: '₺80.000', debt: null, available: null, used: null, usedText: '', partial: false, unknownDebt: 1 },
    ],
    [
      'a known card beside it: every limit, and the known card\'s figures as such',
      [known, fresh],
      { limit: '₺130.000', debt: '₺10.000 (yaklaşık)', available: '₺40.000 (yaklaşık)', used: 0.2, usedText: '%20 dolu', partial: true, unknownDebt: 1 },
    ],
    [
      'known cards only',
      [known],
      { limit: '₺50.000', debt: '₺10.000 (yaklaşık)', available: '₺40.000 (yaklaşık)', used: 0.2, usedText: '%20 dolu', partial: false, unknownDebt: 0 },
    ],
  ])('%s', (_, cards, summary) => {
    expect(overviewModel(activeOf(stateOf({ cards }), ctx), ctx).cardLimits).toMatchObject(summary);
  });
});

// Lists that need only the cards (the payables' card choices, Today's
// suggestions) ask for their rows alone: the same rows, in the same order.
describe('the card rows alone', () => {
  it.each([
    ['a main card, its supplementary card and a card with nothing entered', state, ctx],
    ['the benchmark portfolio, twice over', benchState(2), benchApp],
  ])("are the overview's card rows: %s", (_, shown, context) => {
    const aktif = activeOf(shown, context);
    expect(overviewCards(aktif, context)).toEqual(overviewModel(aktif, context).cards);
  });
});

describe('overview groups', () => {
  it('leave out kinds without rows, in their fixed order', () => {
    expect(model.groups.map((group) => group.id)).toEqual(['taksit', 'duzenli']);
  });

  it('total the monthly bills not charged to a card, "aylık"', () => {
    const bills = model.groups.find((group) => group.id === 'duzenli')!;
    expect(bills).toMatchObject({ total: '₺500', totalNote: 'aylık' });
    expect(bills.rows.map((row) => [row.name, row.sub, row.amount, row.tag ?? null])).toEqual([
      ['Su', 'Fatura · Aylık · Sonraki 10 Tem', '₺500', 'Gecikti'],
      ['Dizi', 'Aylık · Sonraki 13 Tem', '₺200', 'Karta yansır'],
      // March's payment, three months back, is unpaid: as late as the calendar shows it.
      ['Y', 'Yıllık · Sonraki 1 Mar 2027', '₺1.200', 'Gecikti'],
    ]);
  });

  it("follow the monthly bills' total from state to state, the bills' list staying the same", () => {
    const totalOf = (s: typeof state) => overviewModel(activeOf(s, ctx), ctx).groups.find((group) => group.id === 'duzenli')?.total;
    const withPortfolio = (change: Partial<Portfolio>) => ({ ...state, portfolio: { ...portfolio, ...change } });
    // Each step changes one thing of the first state and shares the rest.
    const steps: [string, typeof state, string | null | undefined][] = [
      ['as it was', state, '₺500'],
      // R is charged to a card once a card holds its source.
      ["a card with the bill's source", withPortfolio({ cards: [...portfolio.cards!, card('bank', 5, {})] }), null],
      ['another item renamed', { ...state, labels: new Map(state.labels).set('A', { name: 'Yeni ad' }) }, '₺500'],
      ['the bill of a varying amount', { ...state, labels: new Map(state.labels).set('R', { ...state.labels.get('R')!, degisken: true }) }, undefined],
      ['a payment more', withPortfolio({ payments: [...portfolio.payments!, paid({ kind: 'recurring', obligation_id: 'R', original_date: '2026-07-10' }, 50_000, '2026-07-10')] }), '₺500'],
    ];
    for (const [name, step, total] of steps) {
      const fresh = totalOf(structuredClone(step));
      expect(totalOf(step), name).toBe(fresh);
      if (total !== undefined) expect(fresh, name).toBe(total);
    }
  });

  it('count the installments left of a plan and total its debt', () => {
    const plans = model.groups.find((group) => group.id === 'taksit')!;
    expect(plans.rows[0]).toMatchObject({ sub: '3 taksit kaldı · ₺100/ay', amount: '₺300', tag: 'Gecikti' });
    expect(plans.total).toBe('₺300');
  });

  it('list no debt left out of the cost ranking for having no balance', () => {
    expect(model.analysis.excluded).toEqual([{ ref: 'B', name: 'B', reason: 'oran eksik' }]);
    expect(model.analysis.ranking).toEqual([]);
  });
});

describe('a debt in another unit', () => {
  const rate = { unit: 'USD' as const, rate_try: 4_000, as_of: ctx.today, source: 'user' as const };
  const debt = (schedule: Omit<PersonalDebt, 'id' | 'unit' | 'principal'>, paid: DebtPayment[] = []): PersonalDebtEntry => ({
    debt: { id: 'U', unit: 'USD', principal: 50_000, ...schedule },
    payments: paid,
  });
  const inFive = { open_ended: false, installment_amount: 10_000, count: 5, first_date: '2026-07-10', frequency: 'monthly' } as const;
  const once = (first_date: string) => ({ open_ended: false, installment_amount: 50_000, count: 1, first_date });
  it.each<[string, Omit<PersonalDebt, 'id' | 'unit' | 'principal'>, DebtPayment[], string]>([
    ['open-ended', { open_ended: true }, [], '500 USD · vadesiz'],
    ['with a next instalment', inFive, [], '500 USD · sonraki 10 Tem'],
    ['with cents left', inFive, [{ paid_on: '2026-06-01', amount: 9_950 }], '400,50 USD · sonraki 10 Tem'],
    ['of installments, all paid', inFive, [{ paid_on: '2026-06-01', amount: 50_000 }], '0 USD · taksitler bitti'],
    ['of one date, paid over', once('2026-07-10'), [{ paid_on: '2026-06-01', amount: 60_050, item_number: 1 }], '0 USD · ödendi · 100,50 USD alacak'],
    ['of one date, past it', once('2026-06-10'), [], '500 USD · vadesi geçti'],
  ])('%s: the word after the amount in lower case, a month name keeping its capital', (_case, schedule, paid, sub) => {
    const groups = overviewModel(activeOf(stateOf({ personal_debts: [debt(schedule, paid)], fx_rates: [rate] }), ctx), ctx).groups;
    expect(groups.find((group) => group.id === 'kisi')!.rows[0]!.sub).toBe(sub);
  });
});

describe('what people owe back', () => {
  const overpaid = (id: string, unit: 'TRY' | 'EUR' | 'XAU_G', principal: number, paid: number): PersonalDebtEntry => ({
    debt: { id, unit, principal, open_ended: true },
    payments: [{ paid_on: '2026-06-01', amount: paid }],
  });
  it.each([
    ['no debt paid over', [overpaid('A', 'EUR', 10_000, 10_000)], null],
    ['debts of one unit, summed', [overpaid('A', 'EUR', 10_000, 15_050), overpaid('B', 'EUR', 100, 200)], '51,50 EUR'],
    ['debts of several units, each in its own', [overpaid('A', 'TRY', 100_000, 150_000), overpaid('G', 'XAU_G', 1_000, 3_750)], '₺500 + 2,75 gr'],
  ])('%s: named beside the whole debt, which they are not part of', (_, personal_debts, credits) => {
    const model = overviewModel(activeOf(stateOf({ personal_debts }), ctx), ctx);
    expect(model.credits).toBe(credits);
    expect(model.total.total).toBe(0);
  });
});

describe('a group total holding an amount nobody knows', () => {
  const usd = { debt: { id: 'U', unit: 'USD' as const, principal: 50_000, open_ended: true }, payments: [] };
  const lira = { debt: { id: 'T', unit: 'TRY' as const, principal: 1_000_000, open_ended: true }, payments: [] };
  const rate = { unit: 'USD' as const, rate_try: 4_000, as_of: ctx.today, source: 'user' as const };
  it.each([
    ['only an unknown amount', [usd], [], 'Tutar eksik'],
    ['a known and an unknown amount', [lira, usd], [], '₺10.000 · 1 tutar eksik'],
    ['amounts all known', [lira, usd], [rate], '₺30.000 (yaklaşık)'],
  ])('%s', (_case, personal_debts, fx_rates, expected) => {
    const groups = overviewModel(activeOf(stateOf({ personal_debts, fx_rates }), ctx), ctx).groups;
    expect(groups.find((group) => group.id === 'kisi')!.total).toBe(expected);
  });
});
