// The portfolios the benchmarks run on: a realistic one (three cards with a
// year of statements, a loan, an overdraft, nine obligations, four personal
// debts, a year of exchange rates) and the same portfolio copied any number of
// times, items and payments alike, each copy with its own ids.

import {
  addMonths,
  addMonthsToDate,
  cardPeriodItemId,
  clampedDate,
  itemIdOf,
  monthOf,
  parseIsoMonth,
  trRules,
  type AppContext,
  type CardEntry,
  type FxRate,
  type IsoDate,
  type IsoMonth,
  type Loan,
  type Obligation,
  type OverdraftEntry,
  type Payment,
  type PersonalDebtEntry,
  type Portfolio,
  type Statement,
} from '../engine';
import type { Label, Labels } from '../state/item-label';
import type { AppState } from '../state/store';

export const TODAY: IsoDate = '2026-05-20';
export const app: AppContext = { today: TODAY, rules: trRules };

// The portfolio is laid out around the month of the day it is made for: each
// of its dates lies a number of months before or after that month, on a
// fixed day (the month's last when it is shorter). Made for another day, it
// stands to that day as the one made for TODAY stands to TODAY.
interface Calendar {
  today: IsoDate;
  /** The twelve months before the current one. */
  pastMonths: IsoMonth[];
  /** The given day of the month `months` away from the current one. */
  at(months: number, day: number): IsoDate;
}

function calendarOf(today: IsoDate): Calendar {
  const month = monthOf(today);
  return {
    today,
    pastMonths: Array.from({ length: 12 }, (_, k) => addMonths(month, k - 12)),
    at(months, day) {
      const { y, m } = parseIsoMonth(addMonths(month, months));
      return clampedDate(y, m, day);
    },
  };
}

function paymentOf(id: string, target_id: string, paid_on: IsoDate, amount: number | null): Payment {
  return {
    id,
    target_type: 'obligation_item',
    target_id,
    paid_on,
    kind: amount === null ? 'mark_paid' : 'other',
    amount,
  };
}

// Three cards with a year of statements, each paid in full or in part.
function cards(copy: string, payments: Payment[], { pastMonths, at }: Calendar): CardEntry[] {
  return [0, 1, 2].map((k) => {
    const source_id = `kart-${k}${copy}`;
    const day = 5 + k * 9;
    const statements: Statement[] = pastMonths.map((month, m) => ({
      id: `${source_id}-ekstre-${month}`,
      period_start: null,
      period_end: `${month}-${String(day).padStart(2, '0')}`,
      statement_amount: 800_000 + 37_000 * m + 150_000 * k,
      minimum_amount: m % 3 === 0 ? null : 200_000,
      due_date: null,
      entered_by: 'user',
    }));
    statements.forEach((statement, m) => {
      if (m === statements.length - 1) return; // the latest is still open
      const amount = m % 4 === 0 ? Math.round(statement.statement_amount / 2) : statement.statement_amount;
      payments.push({
        ...paymentOf(`${source_id}-odeme-${m}`, cardPeriodItemId(source_id, monthOf(statement.period_end!)), `${monthOf(statement.period_end!)}-28`, amount),
        target_type: 'statement',
      });
    });
    return {
      account: {
        source_id,
        limit: 10_000_000 + 5_000_000 * k,
        terms: [{ statement_day: day, due_rule: 'offset_days', due_value: 10, valid_from: null }],
        statements,
        installments:
          k === 0 ? [{ obligation_id: `kart-taksit${copy}`, installment_amount: 120_000, count: 9, first_date: at(-3, 5), billed_count: null }] : [],
      },
      rates: [{ rate_monthly_bp: 425, valid_from: null }],
    };
  });
}

