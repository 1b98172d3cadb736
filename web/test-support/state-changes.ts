// States to change and the changes to make, for the tests that check the
// figures of a changed state against those worked out from nothing: three
// portfolios (the demo store's, a small business's, the hand-worked one),
// each with a supplementary card, a plan charged to it and a variable bill,
// and every kind of change a user makes, one item at a time.

import {
  addDays,
  addMonths,
  cardPeriodItemId,
  itemIdOf,
  makeMarkPaid,
  makeReversal,
  monthOf,
  trRules,
  type AppContext,
  type CardEntry,
  type IsoDate,
  type Obligation,
  type Payment,
  type Portfolio,
} from '../engine';
import type { Label } from '../state/item-label';
import { addDebtPayment, addPayment, addRateChange, addReversal, recordStatement, setArchived, setCardBalance, setCardLimit } from '../state/mutations';
import { sampleLabels, samplePortfolio, sampleToday } from '../state/sample-data';
import type { AppState } from '../state/store';
import { app as scaledApp, benchLabels as scaledLabels, benchPortfolio as scaledPortfolio } from './bench-portfolio';
import { app as handApp, handPortfolio } from './test-portfolio';

type ListKey = 'cards' | 'overdrafts' | 'loans' | 'obligations' | 'personal_debts' | 'fx_rates' | 'custom_holidays' | 'payments';
type Entry<K extends ListKey> = NonNullable<Portfolio[K]>[number];

export interface Case {
  state: AppState;
  ctx: AppContext;
}

// ---- Fixtures ----

let serial = 0;
function payment(target_id: string, amount: number | null, paid_on: IsoDate, target_type: Payment['target_type'] = 'obligation_item'): Payment {
  serial += 1;
  return { id: `yeni-${serial}`, target_type, target_id, paid_on, kind: amount === null ? 'mark_paid' : 'other', amount };
}


function mainCard(p: Portfolio): CardEntry {
  return p.cards!.find((entry) => !entry.account.parent_card_id && entry.account.statements.length > 0)!;
}

const isCardId = (p: Portfolio, id: string | null) => (p.cards ?? []).some((entry) => entry.account.source_id === id);
const bill = (p: Portfolio) => p.obligations!.find((o) => o.kind === 'recurring' && o.first_date !== null && !isCardId(p, o.source_id))!;
const fixedBill = (s: AppState) =>
  s.portfolio.obligations!.find((o) => o.kind === 'recurring' && o.first_date !== null && !isCardId(s.portfolio, o.source_id) && !s.labels.get(o.id)?.degisken)!;
const planOnCard = (p: Portfolio) => p.obligations!.find((o) => o.kind === 'installment' && isCardId(p, o.source_id))!;
const foreignDebt = (p: Portfolio) => p.personal_debts!.find((entry) => entry.debt.unit !== 'TRY')!;
const liraDebt = (p: Portfolio) => p.personal_debts!.find((entry) => entry.debt.unit === 'TRY')!;

// Every fixture also gets a supplementary card with an installment of its own
// and a plan charged to it, both billed on the main card, and a bill of a
// varying amount with a few months paid.
function enriched({ state, ctx }: Case): Case {
  const main = mainCard(state.portfolio).account.source_id;
  const start = `${addMonths(monthOf(ctx.today), -2)}-12`;
  const supplementary: CardEntry = {
    account: {
      source_id: 'ek-kart',
      limit: null,
      parent_card_id: main,
      terms: [],
      statements: [],
      installments: [{ obligation_id: 'ek-taksit', installment_amount: 40_000, count: 4, first_date: start, billed_count: null }],
    },
  };
  const plan: Obligation = {
    id: 'ek-plan',
    kind: 'installment',
    source_id: 'ek-kart',
    amount: 25_000,
    first_date: start,
    count: 5,
    end_date: null,
    billed_count: null,
  };
  const water: Obligation = { ...plan, id: 'su', kind: 'recurring', source_id: null, amount: 30_000, count: null, first_date: `${addMonths(monthOf(ctx.today), -4)}-07` };
  const paidMonths = [-4, -3, -2].map((k) => payment(waterTarget(ctx, k), 28_000 + 1_000 * k, `${addMonths(monthOf(ctx.today), k)}-07`));
  const p = state.portfolio;
  return {
    ctx,
    state: {
      portfolio: { ...p, cards: [...p.cards!, supplementary], obligations: [...p.obligations!, plan, water], payments: [...(p.payments ?? []), ...paidMonths] },
      labels: new Map(state.labels).set('ek-kart', { name: 'Ek kart' }).set('ek-plan', { name: 'Ek plan' }).set('su', { name: 'Su', degisken: true }),
    },
  };
}

