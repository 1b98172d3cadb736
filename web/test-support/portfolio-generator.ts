// Portfolios made by a generator, for the property tests that check every
// screen's figures against each other: every kind of item (cards with and
// without a limit, statements, entered current debts, supplementary cards,
// overdrafts, loans, instalment plans on and off a card, fixed and variable
// bills, cheques, notes, debts to people in lira, dollars, euros and grams of
// gold with and without a rate), payments partial, full, ahead and over,
// items archived and in the trash, two profiles, and a day anywhere from a
// year before to a year after the items' dates.

import fc from 'fast-check';
import {
  addDays,
  addMonths,
  addMonthsToDate,
  cardPeriodItemId,
  itemIdOf,
  monthOf,
  trRules,
  type AppContext,
  type CardEntry,
  type DebtPayment,
  type FxRate,
  type IsoDate,
  type Loan,
  type Obligation,
  type OverdraftEntry,
  type Payment,
  type PersonalDebtEntry,
  type Portfolio,
  type Unit,
} from '../engine';
import type { Label } from '../state/item-label';
import type { AppState } from '../state/store';

/** The middle of the items' dates. */
const ANCHOR: IsoDate = '2026-06-15';

const PROFILES = ['p1', 'p2'] as const;

/** A generated case: the state as stored and the day it is looked at. */
export interface GeneratedCase {
  state: AppState;
  ctx: AppContext;
}

const day = (min: number, max: number) => fc.integer({ min, max }).map((n) => addDays(ANCHOR, n));
const lira = (min: number, max: number) => fc.integer({ min, max }).map((n) => n * 100);
const kurus = (min: number, max: number) => fc.integer({ min: min * 100, max: max * 100 });
const owner = fc.constantFrom(...PROFILES);

/** How an item stands beside the others: shown, archived or in the trash. */
type Kept = 'shown' | 'archived' | 'trash';
const kept: fc.Arbitrary<Kept> = fc.oneof(
  { weight: 8, arbitrary: fc.constant<Kept>('shown') },
  { weight: 1, arbitrary: fc.constant<Kept>('archived') },
  { weight: 1, arbitrary: fc.constant<Kept>('trash') },
);

/** How much of a payment's due is paid: part, all, more. */
const share = fc.constantFrom(0.5, 1, 1.5);

/** A payment of an occurrence: which one, how much of it, and how many days from its due date (ahead when negative). */
const occurrencePayment = fc.record({ number: fc.integer({ min: 1, max: 6 }), share, late: fc.integer({ min: -20, max: 10 }) });

const card = fc.record({
  owner,
  kept,
  limit: fc.option(lira(10_000, 200_000), { nil: null }),
  statementDay: fc.integer({ min: 1, max: 28 }),
  offset: fc.constantFrom(10, 15),
  statements: fc.array(fc.record({ back: fc.integer({ min: 0, max: 8 }), amount: kurus(0, 60_000) }), { maxLength: 2 }),
  snapshot: fc.option(fc.record({ back: fc.integer({ min: 0, max: 60 }), amount: kurus(0, 80_000) }), { nil: null }),
  payments: fc.array(fc.record({ back: fc.integer({ min: 0, max: 3 }), share }), { maxLength: 2 }),
  supplementary: fc.boolean(),
});

const overdraft = fc.record({ owner, kept, balance: lira(0, 50_000), rate: fc.constantFrom(0, 450) });

const loan = fc.record({
  owner,
  kept,
  principal: fc.option(lira(10_000, 500_000), { nil: null }),
  installment: fc.option(lira(1_000, 30_000), { nil: null }),
  count: fc.integer({ min: 3, max: 24 }),
  first: day(-200, 150),
  rate: fc.constantFrom(0, 250),
  paid: fc.integer({ min: 0, max: 6 }),
});

const obligation = fc.record({
  owner,
  kept,
  kind: fc.constantFrom('installment', 'recurring', 'cheque', 'note'),
  onCard: fc.boolean(),
  variable: fc.boolean(),
  amount: fc.option(kurus(100, 40_000), { freq: 8, nil: null }),
  count: fc.integer({ min: 1, max: 12 }),
  first: day(-200, 200),
  yearly: fc.boolean(),
  payments: fc.array(occurrencePayment, { maxLength: 3 }),
});

const personalDebt = fc.record({
  owner,
  kept,
  unit: fc.constantFrom<Unit>('TRY', 'USD', 'EUR', 'XAU_G'),
  principal: fc.integer({ min: 100, max: 5_000 }).map((n) => n * 100),
  openEnded: fc.boolean(),
  count: fc.integer({ min: 1, max: 6 }),
  first: day(-150, 150),
  rate: fc.option(fc.constantFrom(100, 300), { nil: undefined }),
  payments: fc.array(fc.record({ share: fc.constantFrom(0.25, 0.5, 1, 1.2), at: day(-150, 200) }), { maxLength: 3 }),
});

