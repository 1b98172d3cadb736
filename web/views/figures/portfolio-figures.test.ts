import { describe, expect, it } from 'vitest';
import { addMonths, dueAndGaps, portfolioItemId, type AppContext, type CardEntry, type Obligation, type Payment, type Portfolio } from '../../engine';
import { fullCollection } from '../../test-support/full-collection';
import { app, handPortfolio, obligation, paid } from '../../test-support/test-portfolio';
import { fromScratch } from '../../state/selector';
import { portfolioFigures, type PortfolioFigures } from './portfolio-figures';
import { monthTotalsOf } from './month-selectors';

const MONTHS = ['2026-04', '2026-05', '2026-06', '2026-07'];

function passOf(portfolio: Portfolio, context: AppContext = app): PortfolioFigures {
  return portfolioFigures(portfolio, context);
}

// Asks the pass for every item's figures of the months, so they read their payments.
function workedOut(run: PortfolioFigures): PortfolioFigures {
  run.cover(MONTHS.at(-1)!);
  for (const month of MONTHS) monthTotalsOf(run, month);
  return run;
}

/** The month's totals of the portfolio worked out from nothing. */
const freshTotals = (portfolio: Portfolio, month: string, context: AppContext = app) =>
  fromScratch(() => monthTotalsOf(workedOut(passOf(portfolio, context)), month));

/** The ids of the items whose figures in `after` are not those kept from `before`. */
function rederived(before: PortfolioFigures, after: PortfolioFigures): string[] {
  const kept = new Map(before.links.items.map((item, k) => [item.entry, before.cellAt(k)]));
  return after.links.items.filter((item, k) => kept.get(item.entry) !== after.cellAt(k)).map(portfolioItemId);
}

const withCard = (p: Portfolio, change: Partial<CardEntry>): Portfolio => ({ ...p, cards: [{ ...p.cards![0]!, ...change }] });
const pay = (p: Portfolio, payment: Payment): Portfolio => ({ ...p, payments: [...p.payments!, payment] });
const EVERY_ITEM = ['K', 'O', 'L', 'R', 'E', 'P', 'C', 'N', 'D', 'U'];

describe('a change re-derives the items whose inputs it touches, and keeps the others', () => {
  const cases: [string, (p: Portfolio) => Portfolio, AppContext, string[]][] = [
    ['a payment on a card period', (p) => pay(p, paid({ kind: 'card', source_id: 'K', period: '2026-06' }, 1_000)), app, ['K']],
    ['a payment on a loan installment', (p) => pay(p, paid({ kind: 'installment', obligation_id: 'L', number: 7 }, 1_000)), app, ['L']],
    ['a payment on a bill', (p) => pay(p, paid({ kind: 'recurring', obligation_id: 'R', original_date: '2026-06-01' }, 1_000)), app, ['R']],
    ['a payment aimed at nothing', (p) => pay(p, paid({ kind: 'installment', obligation_id: 'yok', number: 1 }, 1_000)), app, []],
    ['a rate row of the loan', (p) => ({ ...p, loans: p.loans!.map((l) => ({ ...l, rates: [...l.rates, { rate_monthly_bp: 100, valid_from: '2026-06-01', installment_amount: null }] })) }), app, ['L']],
    ['a card rate row', (p) => withCard(p, { rates: [{ rate_monthly_bp: 300, valid_from: null }] }), app, ['K']],
    // The plan is folded into the card, and the card decides that the plan is reflected on it.
    ['a plan charged to the card', (p) => ({ ...p, obligations: [...p.obligations!, obligation('Y', { kind: 'installment', source_id: 'K', amount: 1_000, first_date: '2026-05-01', count: 2 })] }), app, ['K', 'Y']],
    ['a supplementary card', (p) => ({ ...p, cards: [...p.cards!, { account: { source_id: 'S', limit: null, parent_card_id: 'K', terms: [], statements: [] } }] }), app, ['K', 'S']],
    ['an exchange rate', (p) => ({ ...p, fx_rates: [...p.fx_rates!, { unit: 'USD', rate_try: 4_000, as_of: '2026-05-19', source: 'user' }] }), app, ['U']],
    ['a holiday of the user', (p) => ({ ...p, custom_holidays: [{ date: '2026-06-01', closes_banks: true }] }), app, EVERY_ITEM],
    ['today', (p) => p, { ...app, today: '2026-05-21' }, EVERY_ITEM],
    ['the rules', (p) => p, { ...app, rules: { ...app.rules } }, EVERY_ITEM],
  ];

  it.each(cases)('%s', (_, change, context, expected) => {
    const base = structuredClone(handPortfolio);
    const before = workedOut(passOf(base));
    expect(rederived(before, workedOut(passOf(change(base), context))).sort()).toEqual([...expected].sort());
  });
});