// The variable bill's occurrence `k` months from this one.
const waterTarget = (ctx: AppContext, k: number) =>
  itemIdOf({ kind: 'recurring', obligation_id: 'su', original_date: `${addMonths(monthOf(ctx.today), k)}-07` });

export const fixtures: [string, Case][] = [
  ['the demo portfolio', { state: { portfolio: samplePortfolio(), labels: sampleLabels }, ctx: { today: sampleToday, rules: trRules } }],
  ['a small business portfolio', { state: { portfolio: scaledPortfolio(1), labels: scaledLabels(scaledPortfolio(1)) }, ctx: scaledApp }],
  ['the hand-worked portfolio', { state: { portfolio: handPortfolio, labels: new Map() }, ctx: handApp }],
].map(([name, c]) => [name as string, enriched(c as Case)]);

// ---- Changes ----

function edited<K extends ListKey>(state: AppState, key: K, pick: (p: Portfolio) => Entry<K>, to: (entry: Entry<K>) => Entry<K> | null): AppState {
  const list = (state.portfolio[key] ?? []) as readonly Entry<K>[];
  const old = pick(state.portfolio);
  const next = to(old);
  const changed = next === null ? list.filter((entry) => entry !== old) : list.map((entry) => (entry === old ? next : entry));
  return { ...state, portfolio: { ...state.portfolio, [key]: changed } };
}

function added<K extends ListKey>(state: AppState, key: K, entry: Entry<K>, label?: Label & { id: string }): AppState {
  const portfolio = { ...state.portfolio, [key]: [...((state.portfolio[key] ?? []) as readonly Entry<K>[]), entry] };
  return { portfolio, labels: label ? new Map(state.labels).set(label.id, label) : state.labels };
}

function relabeled(state: AppState, id: string, change: Partial<Label>): AppState {
  return { ...state, labels: new Map(state.labels).set(id, { name: id, ...state.labels.get(id), ...change }) };
}

export type Change = (c: Case) => Case;
const onState = (change: (state: AppState, ctx: AppContext) => AppState): Change => (c) => ({ ctx: c.ctx, state: change(c.state, c.ctx) });
const nextMonth = (ctx: AppContext) => addMonths(monthOf(ctx.today), 1);