function loan(copy: string, payments: Payment[], { at }: Calendar): Loan {
  const id = `kredi${copy}`;
  for (let n = 1; n <= 11; n++) {
    payments.push(paymentOf(`${id}-odeme-${n}`, itemIdOf({ kind: 'installment', obligation_id: id, number: n }), addMonthsToDate(at(-11, 15), n - 1), 460_000));
  }
  return {
    id,
    principal: 9_000_000,
    installment_amount: 460_000,
    count: 36,
    first_date: at(-11, 15),
    drawn_on: at(-12, 15),
    rates: [{ rate_monthly_bp: 250, valid_from: at(-12, 15), installment_amount: null }],
    balance_snapshots: [],
    early_close_fee_bp: 200,
  };
}

function overdraft(copy: string, { at }: Calendar): OverdraftEntry {
  return {
    account: {
      source_id: `kmh${copy}`,
      tax_profile: 'individual',
      balance: 2_500_000,
      terms: [{ charge_frequency: 'monthly', charge_day: 31, anchor_month: null, valid_from: at(-28, 1) }],
      balance_snapshots: [{ as_of: at(-1, 10), amount: 2_000_000, entered_by: 'user' }],
      rates: [{ rate_monthly_bp: 500, valid_from: null }],
    },
  };
}

// Nine obligations: plans, bills (one of them on a card), a cheque and a note;
// every past occurrence is paid.
function obligations(copy: string, payments: Payment[], { today, at }: Calendar): Obligation[] {
  const base = { source_id: null, end_date: null, billed_count: null, count: null };
  const list: Obligation[] = [
    { ...base, id: `mobilya${copy}`, kind: 'installment', amount: 250_000, first_date: at(-8, 20), count: 12, source_id: 'bank' },
    { ...base, id: `okul${copy}`, kind: 'installment', amount: 1_100_000, first_date: at(-7, 5), count: 10 },
    { ...base, id: `kira${copy}`, kind: 'recurring', amount: 1_800_000, first_date: at(-40, 1) },
    { ...base, id: `elektrik${copy}`, kind: 'recurring', amount: 95_000, first_date: at(-26, 12), variable_amount: true },
    { ...base, id: `internet${copy}`, kind: 'recurring', amount: 45_000, first_date: at(-23, 25) },
    { ...base, id: `aidat${copy}`, kind: 'recurring', amount: null, first_date: null },
    { ...base, id: `dizi${copy}`, kind: 'recurring', amount: 25_000, first_date: at(-16, 3), source_id: `kart-1${copy}` },
    { ...base, id: `cek${copy}`, kind: 'cheque', amount: 4_000_000, first_date: at(2, 15) },
    { ...base, id: `senet${copy}`, kind: 'note', amount: 2_500_000, first_date: at(6, 30), count: 1 },
  ];
  for (const obligation of list.slice(0, 5)) {
    for (let k = 0; k < 12; k++) {
      const original = addMonthsToDate(obligation.first_date!, k);
      if (original >= today) break;
      const key =
        obligation.kind === 'recurring'
          ? itemIdOf({ kind: 'recurring', obligation_id: obligation.id, original_date: original })
          : itemIdOf({ kind: 'installment', obligation_id: obligation.id, number: k + 1 });
      payments.push(paymentOf(`${obligation.id}-odeme-${k}`, key, original, obligation.amount));
    }
  }
  return list;
}

function personalDebts(copy: string, { at }: Calendar): PersonalDebtEntry[] {
  return [
    {
      debt: { id: `borc-tl${copy}`, unit: 'TRY', principal: 3_000_000, open_ended: false, installment_amount: 500_000, count: 6, first_date: at(-3, 10), frequency: 'monthly', interest_rate_bp: 200 },
      payments: [
        { id: `borc-tl${copy}-1`, paid_on: at(-3, 10), amount: 500_000, item_number: 1 },
        { id: `borc-tl${copy}-2`, paid_on: at(-2, 10), amount: 500_000, item_number: 2 },
      ],
    },
    {
      debt: { id: `borc-usd${copy}`, unit: 'USD', principal: 250_000, open_ended: true, interest_rate_bp: 100, counterparty: 'Ahmet' },
      payments: [{ id: `borc-usd${copy}-1`, paid_on: at(-4, 15), amount: 50_000 }],
    },
    {
      debt: { id: `borc-eur${copy}`, unit: 'EUR', principal: 600_000, open_ended: false, installment_amount: 100_000, count: 6, first_date: at(-4, 1), frequency: 'monthly' },
      payments: [{ id: `borc-eur${copy}-1`, paid_on: at(-4, 2), amount: 100_000, item_number: 1 }],
    },
    {
      debt: { id: `borc-altin${copy}`, unit: 'XAU_G', principal: 25_000, open_ended: true, counterparty: 'Annem' },
      payments: [],
    },
  ];
}

