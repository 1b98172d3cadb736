// What an item read back from stored records must hold before any figure is
// computed from it. Records arrive from newer versions, other computers and
// old faults; a value of the right type outside its range (an impossible
// date, a negative or zero amount, a statement day 0, a count no schedule
// could walk) would otherwise fail, or hang, every screen that computes with
// the portfolio. The reader sets such an item aside whole instead.
//
// Each check throws a RangeError whose message names the field and the value.

import { checkBasisPoints } from './annuity';
import { parseIsoDate } from './dates';
import { checkIntegerMoney, checkMoney } from './money';
import { checkOverdraftTerms } from './overdraft-terms';
import type {
  BalanceSnapshot,
  CardEntry,
  FxRate,
  Loan,
  Obligation,
  OverdraftEntry,
  PersonalDebtEntry,
  RateRow,
} from './portfolio';
import { checkMonthlyRate } from './rate-rows';
import { MAX_OPEN_SCHEDULE } from './schedule';
import type { CustomHoliday } from './business-days';

function refuse(message: string): never {
  throw new RangeError(message);
}

const given = <T>(value: T | null | undefined): value is T => value !== null && value !== undefined;

function date(value: string | null | undefined, field: string): void {
  if (!given(value)) return;
  try {
    parseIsoDate(value);
  } catch {
    refuse(`${field} geçersiz tarih: ${value}`);
  }
}

function money(value: number | null | undefined, field: string): void {
  if (given(value)) checkMoney(value, field);
}

function positiveMoney(value: number | null | undefined, field: string): void {
  money(value, field);
  if (value === 0) refuse(`${field} sıfır olamaz`);
}

function wholeIn(value: number | null | undefined, field: string, min: number, max: number): void {
  if (given(value) && (!Number.isSafeInteger(value) || value < min || value > max)) {
    refuse(`${field} ${min}-${max} olmalı: ${String(value)}`);
  }
}

// A count is walked occurrence by occurrence: it stays within the longest
// schedule the engine builds.
function count(value: number | null | undefined, field = 'count'): void {
  wholeIn(value, field, 1, MAX_OPEN_SCHEDULE);
}

function oneOf(value: unknown, allowed: readonly string[], field: string): void {
  if (given(value) && !allowed.includes(value as string)) refuse(`${field} geçersiz: ${String(value)}`);
}

const FREQUENCIES = ['weekly', 'monthly', 'quarterly', 'yearly'] as const;
const TAX_PROFILES = ['individual', 'commercial'] as const;
const DUE_RULES = ['offset_days', 'fixed_day'] as const;
const DEBT_UNITS = ['TRY', 'USD', 'EUR', 'XAU_G'] as const;
const RATE_UNITS = ['USD', 'EUR', 'XAU_G'] as const;
// The longest "days after the statement" a due rule may name.
const MAX_DUE_OFFSET = 365;

function checkSnapshots(list: readonly BalanceSnapshot[] | undefined): void {
  for (const snapshot of list ?? []) {
    date(snapshot.as_of, 'as_of');
    money(snapshot.amount, 'amount');
  }
}

function checkRates(list: readonly RateRow[] | undefined): void {
  for (const row of list ?? []) {
    date(row.valid_from, 'valid_from');
    checkMonthlyRate(row.rate_monthly_bp);
  }
}

export function checkStoredCard(entry: CardEntry): void {
  const account = entry.account;
  money(account.limit, 'limit');
  oneOf(account.tax_profile, TAX_PROFILES, 'tax_profile');
  wholeIn(account.min_payment_bp, 'min_payment_bp', 1, 10_000);
  for (const terms of account.terms) {
    wholeIn(terms.statement_day, 'statement_day', 1, 31);
    oneOf(terms.due_rule, DUE_RULES, 'due_rule');
    if (terms.due_rule === 'fixed_day') wholeIn(terms.due_value, 'due_value', 1, 31);
    else wholeIn(terms.due_value, 'due_value', 0, MAX_DUE_OFFSET);
    date(terms.valid_from, 'valid_from');
  }
  for (const statement of account.statements) {
    date(statement.period_start, 'period_start');
    date(statement.period_end, 'period_end');
    date(statement.due_date, 'due_date');
    money(statement.statement_amount, 'statement_amount');
    money(statement.minimum_amount, 'minimum_amount');
  }
  checkSnapshots(account.balance_snapshots);
  checkRates(entry.rates);
}