export const changes: [string, Change][] = [
  // Payments
  ['a payment on a card period', onState((s, ctx) => {
    const card = mainCard(s.portfolio).account;
    return addPayment(s, payment(cardPeriodItemId(card.source_id, monthOf(ctx.today)), 123_456, ctx.today, 'statement'));
  })],
  ['a payment reversed', onState((s, ctx) => addReversal(s, makeReversal(s.portfolio.payments![0]!, { id: 'geri-al', paid_on: ctx.today })))],
  ['a loan installment marked paid', onState((s, ctx) => {
    const loan = s.portfolio.loans![0]!;
    return addPayment(s, makeMarkPaid({ id: 'kredi-odendi', target_type: 'obligation_item', target_id: itemIdOf({ kind: 'installment', obligation_id: loan.id, number: loan.count }), paid_on: ctx.today }));
  })],
  ['a bill paid this month', onState((s, ctx) => {
    const o = bill(s.portfolio);
    const original_date = `${monthOf(ctx.today)}-${o.first_date!.slice(8)}`;
    return addPayment(s, payment(itemIdOf({ kind: 'recurring', obligation_id: o.id, original_date }), 77_700, ctx.today));
  })],
  ['a bill marked paid for a month over a year ago', onState((s, ctx) => {
    const o = bill(s.portfolio);
    const original_date = `${addMonths(monthOf(ctx.today), -13)}-${o.first_date!.slice(8)}`;
    return addPayment(s, makeMarkPaid({ id: 'fatura-odendi', target_type: 'obligation_item', target_id: itemIdOf({ kind: 'recurring', obligation_id: o.id, original_date }), paid_on: ctx.today }));
  })],
  ['an overdraft charge paid', onState((s, ctx) => {
    const ref = { kind: 'overdraft', source_id: s.portfolio.overdrafts![0]!.account.source_id, charge_date: `${monthOf(ctx.today)}-31` } as const;
    return addPayment(s, payment(itemIdOf(ref), 5_000, ctx.today, 'overdraft'));
  })],
  ['a payment on a plan charged to a card', onState((s, ctx) => {
    const plan = planOnCard(s.portfolio);
    return addPayment(s, payment(itemIdOf({ kind: 'installment', obligation_id: plan.id, number: 1 }), 10_000, ctx.today));
  })],
  ['a variable bill paid this month', onState((s, ctx) => addPayment(s, payment(waterTarget(ctx, 0), 45_000, ctx.today)))],
  ['a variable bill paid', onState((s, ctx) => addPayment(s, payment(waterTarget(ctx, -1), 45_000, ctx.today)))],
  ['a personal debt paid', onState((s, ctx) => addDebtPayment(s, liraDebt(s.portfolio).debt.id, { id: 'borc-odeme', paid_on: ctx.today, amount: 1_000 }))],
  ['a foreign debt paid', onState((s, ctx) => addDebtPayment(s, foreignDebt(s.portfolio).debt.id, { id: 'doviz-odeme', paid_on: ctx.today, amount: 100 }))],
  // Cards
  ['a card added', onState((s) => added(s, 'cards', { account: { source_id: 'yeni-kart', limit: 1_000_000, terms: [{ statement_day: 3, due_rule: 'offset_days', due_value: 10, valid_from: null }], statements: [] } }, { id: 'yeni-kart', name: 'Yeni' }))],
  ['a card limit changed', onState((s, ctx) => setCardLimit(s, mainCard(s.portfolio).account.source_id, 99_000_00, ctx.today))],
  ['a card balance read', onState((s, ctx) => setCardBalance(s, mainCard(s.portfolio).account.source_id, ctx.today, 432_100, ctx.today))],
  ['a statement entered', onState((s, ctx) => {
    const card = mainCard(s.portfolio).account;
    const cut = `${monthOf(ctx.today)}-0${card.terms[0]?.statement_day ?? 1}`.slice(0, 10);
    return recordStatement(s, card.source_id, { id: 'yeni-ekstre', period_start: null, period_end: cut, statement_amount: 654_321, minimum_amount: null, due_date: null, entered_by: 'user' });
  })],
  ['a statement amount edited', onState((s) => edited(s, 'cards', mainCard, (entry) => ({ ...entry, account: { ...entry.account, statements: entry.account.statements.map((st, k) => (k === 0 ? { ...st, statement_amount: st.statement_amount + 50_000 } : st)) } })))],
  ['a statement deleted', onState((s) => edited(s, 'cards', mainCard, (entry) => ({ ...entry, account: { ...entry.account, statements: entry.account.statements.slice(1) } })))],
  ['card terms changed', onState((s) => edited(s, 'cards', mainCard, (entry) => ({ ...entry, account: { ...entry.account, terms: [{ statement_day: 21, due_rule: 'fixed_day', due_value: 2, valid_from: null }] } })))],
  ['a card rate row added', onState((s, ctx) => addRateChange(s, { ref: mainCard(s.portfolio).account.source_id, rate_monthly_bp: 499, valid_from: ctx.today, installment_amount: null }, ctx.today))],
  ['a card deleted', onState((s) => edited(s, 'cards', mainCard, () => null))],
  ['a supplementary card added', onState((s, ctx) => added(s, 'cards', { account: { source_id: 'ek-2', limit: null, parent_card_id: mainCard(s.portfolio).account.source_id, terms: [], statements: [], installments: [{ obligation_id: 'ek-2-t', installment_amount: 11_000, count: 3, first_date: ctx.today, billed_count: null }] } }))],
  ['a supplementary card installment edited', onState((s) => edited(s, 'cards', (p) => p.cards!.find((e) => e.account.source_id === 'ek-kart')!, (entry) => ({ ...entry, account: { ...entry.account, installments: [{ ...entry.account.installments![0]!, installment_amount: 41_000 }] } })))],
  ['a supplementary card deleted', onState((s) => edited(s, 'cards', (p) => p.cards!.find((e) => e.account.source_id === 'ek-kart')!, () => null))],
  ['a plan charged to a card added', onState((s, ctx) => added(s, 'obligations', { id: 'karta-plan', kind: 'installment', source_id: mainCard(s.portfolio).account.source_id, amount: 33_000, first_date: ctx.today, count: 6, end_date: null, billed_count: null }))],
  ['a plan moved off its card', onState((s) => edited(s, 'obligations', planOnCard, (o) => ({ ...o, source_id: 'bank' })))],
  // Overdrafts
  ['an overdraft added', onState((s) => added(s, 'overdrafts', { account: { source_id: 'yeni-kmh', tax_profile: 'individual', balance: 300_000, terms: [{ charge_frequency: 'monthly', charge_day: 31, anchor_month: null, valid_from: '2024-01-01' }], rates: [{ rate_monthly_bp: 450, valid_from: null }] } }))],
  ['an overdraft rate row added', onState((s, ctx) => addRateChange(s, { ref: s.portfolio.overdrafts![0]!.account.source_id, rate_monthly_bp: 333, valid_from: addDays(ctx.today, -20), installment_amount: null }, ctx.today))],
  ['an overdraft charge recorded', onState((s, ctx) => edited(s, 'overdrafts', (p) => p.overdrafts![0]!, (entry) => ({ ...entry, account: { ...entry.account, charges: [{ charge_date: `${addMonths(monthOf(ctx.today), -1)}-28`, computed_amount: null, charged_amount: 12_345, capitalized: true, paid_from: null }] } })))],
  ['an overdraft period stated', onState((s, ctx) => edited(s, 'overdrafts', (p) => p.overdrafts![0]!, (entry) => ({ ...entry, periods: [{ charge_date: `${nextMonth(ctx)}-15`, period_start: null, days: 30 }] })))],
  ['an overdraft deleted', onState((s) => edited(s, 'overdrafts', (p) => p.overdrafts![0]!, () => null))],
  // Loans
  ['a loan added', onState((s, ctx) => added(s, 'loans', { id: 'yeni-kredi', principal: 1_000_000, installment_amount: 100_000, count: 12, first_date: ctx.today, drawn_on: addDays(ctx.today, -30), rates: [{ rate_monthly_bp: 300, valid_from: addDays(ctx.today, -30), installment_amount: null }], balance_snapshots: [], early_close_fee_bp: null }))],
  ['a loan rate row edited', onState((s) => edited(s, 'loans', (p) => p.loans![0]!, (loan) => ({ ...loan, rates: loan.rates.map((row, k) => (k === 0 ? { ...row, rate_monthly_bp: row.rate_monthly_bp + 25 } : row)) })))],
  ['a loan deleted', onState((s) => edited(s, 'loans', (p) => p.loans![0]!, () => null))],
  // Obligations
  ['a bill added', onState((s, ctx) => added(s, 'obligations', { id: 'yeni-fatura', kind: 'recurring', source_id: null, amount: 45_000, first_date: ctx.today, count: null, end_date: null, billed_count: null }, { id: 'yeni-fatura', name: 'Su' }))],
  ['a bill amount edited', onState((s) => edited(s, 'obligations', bill, (o) => ({ ...o, amount: (o.amount ?? 0) + 1_000 })))],
  ['a bill renamed', onState((s) => relabeled(edited(s, 'obligations', bill, (o) => ({ ...o, name: 'Yeni ad' })), bill(s.portfolio).id, { name: 'Yeni ad' }))],
  ['a bill made variable', onState((s) => relabeled(s, fixedBill(s).id, { degisken: true }))],
  ['a bill deleted', onState((s) => edited(s, 'obligations', bill, () => null))],
  ['a cheque added', onState((s, ctx) => added(s, 'obligations', { id: 'yeni-cek', kind: 'cheque', source_id: 'bank', amount: 500_000, first_date: addDays(ctx.today, 3), count: null, end_date: null, billed_count: null }))],
  ['a cheque turned into a plan', onState((s) => edited(s, 'obligations', (p) => p.obligations!.find((o) => o.kind === 'cheque')!, (o) => ({ ...o, kind: 'installment', count: 3 })))],
  ['a plan count edited', onState((s) => edited(s, 'obligations', (p) => p.obligations!.find((o) => o.kind === 'installment')!, (o) => ({ ...o, count: (o.count ?? 1) + 2 })))],
  // Personal debts
  ['a personal debt added', onState((s, ctx) => added(s, 'personal_debts', { debt: { id: 'yeni-borc', unit: 'EUR', principal: 60_000, open_ended: false, installment_amount: 20_000, count: 3, first_date: ctx.today, frequency: 'monthly' }, payments: [] }))],
  ['a personal debt edited', onState((s) => edited(s, 'personal_debts', liraDebt, (entry) => ({ ...entry, debt: { ...entry.debt, principal: entry.debt.principal + 10_000 } })))],
  ['a personal debt deleted', onState((s) => edited(s, 'personal_debts', foreignDebt, () => null))],
  // Exchange rates, holidays, labels, profiles
  ['an exchange rate added', onState((s, ctx) => added(s, 'fx_rates', { unit: foreignDebt(s.portfolio).debt.unit as 'USD', rate_try: 5_000, as_of: ctx.today, source: 'user' }))],
  ['an exchange rate deleted', onState((s) => ({ ...s, portfolio: { ...s.portfolio, fx_rates: (s.portfolio.fx_rates ?? []).slice(1) } }))],
  ['holidays added', onState((s, ctx) => ({ ...s, portfolio: { ...s.portfolio, custom_holidays: Array.from({ length: 20 }, (_, k) => ({ date: addDays(`${nextMonth(ctx)}-01`, k), name: 'Tatil', closes_banks: true })) } }))],
  ['an item archived', onState((s, ctx) => setArchived(s, mainCard(s.portfolio).account.source_id, true, ctx.today))],
  ['a loan archived', onState((s, ctx) => setArchived(s, s.portfolio.loans![0]!.id, true, ctx.today))],
  ['an item put in the trash', onState((s, ctx) => relabeled(s, bill(s.portfolio).id, { silindi: ctx.today }))],
  ['a card renamed', onState((s) => relabeled(s, mainCard(s.portfolio).account.source_id, { name: 'Başka ad', last4: '9876' }))],
  ['an overdraft renamed', onState((s) => relabeled(s, s.portfolio.overdrafts![0]!.account.source_id, { name: 'Başka ek hesap', bank: 'Başka banka' }))],
  ['a personal debt renamed', onState((s) => relabeled(s, liraDebt(s.portfolio).debt.id, { name: 'Başka kişi' }))],
  ['a profile added and a card given to it', onState((s) => {
    const owners = [...(s.portfolio.owners ?? [{ id: 'kisisel', name: 'Kişisel', color: null }]), { id: 'yeni-profil', name: 'Yeni', color: null }];
    return edited({ ...s, portfolio: { ...s.portfolio, owners } }, 'cards', mainCard, (entry) => ({ ...entry, owner_id: 'yeni-profil' }));
  })],
  ['a profile renamed', onState((s) => {
    const [first, ...others] = s.portfolio.owners ?? [{ id: 'kisisel', name: 'Kişisel', color: null }];
    return { ...s, portfolio: { ...s.portfolio, owners: [{ ...first!, name: 'Ev' }, ...others] } };
  })],
  // The context
  ['a day later', (c) => ({ state: c.state, ctx: { ...c.ctx, today: addDays(c.ctx.today, 1) } })],
  ['a month later', (c) => ({ state: c.state, ctx: { ...c.ctx, today: addDays(c.ctx.today, 31) } })],
  ['rules with one more holiday', (c) => ({
    state: c.state,
    ctx: { ...c.ctx, rules: { ...c.ctx.rules, holidays: [...c.ctx.rules.holidays, { date: `${nextMonth(c.ctx)}-10`, name: 'Ek tatil', half_day: false, source: 'test', checked: c.ctx.today }] } },
  })],
];

