// Which debts cost most: the interest each interest-bearing debt runs up this
// month at the rate in force today, taxes included, and the debts ranked by
// that rate. Paying extra on the first of them saves the most.

import type { AppContext, CalcContext } from './context';
import { compareText, monthOf } from './dates';
import type { EffectiveRate } from './annuity';
import { effectiveRate, interestOnAmount } from './annuity';
import type { Fraction } from './fraction';
import { fxRateOn } from './fx';
import type { Money } from './money';
import { minorUnitsOf, mulDivRound } from './money';
import { overdraftBalanceOn, overdraftMonthCharge } from './overdraft';
import type { CardFigures, ItemFigures, LoanItemFigures, PersonalDebtFigures } from './item-figures';
import type { OverdraftEntry, Portfolio } from './portfolio';
import { rateOnDate } from './rate-rows';
import type { FiguresPass } from './figures-pass';
import { allFiguresOf, Pass } from './figures-pass';
import type { AmountStatus } from './status';
import { isSupplementaryCard } from './card-statements';

export type CostKind = 'card' | 'overdraft' | 'loan' | 'personal_debt';
export type CostReason = 'rate_missing' | 'amount_missing' | 'no_balance' | 'fx_rate_missing';

export interface CostEntry {
  ref: string;
  kind: CostKind;
  cost: Money | null; // interest of this month, kuruş
  effective_rate: Fraction | null; // the monthly rate with taxes, exact
  effective_rate_bp: number | null; // the same in basis points, possibly fractional
  status: AmountStatus;
  tax_unverified: boolean; // the tax row used is not marked verified
  reason: CostReason | null;
  in_ranking: boolean;
}

export interface CostRanking {
  ranking: CostEntry[];
  excluded: CostEntry[];
  status: 'exact' | 'estimated';
}

type Gathered = Omit<CostEntry, 'effective_rate_bp' | 'in_ranking'>;

const noRate = (ref: string, kind: CostKind): Gathered => ({
  ref,
  kind,
  cost: null,
  effective_rate: null,
  status: 'unknown',
  tax_unverified: false,
  reason: 'rate_missing',
});

function withRate(ref: string, kind: CostKind, rate: EffectiveRate): Pick<Gathered, 'ref' | 'kind' | 'effective_rate' | 'tax_unverified'> {
  return { ref, kind, effective_rate: rate.rate, tax_unverified: !rate.tax_verified };
}

const amountMissing = { cost: null, status: 'unknown', reason: 'amount_missing' } as const;

// On the unpaid part of the latest statement.
function cardCost(figures: CardFigures): Gathered {
  const { card, entry, context } = figures;
  const today = context.today;
  const row = rateOnDate(entry.rates ?? [], today);
  if (!row) return noRate(card.source_id, 'card');
  const rate = effectiveRate(row.rate_monthly_bp, card.tax_profile ?? 'individual', today, context.rules, 'card');
  const base = figures.debt().statement_remaining;
  const head = withRate(card.source_id, 'card', rate);
  if (base === null) return { ...head, ...amountMissing };
  return { ...head, cost: interestOnAmount(base, rate.rate), status: 'estimated', reason: null };
}

// This month's charge when the month has one; otherwise a month's interest on
// today's balance.
function overdraftCost(context: CalcContext, entry: OverdraftEntry): Gathered {
  const account = entry.account;
  const today = context.today;
  const row = rateOnDate(account.rates, today);
  if (!row) return noRate(account.source_id, 'overdraft');
  const rate = effectiveRate(row.rate_monthly_bp, account.tax_profile, today, context.rules, 'overdraft');
  const head = withRate(account.source_id, 'overdraft', rate);
  const charge = overdraftMonthCharge(entry, monthOf(today), context);
  if (charge.detail !== null) {
    if (charge.amount === null) return { ...head, ...amountMissing };
    return { ...head, cost: charge.amount, status: charge.status, reason: null };
  }
  const balance = overdraftBalanceOn(account, today).amount;
  return { ...head, cost: interestOnAmount(balance, rate.rate), status: 'estimated', reason: null };
}

