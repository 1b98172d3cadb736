// The state of a bank loan: its installment schedule, the installment in
// force at each point (the one the bank set, else the annuity computed from
// the balance), an amortization table, the remaining principal and the cost
// of closing early. Balances are carried as exact fractions; the bank's own
// remaining-principal figure, when reported, restarts the estimate from it.

import type { EarlyClose, EffectiveRate } from './annuity';
import { annuityInstallment, checkBasisPoints, deviatesOverOnePercent, earlyClose, effectiveRate } from './annuity';
import type { CustomHoliday } from './business-days';
import type { AppContext } from './context';
import type { IsoDate } from './dates';
import type { Fraction } from './fraction';
import { atLeastZero, fraction, grow, minusInteger, reduce, roundFraction } from './fraction';
import { itemIdOf } from './item-id';
import type { BasisPoints, Money } from './money';
import { checkMoney } from './money';
import type { Payment } from './payments';
import { reconcilePayments } from './payments';
import type { BalanceSnapshot, Loan, LoanRateRow } from './portfolio';
import type { ScheduleItem } from './schedule';
import { installmentSchedule, scheduleDate } from './schedule';
import type { AmountStatus } from './status';

export interface LoanSegment {
  from_number: number; // the first installment it governs, from 1
  rate_monthly_bp: BasisPoints | null;
  effective: EffectiveRate | null;
  installment: Money | null; // entered, else computed
  status: Extract<AmountStatus, 'exact' | 'estimated' | 'unknown'>;
  computed_installment: Money | null;
  deviation: boolean; // the entered installment is more than 1 % off the computed one
}

export interface AmortizationRow {
  number: number;
  opening: Money;
  interest: Money;
  principal: Money;
  closing: Money;
  from_bank: boolean; // the opening balance is the bank's figure
}

export interface RemainingPrincipal {
  amount: Money | null;
  status: Extract<AmountStatus, 'exact' | 'estimated' | 'unknown'>;
  source: 'closed' | 'bank' | 'computed' | null;
}

export interface LoanState {
  segments: LoanSegment[];
  current: { amount: Money | null; status: AmountStatus };
  items: ScheduleItem[];
  unpaid_items: ScheduleItem[];
  rows: AmortizationRow[];
  computed_remaining: Money | null;
  remaining_principal: RemainingPrincipal;
  deviation_flag: boolean;
  ask_bank_remaining: boolean;
  tax_date_assumed: boolean;
  unknown_count: 0 | 1;
  total_complete: boolean;
  early_close: EarlyClose;
}

export type LoanContext = AppContext & { custom_holidays?: readonly CustomHoliday[] };

function checkCount(value: unknown, field: string, max: number, min: number): number {
  if (typeof value !== 'number' || !Number.isSafeInteger(value) || value < min || value > max) {
    throw new RangeError(`geçersiz ${field}: ${String(value)}`);
  }
  return value;
}

function checkLoan(loan: Loan): { count: number; paidCount: number } {
  const count = checkCount(loan.count, 'count', Number.MAX_SAFE_INTEGER, 1);
  const paidCount = checkCount(loan.paid_count ?? 0, 'paid_count', count, 0);
  if (loan.principal !== null) checkMoney(loan.principal, 'principal');
  if (loan.installment_amount !== null) checkMoney(loan.installment_amount, 'installment_amount');
  for (const row of loan.rates) {
    checkBasisPoints(row.rate_monthly_bp, 'rate_monthly_bp');
    if (row.installment_amount !== null) checkMoney(row.installment_amount, 'rates.installment_amount');
  }
  for (const snapshot of loan.balance_snapshots) checkMoney(snapshot.amount, 'balance_snapshots.amount');
  const frequency = loan.frequency ?? 'monthly';
  if (frequency !== 'monthly' && loan.rates.some((row) => row.rate_monthly_bp > 0)) {
    throw new RangeError('faizli kredi yalnız aylık taksitle hesaplanır');
  }
  return { count, paidCount };
}

function sortedRates(loan: Loan): LoanRateRow[] {
  return [...loan.rates].sort((a, b) => (a.valid_from < b.valid_from ? -1 : a.valid_from > b.valid_from ? 1 : 0));
}

// Which rate row governs from which installment index (0-based). The earliest
// row governs from the first installment; each later one from the first
// installment scheduled on or after its valid_from, the later row winning a
// tie; a row that would start after the last installment never governs.
function rateStarts(loan: Loan, count: number, rows: readonly LoanRateRow[]): Map<number, LoanRateRow> {
  const starts = new Map<number, LoanRateRow>();
  const [first, ...later] = rows;
  if (first === undefined) return starts;
  starts.set(0, first);
  if (later.length === 0) return starts;
  const firstDate = loan.first_date;
  if (firstDate === null) throw new RangeError('oran değişikliği için first_date gerekli');
  const dates: IsoDate[] = [];
  const dateAt = (i: number): IsoDate => (dates[i] ??= scheduleDate(firstDate, loan.frequency, i));
  for (const row of later) {
    let i = 0;
    while (i < count && dateAt(i) < row.valid_from) i++;
    if (i < count) starts.set(i, row);
  }
  return starts;
}