describe('passes over two states alive at once each read their own payments', () => {
  // Each payment is aimed at a figure neither pass has worked out yet, so the
  // first pass to ask does it for both unless the kept figures tell them apart.
  const payments: [string, Payment][] = [
    ['a card period', paid({ kind: 'card', source_id: 'K', period: '2026-07' }, 90_000)],
    ['a loan installment', paid({ kind: 'installment', obligation_id: 'L', number: 7 }, null)],
    ['a bill', paid({ kind: 'recurring', obligation_id: 'R', original_date: '2026-07-01' }, 1_500_000)],
  ];

  it.each(payments)('a payment on %s', (_, payment) => {
    // A copy no earlier case has worked figures out for.
    const before = structuredClone(handPortfolio);
    const after = pay(before, payment);
    const fresh = (p: Portfolio, month: string) => freshTotals(p, month);
    const a = passOf(before);
    const b = passOf(after);
    for (const month of MONTHS) {
      // Whichever pass asks first, the other must not take its figures.
      const [first, second] = month < '2026-06' ? [a, b] : [b, a];
      monthTotalsOf(first, month);
      monthTotalsOf(second, month);
    }
    const later = addMonths(MONTHS.at(-1)!, 1);
    for (const month of [...MONTHS, later]) {
      expect(monthTotalsOf(a, month)).toStrictEqual(fresh(before, month));
      expect(monthTotalsOf(b, month)).toStrictEqual(fresh(after, month));
    }
  });
});

describe("a month's totals and due list start from the last state's, and see every change", () => {
  // Each step changes the state the one before it left, so each meets the
  // totals and lists kept from it; all must equal those worked out from
  // nothing (a deep copy, which no kept figure knows).
  const rated = (p: Portfolio, bp: number): Portfolio => ({
    ...p,
    loans: p.loans!.map((l) => ({ ...l, rates: [...l.rates, { rate_monthly_bp: bp, valid_from: '2026-06-01', installment_amount: null }] })),
  });
  const steps: [string, (p: Portfolio) => Portfolio, AppContext][] = [
    ['a payment on a card period', (p) => pay(p, paid({ kind: 'card', source_id: 'K', period: '2026-06' }, 40_000)), app],
    ['a payment landing on another item, the loan', (p) => pay(p, paid({ kind: 'installment', obligation_id: 'L', number: 6 }, 70_000)), app],
    ['a rate row of the loan', (p) => rated(p, 120), app],
    ['a bill paid off in full', (p) => pay(p, paid({ kind: 'recurring', obligation_id: 'R', original_date: '2026-06-01' }, null)), app],
    ['the next day', (p) => p, { ...app, today: '2026-05-21' }],
    ['a bill added', (p) => ({ ...p, obligations: [...p.obligations!, obligation('Y', { kind: 'recurring', amount: 9_000, first_date: '2026-05-03' })] }), app],
    ['the rules', (p) => p, { ...app, rules: { ...app.rules } }],
    ['a holiday of the user', (p) => ({ ...p, custom_holidays: [{ date: '2026-06-01', closes_banks: true }] }), app],
  ];
  const figuresOf = (portfolio: Portfolio, context: AppContext) => {
    const run = passOf(portfolio, context);
    run.cover(MONTHS.at(-1)!);
    return {
      totals: MONTHS.map((month) => monthTotalsOf(run, month)),
      due: dueAndGaps({ portfolio, rules: context.rules }, context, MONTHS, MONTHS),
    };
  };
  const fromNothing = (portfolio: Portfolio, context: AppContext) => fromScratch(() => figuresOf(portfolio, context));

  it('step after step, and back to a state met before', () => {
    let portfolio = structuredClone(handPortfolio);
    const first = figuresOf(portfolio, app);
    for (const [name, change, context] of steps) {
      portfolio = change(portfolio);
      expect(figuresOf(portfolio, context), name).toStrictEqual(fromNothing(portfolio, context));
    }
    expect(fromNothing(handPortfolio, app)).toStrictEqual(first);
  });
});