// At the rate that governs the next unpaid installment, on the remaining
// principal.
function loanCost(figures: LoanItemFigures): Gathered {
  const loan = figures.entry;
  const { state, paid_count } = figures.figures();
  let segment = state.segments[0];
  for (const candidate of state.segments) if (candidate.from_number <= paid_count + 1) segment = candidate;
  if (!segment?.effective) return noRate(loan.id, 'loan');
  const head = withRate(loan.id, 'loan', segment.effective);
  const remaining = state.remaining_principal.amount;
  if (remaining === null) return { ...head, ...amountMissing };
  return { ...head, cost: interestOnAmount(remaining, segment.effective.rate), status: 'estimated', reason: null };
}

// A personal debt carries no taxes; a foreign one is valued at the rate of
// the day, never at a later one.
function personalDebtCost(figures: PersonalDebtFigures, interest: number): Gathered {
  if (!Number.isSafeInteger(interest) || interest < 0) {
    throw new RangeError('faiz oranı negatif olmayan tam sayı (baz puan) olmalı');
  }
  const { debt } = figures.entry;
  const head = { ref: debt.id, kind: 'personal_debt', effective_rate: { num: BigInt(interest), den: 10_000n }, tax_unverified: false } as const;
  const remaining = figures.view().remaining_unit;
  if (debt.unit === 'TRY') return { ...head, cost: mulDivRound(remaining, interest, 10_000), status: 'estimated', reason: null };
  const fx = fxRateOn(figures.fxRates, debt.unit, figures.context.today);
  if (!fx) return { ...head, cost: null, status: 'unknown', reason: 'fx_rate_missing' };
  const cost = mulDivRound(BigInt(remaining) * BigInt(fx.rate_try), interest, minorUnitsOf(debt.unit) * 10_000);
  return { ...head, cost, status: 'estimated', reason: null };
}

function completed(entry: Gathered): CostEntry {
  const rate = entry.effective_rate;
  const reason = entry.reason ?? (entry.cost === 0 ? 'no_balance' : null);
  return {
    ...entry,
    effective_rate_bp: rate === null ? null : Number(rate.num * 10_000n) / Number(rate.den),
    reason,
    in_ranking: reason === null && entry.cost !== null && entry.cost > 0,
  };
}

/**
 * The cost entries of one item: main cards, overdrafts, loans and personal
 * debts with an interest rate have one.
 */
export function itemCostEntries(figures: ItemFigures): CostEntry[] {
  const { item } = figures;
  switch (item.kind) {
    case 'card':
      return isSupplementaryCard(item.entry.account) ? [] : [completed(cardCost(figures as CardFigures))];
    case 'overdraft':
      return [completed(overdraftCost(figures.context, item.entry))];
    case 'loan':
      return [completed(loanCost(figures as LoanItemFigures))];
    case 'personal_debt': {
      const interest = item.entry.debt.interest_rate_bp;
      return interest === undefined || interest === null ? [] : [completed(personalDebtCost(figures as PersonalDebtFigures, interest))];
    }
    default:
      return [];
  }
}

/** Every cost entry of the pass, item by item. */
export function costItemsOf(pass: FiguresPass): CostEntry[] {
  return allFiguresOf(pass).flatMap(itemCostEntries);
}

export function costItems(portfolio: Portfolio, app: AppContext): CostEntry[] {
  return costItemsOf(new Pass(portfolio, app));
}

function compareRates(a: Fraction, b: Fraction): number {
  const left = a.num * b.den;
  const right = b.num * a.den;
  return left < right ? -1 : left > right ? 1 : 0;
}

/** The ranking's order: highest rate first, then the larger cost, then by ref and kind. */
export function compareCostEntries(a: CostEntry, b: CostEntry): number {
  return (
    compareRates(b.effective_rate!, a.effective_rate!) ||
    b.cost! - a.cost! ||
    compareText(a.ref, b.ref) ||
    compareText(a.kind, b.kind)
  );
}

/** The ranking of entries already split and sorted (see `compareCostEntries`). */
export function costRankingFrom(ranking: readonly CostEntry[], excluded: readonly CostEntry[]): CostRanking {
  return {
    ranking: [...ranking],
    excluded: [...excluded],
    status: ranking.some((entry) => entry.status !== 'exact') ? 'estimated' : 'exact',
  };
}

/** The ranking of every cost entry of the pass. */
export function costRankingOf(pass: FiguresPass): CostRanking {
  const entries = costItemsOf(pass);
  return costRankingFrom(entries.filter((entry) => entry.in_ranking).sort(compareCostEntries), entries.filter((entry) => !entry.in_ranking));
}

export function costRanking(portfolio: Portfolio, app: AppContext): CostRanking {
  return costRankingOf(new Pass(portfolio, app));
}
