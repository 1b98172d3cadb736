// Which debts cost most: the interest each interest-bearing debt runs up this
// month at the rate in force today, taxes included, and the debts ranked by
// that rate. Paying extra on the first of them saves the most.

import type { AppContext } from './context';
import { compareText, monthOf } from './dates';
import type { EffectiveRate } from './annuity';
import { effectiveRate, interestOnAmount } from './annuity';
import type { Fraction } from './fraction';
import { fxRateOn } from './fx';
import type { Money } from './money';
import { minorUnitsOf, mulDivRound } from './money';
import { overdraftBalanceOn, overdraftMonthCharge } from './overdraft';
import type { PortfolioItem } from './item-inputs';
import type { CardEntry, Loan, OverdraftEntry, PersonalDebtEntry, Portfolio } from './portfolio';
import { rateOnDate } from './rate-rows';
import type { Recompute } from './recompute';
import { recomputeFor } from './recompute';
import type { AmountStatus } from './status';
import { isSupplementaryCard } from './card-statements';
import { cardDebt } from './card-debt';
import { keptByIdentity } from './kept-by-identity';
import type { JoinedPieces } from './joined-pieces';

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
function cardCost(run: Recompute, entry: CardEntry): Gathered {
  const card = run.effectiveCard(entry);
  const today = run.context.today;
  const row = rateOnDate(entry.rates ?? [], today);
  if (!row) return noRate(card.source_id, 'card');
  const rate = effectiveRate(row.rate_monthly_bp, card.tax_profile ?? 'individual', today, run.context.rules, 'card');
  const base = cardDebt(card, run.context, run.cardStatementPayments(card)).statement_remaining;
  const head = withRate(card.source_id, 'card', rate);
  if (base === null) return { ...head, ...amountMissing };
  return { ...head, cost: interestOnAmount(base, rate.rate), status: 'estimated', reason: null };
}

// This month's charge when the month has one; otherwise a month's interest on
// today's balance.
function overdraftCost(run: Recompute, entry: OverdraftEntry): Gathered {
  const account = entry.account;
  const today = run.context.today;
  const row = rateOnDate(account.rates, today);
  if (!row) return noRate(account.source_id, 'overdraft');
  const rate = effectiveRate(row.rate_monthly_bp, account.tax_profile, today, run.context.rules, 'overdraft');
  const head = withRate(account.source_id, 'overdraft', rate);
  const charge = overdraftMonthCharge(entry, monthOf(today), run.context);
  if (charge.detail !== null) {
    if (charge.amount === null) return { ...head, ...amountMissing };
    return { ...head, cost: charge.amount, status: charge.status, reason: null };
  }
  const balance = overdraftBalanceOn(account, today).amount;
  return { ...head, cost: interestOnAmount(balance, rate.rate), status: 'estimated', reason: null };
}

