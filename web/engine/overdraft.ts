// Overdraft interest: what the bank charges on a charge date for the period
// since the previous one, from the drawn balance and the monthly rate in force
// day by day, with KKDF and BSMV added. Interest is reckoned on a 30-day
// month: balance × rate_bp × days / (10000 × 30).

import type { AmountStatus, EnteredBy } from './status';
import type { AppContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import { addDays, daysBetween, monthOf, parseIsoDate, parseIsoMonth, clampedDate, daysInMonth } from './dates';
import { formatItemRef } from './item-ref';
import type { BasisPoints, Money } from './money';
import { checkMoney, divRound, toSafeNumber } from './money';
import { CHARGE_SEARCH_DAYS, chargeDatesBetween, lastChargeDateBetween, previousChargeDate } from './overdraft-terms';
import type { BalanceSnapshot, OverdraftAccount, OverdraftCharge, OverdraftEntry, RateRow } from './portfolio';
import { rateSegments } from './rate-rows';
import type { RulesPackage, TaxProfile } from './rules';
import { latestValidRow, taxMultiplier } from './rules';

const INTEREST_DIVISOR = 300_000n; // 10000 bp × a 30-day month
const TAX_DIVISOR = 10_000n;

export interface ChargeInput {
  tax_profile: TaxProfile;
  charge_date: IsoDate;
  period_start?: IsoDate | null;
  days?: number | null;
  balance: Money;
  balance_snapshots?: readonly BalanceSnapshot[];
  previous_charge?: OverdraftCharge | null; // the charge on the period start
  earlier_charges?: readonly OverdraftCharge[];
  rates: readonly RateRow[];
  charged_amount?: Money | null;
}

export type BalanceBasis = 'snapshot' | 'capitalized' | 'balance';

export interface BalanceChange {
  date: IsoDate;
  amount: Money;
}

export interface OpeningBalance {
  opening: Money;
  changes: BalanceChange[];
  basis: BalanceBasis;
  previousUnknown: boolean;
}

export interface BalanceSegment {
  from: IsoDate;
  to: IsoDate; // excluded
  days: number;
  rate_monthly_bp: BasisPoints | null;
  balance: Money;
}

export interface OverdraftChargeResult {
  period_start: IsoDate;
  charge_date: IsoDate;
  days: number;
  balance_used: Money;
  balance_basis: BalanceBasis;
  segments: BalanceSegment[];
  interest: Money | null; // before tax
  computed: Money | null; // with tax
  charged: Money | null;
  charge: Money | null; // charged, else computed
  status: Extract<AmountStatus, 'exact' | 'estimated' | 'unknown'>;
  reason: 'rate_missing' | null;
  included_in_totals: boolean;
  tax_multiplier_bp: BasisPoints;
  tax_verified: boolean;
  previous_charge_unknown: boolean;
}

export interface OverdraftMonthItem {
  month: IsoMonth;
  item_id: string | null; // the item reference text
  due_date: IsoDate | null; // the charge date itself: the bank takes it that day
  amount: Money | null;
  status: AmountStatus;
  included_in_totals: boolean;
  reason: 'rate_missing' | 'terms_missing' | null;
  detail: OverdraftChargeResult | null;
}

export interface OverdraftMonthCharge {
  item_ref: string | null;
  due_date: IsoDate | null;
  amount: Money | null;
  status: AmountStatus;
  detail: OverdraftChargeResult | null;
}

export interface AccruedInterest {
  since: IsoDate;
  charge_date: IsoDate | null;
  interest: Money | null;
  charge: Money | null;
  status: AmountStatus;
}

export interface BalanceOn {
  amount: Money;
  verified_by: EnteredBy;
}

function given<T>(value: T | null | undefined): value is T {
  return value !== null && value !== undefined;
}

// Interest runs from the start (included) to the charge date (excluded).
export function chargePeriod(input: ChargeInput): { start: IsoDate; days: number } {
  parseIsoDate(input.charge_date);
  const days = input.days;
  if (given(days) && (!Number.isSafeInteger(days) || days < 1)) {
    throw new RangeError(`geçersiz gün sayısı: ${String(days)}`);
  }
  const start = input.period_start ?? input.previous_charge?.charge_date ?? null;
  if (start === null) {
    if (!given(days)) throw new RangeError('dönem başı ya da gün sayısı gerekli');
    return { start: addDays(input.charge_date, -days), days };
  }
  const span = daysBetween(start, input.charge_date);
  if (span < 1) throw new RangeError(`dönem boş: ${start} → ${input.charge_date}`);
  if (given(days) && days !== span) throw new RangeError(`gün sayısı (${days}) dönemle (${span}) uyuşmuyor`);
  return { start, days: span };
}

// What an unpaid charge added to the drawn balance: nothing when it was not
// capitalized or was paid from elsewhere; null when its amount is unknown.
function capitalizedAmount(charge: OverdraftCharge): Money | null {
  if (!charge.capitalized || given(charge.paid_from)) return 0;
  const amount = charge.charged_amount ?? charge.computed_amount;
  return given(amount) ? checkMoney(amount, 'previous_charge') : null;
}

function lastOfEachDate(snapshots: readonly BalanceSnapshot[]): Map<IsoDate, Money> {
  const byDate = new Map<IsoDate, Money>();
  for (const snapshot of snapshots) byDate.set(snapshot.as_of, snapshot.amount);
  return byDate;
}

export function openingBalance(input: ChargeInput, start: IsoDate): OpeningBalance {
  checkMoney(input.balance, 'balance');
  const all = input.balance_snapshots ?? [];
  for (const snapshot of all) checkMoney(snapshot.amount, 'balance_snapshots.amount');
  const byDate = lastOfEachDate(all.filter((snapshot) => snapshot.as_of < input.charge_date));

  const changes = [...byDate.entries()]
    .filter(([date]) => date > start)
    .sort(([a], [b]) => (a < b ? -1 : 1))
    .map(([date, amount]) => ({ date, amount }));

  const onStart = byDate.get(start);
  if (onStart !== undefined) return { opening: onStart, changes, basis: 'snapshot', previousUnknown: false };

  const before = [...byDate.keys()].filter((date) => date < start).sort();
  const baseDate = before[before.length - 1];
  let opening = BigInt(baseDate === undefined ? input.balance : byDate.get(baseDate)!);

  const unpaid: OverdraftCharge[] = [];
  if (baseDate !== undefined) {
    unpaid.push(...(input.earlier_charges ?? []).filter((c) => c.charge_date > baseDate && c.charge_date < start));
  }
  if (given(input.previous_charge)) unpaid.push(input.previous_charge);
  let added = 0n;
  let previousUnknown = false;
  for (const charge of unpaid) {
    const amount = capitalizedAmount(charge);
    if (amount === null) previousUnknown = true;
    else added += BigInt(amount);
  }
  opening += added;

  const basis: BalanceBasis =
    changes.length > 0 ? 'snapshot' : added > 0n ? 'capitalized' : baseDate !== undefined ? 'snapshot' : 'balance';
  return { opening: toSafeNumber(opening), changes, basis, previousUnknown };
}

// The rate segments cut again wherever the balance changed; each piece
// carries the balance in force on its first day.
export function balanceSegments(
  rates: readonly RateRow[],
  start: IsoDate,
  end: IsoDate,
  opening: Money,
  changes: readonly BalanceChange[],
): BalanceSegment[] {
  const balanceOn = (day: IsoDate): Money => {
    let amount = opening;
    for (const change of changes) if (change.date <= day) amount = change.amount;
    return amount;
  };
  const segments: BalanceSegment[] = [];
  for (const segment of rateSegments(rates, start, end)) {
    const cuts = changes.map((change) => change.date).filter((day) => day > segment.from && day < segment.to);
    const bounds = [segment.from, ...cuts, segment.to];
    for (let i = 0; i + 1 < bounds.length; i++) {
      const from = bounds[i]!;
      const to = bounds[i + 1]!;
      segments.push({ from, to, days: daysBetween(from, to), rate_monthly_bp: segment.rate_monthly_bp, balance: balanceOn(from) });
    }
  }
  return segments;
}

export function overdraftCharge(input: ChargeInput, rules: Pick<RulesPackage, 'interest_tax'>): OverdraftChargeResult {
  const { start, days } = chargePeriod(input);
  const opening = openingBalance(input, start);
  const segments = balanceSegments(input.rates, start, input.charge_date, opening.opening, opening.changes);
  // Looked up even when the bank's figure is known: a missing tax row is a
  // fault of the rules package and must show.
  const tax = taxMultiplier(rules, input.tax_profile, input.charge_date, 'overdraft');
  const charged = given(input.charged_amount) ? checkMoney(input.charged_amount, 'charged_amount') : null;

  let interest: Money | null = null;
  let computed: Money | null = null;
  if (!segments.some((segment) => segment.balance > 0 && segment.rate_monthly_bp === null)) {
    let weighted = 0n;
    for (const segment of segments) {
      weighted += BigInt(segment.balance) * BigInt(segment.rate_monthly_bp ?? 0) * BigInt(segment.days);
    }
    // Both figures come from the exact sum; the taxed one is never built
    // from the rounded interest.
    interest = toSafeNumber(divRound(weighted, INTEREST_DIVISOR));
    computed = toSafeNumber(divRound(weighted * BigInt(tax.multiplier_bp), INTEREST_DIVISOR * TAX_DIVISOR));
  }
  const charge = charged ?? computed;
  return {
    period_start: start,
    charge_date: input.charge_date,
    days,
    balance_used: segments[segments.length - 1]?.balance ?? opening.opening,
    balance_basis: opening.basis,
    segments,
    interest,
    computed,
    charged,
    charge,
    status: charged !== null ? 'exact' : computed !== null ? 'estimated' : 'unknown',
    reason: charge === null ? 'rate_missing' : null,
    included_in_totals: charge !== null,
    tax_multiplier_bp: tax.multiplier_bp,
    tax_verified: tax.verified,
    previous_charge_unknown: opening.previousUnknown,
  };
}

type RulesContext = Pick<AppContext, 'rules'>;

function storedChargeOn(account: OverdraftAccount, date: IsoDate): OverdraftCharge | undefined {
  return (account.charges ?? []).find((charge) => charge.charge_date === date);
}

function chargeInput(account: OverdraftAccount): Pick<ChargeInput, 'tax_profile' | 'balance' | 'balance_snapshots' | 'rates'> {
  return {
    tax_profile: account.tax_profile,
    balance: account.balance,
    balance_snapshots: account.balance_snapshots ?? [],
    rates: account.rates,
  };
}

function chargeRef(account: OverdraftAccount, chargeDate: IsoDate): string {
  return formatItemRef({ kind: 'overdraft', source_id: account.source_id, charge_date: chargeDate });
}

export function overdraftChargeItem(
  account: OverdraftAccount,
  month: IsoMonth,
  chargeDate: IsoDate,
  context: RulesContext,
): OverdraftMonthItem {
  const start = previousChargeDate(account.terms, chargeDate);
  const detail = overdraftCharge(
    {
      ...chargeInput(account),
      charge_date: chargeDate,
      period_start: start,
      previous_charge: storedChargeOn(account, start) ?? null,
      earlier_charges: (account.charges ?? []).filter((charge) => charge.charge_date < start),
      charged_amount: storedChargeOn(account, chargeDate)?.charged_amount ?? null,
    },
    context.rules,
  );
  return {
    month,
    item_id: chargeRef(account, chargeDate),
    due_date: chargeDate,
    amount: detail.charge,
    status: detail.status,
    included_in_totals: detail.included_in_totals,
    reason: detail.reason,
    detail,
  };
}

export function overdraftMonthItem(account: OverdraftAccount, month: IsoMonth, context: RulesContext): OverdraftMonthItem {
  const { y, m } = parseIsoMonth(month);
  const first = clampedDate(y, m, 1);
  const last = clampedDate(y, m, daysInMonth(y, m));
  const none = { month, item_id: null, due_date: null, detail: null };
  if (latestValidRow(account.terms, last) === undefined) {
    return { ...none, amount: null, status: 'unknown', included_in_totals: false, reason: 'terms_missing' };
  }
  const chargeDate = lastChargeDateBetween(account.terms, first, last);
  if (chargeDate === undefined) return { ...none, amount: 0, status: 'exact', included_in_totals: true, reason: null };
  return overdraftChargeItem(account, month, chargeDate, context);
}

// A period the bank stated for a charge of the month replaces the computed one.
export function overdraftMonthCharge(entry: OverdraftEntry, month: IsoMonth, context: RulesContext): OverdraftMonthCharge {
  const account = entry.account;
  const stated = (entry.periods ?? []).find(
    (period) => monthOf(period.charge_date) === month && (given(period.period_start) || given(period.days)),
  );
  if (stated === undefined) {
    const item = overdraftMonthItem(account, month, context);
    return { item_ref: item.item_id, due_date: item.due_date, amount: item.amount, status: item.status, detail: item.detail };
  }
  const start = stated.period_start ?? addDays(stated.charge_date, -(stated.days as number));
  const detail = overdraftCharge(
    {
      ...chargeInput(account),
      charge_date: stated.charge_date,
      period_start: start,
      days: stated.days,
      previous_charge: storedChargeOn(account, start) ?? null,
      earlier_charges: [],
      charged_amount: storedChargeOn(account, stated.charge_date)?.charged_amount ?? null,
    },
    context.rules,
  );
  return {
    item_ref: chargeRef(account, stated.charge_date),
    due_date: stated.charge_date,
    amount: detail.charge,
    status: detail.status,
    detail,
  };
}

// Interest run up since the last charge, as if the bank charged today.
export function accruedOverdraftInterest(
  account: OverdraftAccount,
  context: Pick<AppContext, 'today' | 'rules'>,
): AccruedInterest | null {
  const today = context.today;
  if (latestValidRow(account.terms, today) === undefined) return null;
  const tomorrow = addDays(today, 1);
  const last = previousChargeDate(account.terms, tomorrow);
  const next = chargeDatesBetween(account.terms, tomorrow, addDays(today, CHARGE_SEARCH_DAYS))[0] ?? null;
  if (last === today) return { since: tomorrow, charge_date: next, interest: 0, charge: 0, status: 'exact' };
  const result = overdraftCharge({ ...chargeInput(account), charge_date: today, period_start: last }, context.rules);
  return {
    since: addDays(last, 1),
    charge_date: next,
    interest: result.interest,
    charge: result.charge,
    status: result.charge === null ? 'unknown' : 'estimated',
  };
}

// The drawn balance on a day: the latest snapshot on or before it (the last
// of equal dates), else the account's own figure.
export function overdraftBalanceOn(account: OverdraftAccount, date: IsoDate): BalanceOn {
  let kept: BalanceSnapshot | undefined;
  for (const snapshot of account.balance_snapshots ?? []) {
    if (snapshot.as_of <= date && (kept === undefined || snapshot.as_of >= kept.as_of)) kept = snapshot;
  }
  return kept === undefined ? { amount: account.balance, verified_by: 'user' } : { amount: kept.amount, verified_by: kept.entered_by };
}