describe('a pass over the same items takes the figures of the last one, but never those a change touched', () => {
  // Each step adds payments to the portfolio the last step left, edits a
  // loan, or goes back to one met before; the items' figures are then those
  // of the pass before it, save the items whose payments or entries differ
  // between the two.
  const card = paid({ kind: 'card', source_id: 'K', period: '2026-06' }, 40_000);
  const bill = paid({ kind: 'recurring', obligation_id: 'R', original_date: '2026-06-01' }, 1_500_000);
  const installment = paid({ kind: 'installment', obligation_id: 'L', number: 6 }, 70_000);
  const nowhere = paid({ kind: 'installment', obligation_id: 'yok', number: 1 }, 1_000);

  const changedIds = (before: PortfolioFigures, after: PortfolioFigures) => {
    const kept = before.allCells();
    return after.allCells().flatMap((cell, k) => (cell === kept[k] ? [] : [portfolioItemId(after.links.items[k]!)]));
  };

  const edited = (p: Portfolio, id: string, change: Partial<Obligation>): Portfolio => ({
    ...p,
    obligations: p.obligations!.map((o) => (o.id === id ? { ...o, ...change } : o)),
  });

  it('step after step, and back to a state met before', () => {
    const base = structuredClone(handPortfolio);
    const renamed = edited(pay(base, bill), 'R', { name: 'Ev kirası' });
    const replanned = edited(renamed, 'P', { amount: 60_000 });
    const steps: [string, Portfolio, string[]][] = [
      ['a payment on a card period', pay(base, card), ['K']],
      ['a payment aimed at nothing', pay(pay(base, card), nowhere), []],
      ['payments on two items at once', { ...base, payments: [...base.payments!, card, nowhere, bill, installment] }, ['R', 'L']],
      ['back to the first state', base, ['K', 'R', 'L']],
      ['a rate row of the loan', { ...base, loans: base.loans!.map((l) => ({ ...l, rates: [...l.rates, { rate_monthly_bp: 90, valid_from: '2026-06-01', installment_amount: null }] })) }, ['L']],
      ['the loan as it was, with a payment on a bill', pay(base, bill), ['L', 'R']],
      ['a bill renamed', renamed, ['R']],
      // The card reads the plans charged to it.
      ['a plan on the card for another amount', replanned, ['P', 'K']],
      ['a bill moved onto the card', edited(replanned, 'R', { source_id: 'K' }), ['R', 'K']],
      ['a card edited', withCard(replanned, { rates: [{ rate_monthly_bp: 300, valid_from: null }] }), ['R', 'K']],
    ];
    let last = workedOut(passOf(base));
    for (const [name, portfolio, expected] of steps) {
      const next = passOf(portfolio);
      expect(changedIds(last, next).sort(), name).toEqual([...expected].sort());
      workedOut(next);
      for (const month of MONTHS) expect(monthTotalsOf(next, month), name).toStrictEqual(freshTotals(portfolio, month));
      last = next;
    }
  });
});

describe('the figures kept from one state to the next let the earlier states go', () => {
  const rated = (p: Portfolio, k: number): Portfolio => ({
    ...p,
    loans: p.loans!.map((l) => ({ ...l, rates: [{ ...l.rates[0]!, rate_monthly_bp: 100 + k }, ...l.rates.slice(1)] })),
  });
  const changes: [string, (p: Portfolio, k: number) => Portfolio][] = [
    ['a payment added, state after state', (p, k) => pay(p, paid({ kind: 'card', source_id: 'K', period: '2026-06' }, 1_000 + k))],
    ["the loan's rate edited, state after state", rated],
  ];

  // The first state, held weakly, and the last, after `count` changes each worked out.
  function changedOften(change: (p: Portfolio, k: number) => Portfolio, count: number): [WeakRef<Portfolio>, PortfolioFigures] {
    let portfolio = structuredClone(handPortfolio);
    const first = new WeakRef(portfolio);
    let run = workedOut(passOf(portfolio));
    for (let k = 1; k <= count; k++) {
      portfolio = change(portfolio, k);
      run = workedOut(passOf(portfolio));
    }
    return [first, run];
  }

  it.each(changes)('%s', async (_, change) => {
    const [first, last] = changedOften(change, 20);
    await fullCollection();
    expect(first.deref()).toBeUndefined();
    // What was kept still gives the figures of the last state.
    for (const month of MONTHS) expect(monthTotalsOf(last, month)).toStrictEqual(freshTotals(last.portfolio, month));
  });
});
