// Debts to people, in lira, dollars, euros or gram gold: open-ended, or paid
// in monthly installments of a set amount with the rest in the last one.
// Amounts stay in the debt's own unit; lira values are worked out on the day
// an installment fell due, or today for what is still ahead.

import type { AppContext } from './context';
import type { IsoDate } from './dates';
import { addMonthsToDate } from './dates';
import { MoneyError } from './errors';
import type { Conversion } from './fx';
import { convertToTry } from './fx';
import { formatItemRef } from './item-ref';
import type { Money, Unit } from './money';
import { checkMoney, toSafeNumber } from './money';
import { checkPaymentAmount } from './payments';
import type { DebtPayment, FxRate, PersonalDebt, PersonalDebtEntry, Portfolio } from './portfolio';
import type { AmountStatus } from './status';

export interface PersonalDebtItem {
  id_input: string; // the item reference text
  number: number;
  due_date: IsoDate;
  amount_unit: Money;
  paid_unit: Money; // the payments made for this installment
  /**
   * What is left of it once every payment is counted: its own first, then
   * what was paid beyond an installment or on the debt as a whole, which
   * settles the earliest installments still open.
   */
  unpaid_unit: Money;
  amount: Money | null; // kuruş
  status: AmountStatus;
  stale: boolean;
  reason?: 'rate_missing';
  rate_as_of?: IsoDate;
}

export interface PersonalDebtView {
  obligation_id: string;
  unit: Unit;
  remaining_unit: Money;
  overpaid_unit: Money;
  try_value: Money | null;
  status: AmountStatus;
  included_in_totals: boolean;
  in_monthly_minimum: boolean;
  in_calendar: boolean;
  stale: boolean;
  reason?: 'rate_missing';
  rate_as_of?: IsoDate;
  items: PersonalDebtItem[];
}

type DebtContext = Pick<AppContext, 'today' | 'rules'>;

function given<T>(value: T | null | undefined): value is T {
  return value !== null && value !== undefined;
}

export function checkPersonalDebt(debt: PersonalDebt): void {
  checkMoney(debt.principal, 'principal');
  if (debt.open_ended) return;
  if (!given(debt.installment_amount) || !given(debt.count) || !given(debt.first_date)) {
    throw new RangeError('taksitli kişiye borçta installment_amount, count ve first_date gerekli');
  }
  checkMoney(debt.installment_amount, 'installment_amount');
  if (!Number.isSafeInteger(debt.count) || debt.count < 1) throw new RangeError('taksit sayısı 1 ya da üstü olmalı');
  if (given(debt.frequency) && debt.frequency !== 'monthly') throw new RangeError('yalnız aylık sıklık');
}

function checkDebtPayments(payments: readonly DebtPayment[]): void {
  for (const payment of payments) {
    const check = checkPaymentAmount(payment.amount, 'payment');
    if (!check.ok) throw new MoneyError(check.error, check.message);
  }
}

// count − 1 installments of the set amount and the rest of the principal last.
export function personalDebtInstallmentAmounts(debt: { principal: Money; installment_amount: Money; count: number }): Money[] {
  const installment = BigInt(debt.installment_amount);
  const last = BigInt(debt.principal) - installment * BigInt(debt.count - 1);
  if (last <= 0n) throw new RangeError('taksitler ana borcu aşıyor');
  const amounts: Money[] = new Array<Money>(debt.count - 1).fill(debt.installment_amount);
  amounts.push(toSafeNumber(last));
  return amounts;
}

function conversionFields(conversion: Conversion): Pick<PersonalDebtItem, 'amount' | 'status' | 'stale' | 'reason' | 'rate_as_of'> {
  const fields: Pick<PersonalDebtItem, 'amount' | 'status' | 'stale' | 'reason' | 'rate_as_of'> = {
    amount: conversion.amount,
    status: conversion.status,
    stale: conversion.stale,
  };
  if (conversion.reason !== undefined) fields.reason = conversion.reason;
  if (conversion.rate !== undefined) fields.rate_as_of = conversion.rate.as_of;
  return fields;
}

function sumUnits(payments: readonly DebtPayment[]): bigint {
  return payments.reduce((sum, payment) => sum + BigInt(payment.amount), 0n);
}

export function personalDebtItems(
  debt: PersonalDebt,
  payments: readonly DebtPayment[],
  rates: readonly FxRate[],
  context: DebtContext,
): PersonalDebtItem[] {
  checkPersonalDebt(debt);
  checkDebtPayments(payments);
  const { installment_amount, count, first_date } = debt;
  if (debt.open_ended || !given(installment_amount) || !given(count) || !given(first_date)) return [];
  const amounts = personalDebtInstallmentAmounts({ principal: debt.principal, installment_amount, count });
  const today = context.today;
  const own = amounts.map((_, index) => sumUnits(payments.filter((payment) => payment.item_number === index + 1)));
  // A payment beyond its installment, or on the debt as a whole, is money
  // the person has had: it settles the earliest installments still open, so
  // a debt paid off has no installment left to fall due.
  let surplus = sumUnits(payments) - amounts.reduce((sum, amount, index) => sum + min(BigInt(amount), own[index]!), 0n);
  return amounts.map((amount_unit, index) => {
    const number = index + 1;
    const due_date = addMonthsToDate(first_date, index);
    const on = due_date < today ? due_date : today;
    let open = BigInt(amount_unit) - min(BigInt(amount_unit), own[index]!);
    const settled = min(open, surplus);
    surplus -= settled;
    open -= settled;
    return {
      id_input: formatItemRef({ kind: 'installment', obligation_id: debt.id, number }),
      number,
      due_date,
      amount_unit,
      paid_unit: toSafeNumber(own[index]!),
      unpaid_unit: toSafeNumber(open),
      ...conversionFields(convertToTry(amount_unit, debt.unit, rates, on, today, context.rules)),
    };
  });
}

const min = (a: bigint, b: bigint): bigint => (a < b ? a : b);

export function personalDebtView(
  debt: PersonalDebt,
  payments: readonly DebtPayment[],
  rates: readonly FxRate[],
  context: DebtContext,
): PersonalDebtView {
  const items = personalDebtItems(debt, payments, rates, context);
  const paid = sumUnits(payments);
  const principal = BigInt(debt.principal);
  const remaining = principal > paid ? principal - paid : 0n;
  const overpaid = paid > principal ? paid - principal : 0n;
  const remaining_unit = toSafeNumber(remaining);
  const conversion = convertToTry(remaining_unit, debt.unit, rates, context.today, context.today, context.rules);
  const { amount, ...rest } = conversionFields(conversion);
  const scheduled = !debt.open_ended;
  return {
    obligation_id: debt.id,
    unit: debt.unit,
    remaining_unit,
    overpaid_unit: toSafeNumber(overpaid),
    try_value: amount,
    ...rest,
    included_in_totals: amount !== null,
    in_monthly_minimum: scheduled,
    in_calendar: scheduled,
    items,
  };
}

export function personalDebtState(entry: PersonalDebtEntry, portfolio: Pick<Portfolio, 'fx_rates'>, context: DebtContext): PersonalDebtView {
  return personalDebtView(entry.debt, entry.payments, portfolio.fx_rates ?? [], context);
}