// The remaining principal the bank reported last.
function bankFigure(loan: Loan): BalanceSnapshot | undefined {
  let kept: BalanceSnapshot | undefined;
  for (const snapshot of loan.balance_snapshots) {
    if (snapshot.entered_by === 'bank' && (kept === undefined || snapshot.as_of >= kept.as_of)) kept = snapshot;
  }
  return kept;
}

function segmentStatus(installment: Money | null, entered: Money | null): LoanSegment['status'] {
  return entered !== null ? 'exact' : installment !== null ? 'estimated' : 'unknown';
}

function governing<T extends { from_number: number }>(segments: readonly T[], number: number): T {
  let kept = segments[0]!;
  for (const segment of segments) if (segment.from_number <= number) kept = segment;
  return kept;
}

export function loanSchedule(loan: Loan, context: LoanContext, customHolidays?: readonly CustomHoliday[]): LoanState {
  const { count, paidCount } = checkLoan(loan);
  const holidays = customHolidays ?? context.custom_holidays ?? [];
  const profile = loan.tax_profile ?? 'individual';
  const taxDate = loan.drawn_on ?? loan.first_date ?? context.today;
  const rows = sortedRates(loan);
  const starts = rateStarts(loan, count, rows);

  const items =
    loan.first_date === null
      ? []
      : installmentSchedule(
          { obligation_id: loan.id, first_date: loan.first_date, frequency: loan.frequency, count, amount: null },
          context.rules,
          holidays,
        );

  const bank = bankFigure(loan);
  let bankIndex: number | null = null;
  if (bank !== undefined) {
    const reached = loan.first_date === null ? paidCount : items.filter((item) => item.due_date <= bank.as_of).length;
    bankIndex = Math.min(reached, paidCount);
  }

  // B runs from the principal alone; V is the same walk restarted from the
  // bank's figure at its installment, so the two can be told apart.
  const start = loan.principal === null ? null : fraction(BigInt(loan.principal));
  let computedBalance: Fraction | null = start;
  let balance: Fraction | null = start;
  // Both remainders are read where the paid installments end.
  let remainders = { computed: null as Money | null, bank: null as Money | null };
  // A closing balance is the next installment's opening: rounded once.
  let lastRounded: { of: Fraction; amount: Money } | null = null;
  const rounded = (value: Fraction): Money => {
    if (lastRounded?.of !== value) lastRounded = { of: value, amount: roundFraction(value) };
    return lastRounded.amount;
  };
  const noteRemaining = (): typeof remainders => ({
    computed: loan.rates.length > 0 && computedBalance !== null ? rounded(computedBalance) : null,
    bank: balance === null ? null : rounded(balance),
  });
  // The governing segment's rate, reduced once, so the balances'
  // denominators grow as slowly as they can.
  let reducedOf: LoanSegment | null = null;
  let reducedRate: Fraction = fraction(0n);

  const segments: LoanSegment[] = [];
  const amortization: AmortizationRow[] = [];
  for (let i = 0; i < count; i++) {
    if (bank !== undefined && i === bankIndex) balance = fraction(BigInt(bank.amount));
    if (i === paidCount) remainders = noteRemaining();
    const opening = balance === null ? null : rounded(balance);

    const row = starts.get(i);
    if (i === 0 || row !== undefined) {
      const effective = row === undefined ? null : effectiveRate(row.rate_monthly_bp, profile, taxDate, context.rules);
      const computed = opening !== null && effective !== null ? annuityInstallment(opening, effective.rate, count - i) : null;
      const entered = i === 0 ? (loan.installment_amount ?? row?.installment_amount ?? null) : (row?.installment_amount ?? null);
      const installment = entered ?? computed;
      segments.push({
        from_number: i + 1,
        rate_monthly_bp: row?.rate_monthly_bp ?? null,
        effective,
        installment,
        status: segmentStatus(installment, entered),
        computed_installment: computed,
        deviation: entered !== null && computed !== null && computed > 0 && deviatesOverOnePercent(entered, computed),
      });
    }

    const segment = segments[segments.length - 1]!;
    if (segment.effective === null || segment.installment === null) {
      // Without a rate or an installment the balance is lost from here on;
      // only the bank's figure can bring it back.
      computedBalance = null;
      balance = null;
      continue;
    }
    if (reducedOf !== segment) {
      reducedOf = segment;
      reducedRate = reduce(segment.effective.rate);
    }
    const rate = reducedRate;
    const paid = BigInt(segment.installment);
    // Until the bank's figure restarts one of them, both walks hold the very
    // same balance: it is carried once.
    const sameWalk = computedBalance === balance;
    if (computedBalance !== null && !sameWalk) computedBalance = atLeastZero(minusInteger(grow(computedBalance, rate), paid));
    if (balance !== null && opening !== null) {
      const grown = grow(balance, rate);
      balance = atLeastZero(minusInteger(grown, paid));
      if (sameWalk) computedBalance = balance;
      const closing = rounded(balance);
      amortization.push({
        number: i + 1,
        opening,
        interest: roundFraction(grown) - opening,
        principal: opening - closing,
        closing,
        from_bank: i === bankIndex,
      });
    }
  }
  if (paidCount === count) remainders = noteRemaining();

  let remaining: RemainingPrincipal;
  if (paidCount === count) remaining = { amount: 0, status: 'exact', source: 'closed' };
  else if (bank !== undefined) {
    if (bankIndex === paidCount) remaining = { amount: bank.amount, status: 'exact', source: 'bank' };
    else if (remainders.bank !== null) remaining = { amount: remainders.bank, status: 'estimated', source: 'bank' };
    else remaining = { amount: null, status: 'unknown', source: null };
  } else if (remainders.computed !== null) remaining = { amount: remainders.computed, status: 'estimated', source: 'computed' };
  else remaining = { amount: null, status: 'unknown', source: null };

  const scheduled = items.map((item) => {
    const segment = governing(segments, item.number);
    return { ...item, amount: segment.installment, status: segment.status };
  });
  const currentSegment = governing(segments, Math.min(paidCount + 1, count));
  const deviationFlag = segments.some((segment) => segment.deviation);
  const unknownCount = remaining.amount === null ? 1 : 0;
  return {
    segments,
    current: { amount: currentSegment.installment, status: currentSegment.status },
    items: scheduled,
    unpaid_items: scheduled.filter((item) => item.number > paidCount),
    rows: amortization,
    computed_remaining: remainders.computed,
    remaining_principal: remaining,
    deviation_flag: deviationFlag,
    ask_bank_remaining: deviationFlag && remaining.status === 'estimated',
    tax_date_assumed: loan.drawn_on === null,
    unknown_count: unknownCount,
    total_complete: unknownCount === 0,
    early_close: earlyClose(remaining.amount, loan.early_close_fee_bp ?? 0),
  };
}