function fxRates({ pastMonths }: Calendar): FxRate[] {
  const rates: FxRate[] = [];
  for (const month of pastMonths) {
    rates.push({ unit: 'USD', rate_try: 3_900, as_of: `${month}-01`, source: 'auto' });
    rates.push({ unit: 'EUR', rate_try: 4_300, as_of: `${month}-01`, source: 'auto' });
    rates.push({ unit: 'XAU_G', rate_try: 420_000, as_of: `${month}-01`, source: 'auto' });
  }
  return rates;
}

// `copies` copies of every item, each with its own ids and payments, laid out
// around `today`.
export function benchPortfolio(copies: number, today: IsoDate = TODAY): Portfolio {
  const calendar = calendarOf(today);
  const portfolio: Required<Omit<Portfolio, 'owners'>> = {
    cards: [],
    overdrafts: [],
    loans: [],
    obligations: [],
    personal_debts: [],
    payments: [],
    fx_rates: fxRates(calendar),
    custom_holidays: [],
  };
  const payments: Payment[] = [];
  for (let c = 0; c < copies; c++) {
    const copy = c === 0 ? '' : `-${c}`;
    (portfolio.cards as CardEntry[]).push(...cards(copy, payments, calendar));
    (portfolio.loans as Loan[]).push(loan(copy, payments, calendar));
    (portfolio.overdrafts as OverdraftEntry[]).push(overdraft(copy, calendar));
    (portfolio.obligations as Obligation[]).push(...obligations(copy, payments, calendar));
    (portfolio.personal_debts as PersonalDebtEntry[]).push(...personalDebts(copy, calendar));
  }
  portfolio.payments = payments;
  return portfolio;
}

export function sizeOf(portfolio: Portfolio): string {
  const items =
    (portfolio.cards?.length ?? 0) +
    (portfolio.overdrafts?.length ?? 0) +
    (portfolio.loans?.length ?? 0) +
    (portfolio.obligations?.length ?? 0) +
    (portfolio.personal_debts?.length ?? 0);
  return `${items} items, ${portfolio.payments?.length ?? 0} payments`;
}

// Every item named after its id; cards with a bank and last digits, the
// electricity bill marked variable.
export function benchLabels(portfolio: Portfolio): Labels {
  const labels = new Map<string, Label>();
  for (const entry of portfolio.cards ?? []) {
    const id = entry.account.source_id;
    labels.set(id, { name: id, bank_id: 'garanti', bank: 'Garanti BBVA', last4: id.slice(-4).padStart(4, '0') });
  }
  for (const entry of portfolio.overdrafts ?? []) labels.set(entry.account.source_id, { name: entry.account.source_id });
  for (const loan of portfolio.loans ?? []) labels.set(loan.id, { name: loan.id });
  for (const o of portfolio.obligations ?? []) labels.set(o.id, { name: o.id, degisken: o.id.startsWith('elektrik') });
  for (const entry of portfolio.personal_debts ?? []) labels.set(entry.debt.id, { name: entry.debt.id });
  return labels;
}

/** The portfolio copied `copies` times with its labels, as the page holds it, laid out around `today`. */
export function benchState(copies: number, today: IsoDate = TODAY): AppState {
  const portfolio = benchPortfolio(copies, today);
  return { portfolio, labels: benchLabels(portfolio) };
}
