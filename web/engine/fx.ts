// Exchange rates for amounts kept in dollars, euros and gram gold. A rate is
// kuruş per whole unit (per gram for gold, whose amounts are milligrams). The
// user's own rate of a day outranks one fetched automatically for that day.

import type { IsoDate } from './dates';
import { daysBetween, parseIsoDate } from './dates';
import { previousBusinessDay } from './business-days';
import type { Money, Unit } from './money';
import { checkIntegerMoney, minorUnitsOf, mulDivRound } from './money';
import type { FxRate } from './portfolio';
import type { RulesPackage } from './rules';
import type { AmountStatus } from './status';

export interface Conversion {
  amount: Money | null;
  status: Extract<AmountStatus, 'exact' | 'estimated' | 'unknown'>;
  stale: boolean;
  rate?: FxRate;
  reason?: 'rate_missing';
}

export function isForeignUnit(unit: Unit): boolean {
  return unit !== 'TRY';
}

function checkRate(rate: FxRate): FxRate {
  if (!Number.isSafeInteger(rate.rate_try) || rate.rate_try <= 0) {
    throw new RangeError(`kur pozitif olmalı: ${rate.unit} @ ${rate.as_of}`);
  }
  return rate;
}

// Of two rates of one day the later listed wins, except that an "auto" rate
// never replaces a "user" one.
function replaces(candidate: FxRate, held: FxRate): boolean {
  return !(candidate.source === 'auto' && held.source === 'user');
}

function pickRate(
  rates: readonly FxRate[],
  unit: Unit,
  inRange: (date: IsoDate) => boolean,
  better: (candidate: IsoDate, held: IsoDate) => boolean,
): FxRate | undefined {
  let kept: FxRate | undefined;
  for (const rate of rates) {
    if (rate.unit !== unit || !inRange(rate.as_of)) continue;
    checkRate(rate);
    if (kept === undefined || better(rate.as_of, kept.as_of) || (rate.as_of === kept.as_of && replaces(rate, kept))) {
      kept = rate;
    }
  }
  return kept;
}

// The latest rate on or before the date.
export function fxRateOn(rates: readonly FxRate[], unit: Unit, date: IsoDate): FxRate | undefined {
  return pickRate(rates, unit, (day) => day <= date, (a, b) => a > b);
}

// The earliest rate after `after` and on or before `upTo`.
export function firstRateAfter(rates: readonly FxRate[], unit: Unit, after: IsoDate, upTo: IsoDate): FxRate | undefined {
  return pickRate(rates, unit, (day) => day > after && day <= upTo, (a, b) => a < b);
}

// A rate older than the package's limit is stale unless no business day has
// passed since it was set (a long holiday).
export function isFxStale(rateDate: IsoDate, date: IsoDate, rules: Pick<RulesPackage, 'fx_stale_days' | 'weekend' | 'holidays'>): boolean {
  if (daysBetween(rateDate, date) <= rules.fx_stale_days) return false;
  return rateDate < previousBusinessDay(date, rules);
}

// Lira value of an amount on a day: the rate in force then, else the first one
// set after it up to today (a debt entered before any rate was saved).
export function convertToTry(
  amount: Money,
  unit: Unit,
  rates: readonly FxRate[],
  date: IsoDate,
  today: IsoDate,
  rules: Pick<RulesPackage, 'fx_stale_days' | 'weekend' | 'holidays'>,
): Conversion {
  checkIntegerMoney(amount);
  // Nothing is nothing in every unit: a debt paid off needs no rate to be worth ₺0.
  if (!isForeignUnit(unit) || amount === 0) return { amount, status: 'exact', stale: false };
  parseIsoDate(date);
  if (date > today) throw new RangeError(`kur tarihi bugünden sonra olamaz: ${date}`);
  const rate = fxRateOn(rates, unit, date) ?? firstRateAfter(rates, unit, date, today);
  if (rate === undefined) return { amount: null, status: 'unknown', stale: false, reason: 'rate_missing' };
  return {
    amount: mulDivRound(amount, rate.rate_try, minorUnitsOf(unit)),
    status: 'estimated',
    stale: isFxStale(rate.as_of, date, rules),
    rate,
  };
}