// The installment the bank set for installment n: that of the rate row
// governing n, else the loan's own. After a rate change the bank collects the
// new installment, so a payment of it must settle the installment.
function enteredInstallments(loan: Loan, count: number): (n: number) => Money | null {
  const rows = sortedRates(loan);
  // Without a first date later rows cannot be placed; the schedule refuses
  // such a loan, and here the earliest row simply governs throughout.
  const starts = loan.first_date === null ? rateStarts(loan, count, rows.slice(0, 1)) : rateStarts(loan, count, rows);
  const bounds = [...starts.keys()].sort((a, b) => a - b);
  return (n) => {
    let from = -1;
    for (const index of bounds) if (index <= n - 1) from = index;
    const row = starts.get(from);
    if (from <= 0) return loan.installment_amount ?? row?.installment_amount ?? null;
    return row?.installment_amount ?? loan.installment_amount;
  };
}

// The leading run of installments the payments settle; `paymentsFor` gives
// the payments aimed at one installment. Installments are asked in order and
// none after the first one left open, whose payments cannot change the run.
export function leadingPaidCount(loan: Loan, paymentsFor: (target: string) => readonly Payment[]): number {
  const count = loan.count;
  const dueFor = enteredInstallments(loan, count);
  let paid = 0;
  while (paid < count) {
    const number = paid + 1;
    const target = itemIdOf({ kind: 'installment', obligation_id: loan.id, number });
    const result = reconcilePayments(paymentsFor(target), { target_id: target, due: dueFor(number) });
    if (!result.paid) break;
    paid = number;
  }
  return paid;
}

export function paidCountFromPayments(loan: Loan, payments: readonly Payment[]): number {
  const byTarget = new Map<string, Payment[]>();
  for (const payment of payments) {
    const list = byTarget.get(payment.target_id);
    if (list) list.push(payment);
    else byTarget.set(payment.target_id, [payment]);
  }
  return leadingPaidCount(loan, (target) => byTarget.get(target) ?? []);
}

export function withPaidCount(loan: Loan, payments: readonly Payment[]): Loan {
  if (loan.paid_count !== undefined && loan.paid_count !== null) return loan;
  return { ...loan, paid_count: paidCountFromPayments(loan, payments) };
}

export function loanState(
  loan: Loan,
  context: LoanContext,
  payments: readonly Payment[],
  customHolidays?: readonly CustomHoliday[],
): LoanState {
  return loanSchedule(withPaidCount(loan, payments), context, customHolidays);
}