// At the rate that governs the next unpaid installment, on the remaining
// principal.
function loanCost(run: Recompute, loan: Loan): Gathered {
  const { state, paid_count } = run.loan(loan);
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
function personalDebtCost(run: Recompute, entry: PersonalDebtEntry, interest: number): Gathered {
  if (!Number.isSafeInteger(interest) || interest < 0) {
    throw new RangeError('faiz oranı negatif olmayan tam sayı (baz puan) olmalı');
  }
  const { debt } = entry;
  const head = { ref: debt.id, kind: 'personal_debt', effective_rate: { num: BigInt(interest), den: 10_000n }, tax_unverified: false } as const;
  const remaining = run.debtView(entry).remaining_unit;
  if (debt.unit === 'TRY') return { ...head, cost: mulDivRound(remaining, interest, 10_000), status: 'estimated', reason: null };
  const fx = fxRateOn(run.portfolio.fx_rates ?? [], debt.unit, run.context.today);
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

// The cost entry of one item: main cards, overdrafts, loans and personal
// debts with an interest rate have one.
function itemCost(run: Recompute, item: PortfolioItem): CostEntry[] {
  switch (item.kind) {
    case 'card':
      return isSupplementaryCard(item.entry.account) ? [] : [completed(cardCost(run, item.entry))];
    case 'overdraft':
      return [completed(overdraftCost(run, item.entry))];
    case 'loan':
      return [completed(loanCost(run, item.entry))];
    case 'personal_debt': {
      const interest = item.entry.debt.interest_rate_bp;
      return interest === undefined || interest === null ? [] : [completed(personalDebtCost(run, item.entry, interest))];
    }
    default:
      return [];
  }
}

const COST = Symbol('cost');

const costPiece = (run: Recompute, item: PortfolioItem): readonly CostEntry[] =>
  run.keep(item.entry, COST, null, () => Object.freeze(itemCost(run, item)));

/** Every cost entry of the pass, worked out once per pass; never changed. */
export const costItemsOf: (run: Recompute) => readonly CostEntry[] = keptByIdentity((run: Recompute) =>
  Object.freeze(run.joinedPerItem('cost', (item) => costPiece(run, item))),
);

export function costItems(portfolio: Portfolio, app: AppContext): CostEntry[] {
  return [...costItemsOf(recomputeFor(portfolio, app))];
}

function compareRates(a: Fraction, b: Fraction): number {
  const left = a.num * b.den;
  const right = b.num * a.den;
  return left < right ? -1 : left > right ? 1 : 0;
}

// Highest rate first, then the larger cost, then by ref and kind.
function compareEntries(a: CostEntry, b: CostEntry): number {
  return (
    compareRates(b.effective_rate!, a.effective_rate!) ||
    b.cost! - a.cost! ||
    compareText(a.ref, b.ref) ||
    compareText(a.kind, b.kind)
  );
}

// The ranked and the excluded entries of one list of cost entries.
interface Ranked {
  ranking: readonly CostEntry[];
  excluded: readonly CostEntry[];
}

const rankedFor = new WeakMap<JoinedPieces<CostEntry>, Ranked>();

// The pass's entries ranked, kept with their list: the next pass's ranking
// starts from it, when only a few items' entries changed, and moves those
// entries alone instead of sorting them all again.
const rankedOf = keptByIdentity((run: Recompute): Ranked => {
  const { list, from, swapped } = run.piecesPerItem('cost', (item) => costPiece(run, item));
  let ranked = rankedFor.get(list);
  if (!ranked) {
    const last = from && rankedFor.get(from);
    const ranking = last && swapped ? reranked(last.ranking, from!, swapped) : undefined;
    const entries = list.joined;
    ranked = {
      ranking: ranking ?? entries.filter((entry) => entry.in_ranking).sort(compareEntries),
      excluded: entries.filter((entry) => !entry.in_ranking),
    };
    rankedFor.set(list, ranked);
  }
  return ranked;
});

// The ranking with the entries of the swapped pieces taken out and the new
// ones put in their places; undefined when an entry ties with another (two
// items of one ref and kind), whose order only a sort of the whole list gives.
function reranked(
  ranking: readonly CostEntry[],
  from: JoinedPieces<CostEntry>,
  swapped: ReadonlyMap<number, readonly CostEntry[]>,
): CostEntry[] | undefined {
  const sorted = ranking.slice();
  for (const position of swapped.keys()) {
    for (const entry of from.pieces[position]!) {
      if (!entry.in_ranking) continue;
      const at = firstNotBefore(sorted, entry);
      if (sorted[at] !== entry || (at + 1 < sorted.length && compareEntries(sorted[at + 1]!, entry) === 0)) return undefined;
      sorted.splice(at, 1);
    }
  }
  for (const piece of swapped.values()) {
    for (const entry of piece) {
      if (!entry.in_ranking) continue;
      const at = firstNotBefore(sorted, entry);
      if (at < sorted.length && compareEntries(sorted[at]!, entry) === 0) return undefined;
      sorted.splice(at, 0, entry);
    }
  }
  return sorted;
}

// The first place in the sorted list whose entry does not come before `entry`.
function firstNotBefore(sorted: readonly CostEntry[], entry: CostEntry): number {
  let [low, high] = [0, sorted.length];
  while (low < high) {
    const middle = (low + high) >> 1;
    if (compareEntries(sorted[middle]!, entry) < 0) low = middle + 1;
    else high = middle;
  }
  return low;
}

export function costRanking(portfolio: Portfolio, app: AppContext): CostRanking {
  const { ranking, excluded } = rankedOf(recomputeFor(portfolio, app));
  return {
    ranking: [...ranking],
    excluded: [...excluded],
    status: ranking.some((entry) => entry.status !== 'exact') ? 'estimated' : 'exact',
  };
}