export function checkStoredOverdraft(entry: OverdraftEntry): void {
  const account = entry.account;
  oneOf(account.tax_profile, TAX_PROFILES, 'tax_profile');
  money(account.balance, 'balance');
  for (const terms of account.terms) {
    date(terms.valid_from, 'valid_from');
    checkOverdraftTerms(terms);
  }
  for (const charge of account.charges ?? []) {
    date(charge.charge_date, 'charge_date');
    money(charge.computed_amount, 'computed_amount');
    money(charge.charged_amount, 'charged_amount');
  }
  for (const period of entry.periods ?? []) {
    date(period.charge_date, 'charge_date');
    date(period.period_start, 'period_start');
    wholeIn(period.days, 'days', 1, 366);
  }
  checkSnapshots(account.balance_snapshots);
  checkRates(account.rates);
}

export function checkStoredLoan(loan: Loan): void {
  count(loan.count);
  positiveMoney(loan.principal, 'principal');
  positiveMoney(loan.installment_amount, 'installment_amount');
  date(loan.first_date, 'first_date');
  date(loan.drawn_on, 'drawn_on');
  oneOf(loan.frequency, FREQUENCIES, 'frequency');
  oneOf(loan.tax_profile, TAX_PROFILES, 'tax_profile');
  for (const row of loan.rates) {
    date(row.valid_from, 'valid_from');
    checkMonthlyRate(row.rate_monthly_bp);
    positiveMoney(row.installment_amount, 'installment_amount');
  }
  if ((loan.frequency ?? 'monthly') !== 'monthly' && loan.rates.some((row) => row.rate_monthly_bp > 0)) {
    refuse('faizli kredi yalnız aylık taksitle hesaplanır');
  }
  if (given(loan.early_close_fee_bp)) checkBasisPoints(loan.early_close_fee_bp, 'early_close_fee_bp');
  checkSnapshots(loan.balance_snapshots);
}

export function checkStoredObligation(obligation: Obligation): void {
  positiveMoney(obligation.amount, 'installment_amount');
  date(obligation.first_date, 'first_date');
  date(obligation.end_date, 'end_date');
  oneOf(obligation.frequency, FREQUENCIES, 'frequency');
  count(obligation.count);
  wholeIn(obligation.billed_count, 'billed_count', 0, obligation.count ?? MAX_OPEN_SCHEDULE);
  // Without a first date only a monthly bill (dated by its label) or a card
  // installment whose billed count says where it stands can be scheduled.
  const monthlyBill = obligation.kind === 'recurring' && (obligation.frequency ?? 'monthly') === 'monthly';
  const billedOnCard = obligation.kind === 'installment' && given(obligation.billed_count);
  if (!given(obligation.first_date) && !monthlyBill && !billedOnCard) refuse('first_date metin olmalı');
  if (obligation.kind === 'installment' && !given(obligation.count) && !given(obligation.end_date)) {
    refuse('taksitte count ya da end_date gerekli');
  }
}

export function checkStoredPersonalDebt(entry: PersonalDebtEntry): void {
  const debt = entry.debt;
  oneOf(debt.unit, DEBT_UNITS, 'unit');
  positiveMoney(debt.principal, 'principal');
  positiveMoney(debt.installment_amount, 'installment_amount');
  count(debt.count);
  date(debt.first_date, 'first_date');
  if (given(debt.interest_rate_bp)) checkBasisPoints(debt.interest_rate_bp, 'interest_rate');
  if (debt.open_ended) return;
  if (!given(debt.installment_amount) || !given(debt.count) || !given(debt.first_date)) {
    // A debt with one date and no plan is paid at once: the form writes it as one installment.
    if (!given(debt.first_date)) refuse('first_date metin olmalı');
    return;
  }
  if (BigInt(debt.installment_amount) * BigInt(debt.count - 1) >= BigInt(debt.principal)) {
    refuse('taksitler ana borcu aşıyor');
  }
}

export function checkStoredFxRate(rate: FxRate): void {
  oneOf(rate.unit, RATE_UNITS, 'unit');
  positiveMoney(rate.rate_try, 'rate_try');
  date(rate.as_of, 'as_of');
}

export function checkStoredHoliday(holiday: CustomHoliday): void {
  if (!given(holiday.date)) refuse('date metin olmalı');
  date(holiday.date, 'date');
}

function nonEmptyText(value: unknown, field: string): void {
  if (typeof value !== 'string' || value === '') refuse(`${field} metin olmalı`);
}

// A stored payment as every payment reader takes it: its keys and date read,
// its amount (when it has one) a whole number of minor units.
export function checkStoredPayment(payment: Readonly<Record<string, unknown>>): void {
  nonEmptyText(payment.id, 'id');
  nonEmptyText(payment.target_type, 'target_type');
  nonEmptyText(payment.target_id, 'target_id');
  nonEmptyText(payment.kind, 'kind');
  nonEmptyText(payment.paid_on, 'paid_on');
  date(payment.paid_on as string, 'paid_on');
  if (given(payment.amount)) checkIntegerMoney(payment.amount, 'amount');
  if (given(payment.reverses) && typeof payment.reverses !== 'string') refuse('reverses metin olmalı');
}