const rates = fc.record({
  USD: fc.option(fc.integer({ min: 3_000, max: 5_000 }), { nil: null }),
  EUR: fc.option(fc.integer({ min: 3_500, max: 5_500 }), { nil: null }),
  XAU_G: fc.option(fc.integer({ min: 250_000, max: 450_000 }), { nil: null }),
});

/** The generator: small portfolios, every kind of item likely, and the day they are looked at. */
export const generatedCases: fc.Arbitrary<GeneratedCase> = fc
  .record({
    today: day(-365 - 150, 365 + 150),
    cards: fc.array(card, { maxLength: 3 }),
    overdrafts: fc.array(overdraft, { maxLength: 1 }),
    loans: fc.array(loan, { maxLength: 2 }),
    obligations: fc.array(obligation, { maxLength: 5 }),
    debts: fc.array(personalDebt, { maxLength: 3 }),
    rates,
  })
  .map(built);

type Recorded<A> = A extends fc.Arbitrary<infer T> ? T : never;

function built(drawn: {
  today: IsoDate;
  cards: Recorded<typeof card>[];
  overdrafts: Recorded<typeof overdraft>[];
  loans: Recorded<typeof loan>[];
  obligations: Recorded<typeof obligation>[];
  debts: Recorded<typeof personalDebt>[];
  rates: Recorded<typeof rates>;
}): GeneratedCase {
  const { today } = drawn;
  const labels = new Map<string, Label>();
  const payments: Payment[] = [];
  let serial = 0;
  const label = (id: string, name: string, how: Kept, extra: Partial<Label> = {}) => {
    labels.set(id, {
      name,
      ...extra,
      ...(how === 'archived' ? { archived: true, updated_at: today } : {}),
      ...(how === 'trash' ? { silindi: today } : {}),
    });
  };
  const pay = (target_type: Payment['target_type'], target_id: string, paid_on: IsoDate, amount: number | null) => {
    serial += 1;
    payments.push({ id: `odeme-${serial}`, target_type, target_id, paid_on, kind: amount === null ? 'mark_paid' : 'other', amount });
  };

  const cards: CardEntry[] = [];
  drawn.cards.forEach((c, k) => {
    const id = `kart-${k + 1}`;
    const statements = [...new Set(c.statements.map((s) => s.back))].map((back) => {
      const month = addMonths(monthOf(today), -back);
      const cut = `${month}-${String(c.statementDay).padStart(2, '0')}`;
      const amount = c.statements.find((s) => s.back === back)!.amount;
      return { id: `${id}-${cut}`, period_start: null, period_end: cut, statement_amount: amount, minimum_amount: null, due_date: null, entered_by: 'user' as const };
    });
    const entry: CardEntry = {
      owner_id: c.owner,
      account: {
        source_id: id,
        limit: c.limit,
        terms: [{ statement_day: c.statementDay, due_rule: 'offset_days', due_value: c.offset, valid_from: null }],
        statements: statements.filter((s) => s.period_end <= today),
        ...(c.snapshot ? { balance_snapshots: [{ as_of: addDays(today, -c.snapshot.back), amount: c.snapshot.amount, entered_by: 'user' as const }] } : {}),
      },
    };
    cards.push(entry);
    label(id, `Kart ${k + 1}`, c.kept);
    for (const p of c.payments) {
      const period = addMonths(monthOf(today), -p.back);
      const statement = entry.account.statements.find((s) => monthOf(s.period_end!) === period);
      const amount = statement ? Math.round(statement.statement_amount * p.share) : null;
      if (amount !== 0) pay('statement', cardPeriodItemId(id, period), addDays(today, -p.back * 20), amount);
    }
    if (c.supplementary && k === 0) {
      cards.push({ owner_id: c.owner, account: { source_id: `${id}-ek`, limit: null, parent_card_id: id, terms: entry.account.terms, statements: [] } });
      label(`${id}-ek`, `Ek kart ${k + 1}`, 'shown');
    }
  });
  const mainCards = cards.filter((c) => !c.account.parent_card_id);

  const overdrafts: OverdraftEntry[] = drawn.overdrafts.map((o, k) => {
    const id = `kmh-${k + 1}`;
    label(id, `Hesap ${k + 1}`, o.kept);
    return {
      owner_id: o.owner,
      account: {
        source_id: id,
        tax_profile: 'individual',
        balance: o.balance,
        terms: [{ charge_frequency: 'monthly', charge_day: 31, anchor_month: null, valid_from: addDays(ANCHOR, -400) }],
        rates: [{ rate_monthly_bp: o.rate, valid_from: null }],
      },
    };
  });

  const loans: Loan[] = drawn.loans.map((l, k) => {
    const id = `kredi-${k + 1}`;
    label(id, `Kredi ${k + 1}`, l.kept);
    // Without a principal the installment is what the user entered.
    const installment = l.principal === null ? (l.installment ?? 100_000) : l.installment;
    for (let n = 1; n <= Math.min(l.paid, l.count); n++) {
      const due = addMonthsToDate(l.first, n - 1);
      if (due <= today) pay('obligation_item', itemIdOf({ kind: 'installment', obligation_id: id, number: n }), due, null);
    }
    return {
      id,
      owner_id: l.owner,
      principal: l.principal,
      installment_amount: installment,
      count: l.count,
      first_date: l.first,
      drawn_on: addMonthsToDate(l.first, -1),
      rates: [{ rate_monthly_bp: l.rate, valid_from: addMonthsToDate(l.first, -1), installment_amount: null }],
      balance_snapshots: [],
      early_close_fee_bp: null,
    };
  });

  const obligations: Obligation[] = drawn.obligations.map((o, k) => {
    const id = `${o.kind}-${k + 1}`;
    const single = o.kind === 'cheque' || o.kind === 'note';
    const onCard = (o.kind === 'installment' || o.kind === 'recurring') && o.onCard && mainCards.length > 0;
    const source = onCard ? mainCards[k % mainCards.length]!.account.source_id : 'bank';
    label(id, `${o.kind} ${k + 1}`, o.kept, o.kind === 'recurring' && o.variable ? { degisken: true } : {});
    const entry: Obligation = {
      id,
      owner_id: o.owner,
      kind: o.kind as Obligation['kind'],
      source_id: source,
      amount: o.amount,
      first_date: o.first,
      ...(o.kind === 'recurring' && o.yearly ? { frequency: 'yearly' as const } : {}),
      count: single ? 1 : o.kind === 'installment' ? o.count : null,
      end_date: null,
      billed_count: null,
    };
    if (!onCard) {
      for (const p of o.payments) {
        if (o.kind === 'recurring') {
          const original = o.yearly ? addMonthsToDate(o.first, 12 * (p.number - 1)) : addMonthsToDate(o.first, p.number - 1);
          const paidOn = addDays(original, p.late);
          if (paidOn > today) continue;
          const amount = o.amount === null ? null : Math.round(o.amount * p.share);
          pay('obligation_item', itemIdOf({ kind: 'recurring', obligation_id: id, original_date: original }), paidOn, amount);
          continue;
        }
        const number = single ? 1 : Math.min(p.number, o.count);
        const paidOn = addDays(addMonthsToDate(o.first, number - 1), p.late);
        if (paidOn > today) continue;
        const amount = o.amount === null ? null : Math.round(o.amount * p.share);
        pay('obligation_item', itemIdOf({ kind: 'installment', obligation_id: id, number }), paidOn, amount);
      }
    }
    return entry;
  });

  const personal_debts: PersonalDebtEntry[] = drawn.debts.map((d, k) => {
    const id = `kisi-${k + 1}`;
    label(id, `Kişi ${k + 1}`, d.kept);
    const installment = d.openEnded ? undefined : Math.ceil(d.principal / d.count);
    const paid: DebtPayment[] = d.payments
      .filter((p) => p.at <= today)
      .map((p, n) => ({ id: `${id}-o${n + 1}`, paid_on: p.at, amount: Math.max(1, Math.round(d.principal * p.share)) }));
    return {
      owner_id: d.owner,
      debt: {
        id,
        unit: d.unit,
        principal: d.principal,
        open_ended: d.openEnded,
        ...(d.openEnded ? {} : { installment_amount: installment, count: d.count, first_date: d.first, frequency: 'monthly' as const }),
        ...(d.rate === undefined ? {} : { interest_rate_bp: d.rate }),
        counterparty: `Kişi ${k + 1}`,
      },
      payments: paid,
    };
  });

  const fx_rates: FxRate[] = (['USD', 'EUR', 'XAU_G'] as const).flatMap((unit) => {
    const rate = drawn.rates[unit];
    return rate === null ? [] : [{ unit, rate_try: rate, as_of: addDays(today, -1), source: 'user' as const }];
  });

  const portfolio: Portfolio = {
    owners: [
      { id: 'p1', name: 'Ayşe', color: null },
      { id: 'p2', name: 'Mert', color: null },
    ],
    cards,
    overdrafts,
    loans,
    obligations,
    personal_debts,
    payments,
    fx_rates,
  };
  return { state: { portfolio, labels }, ctx: { today, rules: trRules } };
}

/** A case as a fixture to paste into a table test: the day, the portfolio and the labels. */
export function caseAsFixture({ state, ctx }: GeneratedCase): string {
  return JSON.stringify({ today: ctx.today, portfolio: state.portfolio, labels: Object.fromEntries(state.labels) }, null, 1);
}

/** A fixture printed by `caseAsFixture`, as a case again. */
export function caseOfFixture(text: string): GeneratedCase {
  const { today, portfolio, labels } = JSON.parse(text) as { today: IsoDate; portfolio: Portfolio; labels: Record<string, Label> };
  return { state: { portfolio, labels: new Map(Object.entries(labels)) }, ctx: { today, rules: trRules } };
}
