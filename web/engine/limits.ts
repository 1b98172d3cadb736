// How much of a card's limit is used: the card's debt (card-debt.ts). The
// best source is a current-debt reading (a balance snapshot) less the
// payments made since, with the installments still to bill; without one the
// statement debt stands in, which never counts as exact, since spending after
// the cut is not known.

import type { CalcContext } from './context';
import type { IsoDate } from './dates';
import type { BasisPoints, Money } from './money';
import { checkIntegerMoney, checkMoney, divRound, toSafeNumber } from './money';
import type { Payment } from './payments';
import type { CardAccount, CardEntry } from './portfolio';
import type { CardFigures } from './item-figures';
import type { FiguresPass } from './figures-pass';
import { cardFiguresOf } from './figures-pass';
import type { AmountStatus, TotalsStatus } from './status';
import { isSupplementaryCard } from './card-statements';
import { cardDebt, type CardDebt } from './card-debt';

export { latestCardSnapshot } from './card-snapshot';

export type LimitBasis = 'current_debt' | 'statement' | 'supplementary' | 'none';

export interface LimitUsage {
  source_id: string;
  limit: Money | null;
  debt: Money | null;
  available: Money | null;
  over_limit: Money;
  used_bp: BasisPoints | null;
  status: AmountStatus;
  basis: LimitBasis;
  as_of: IsoDate | null;
}

interface DebtReading {
  debt: Money | null;
  status: AmountStatus;
  basis: LimitBasis;
  as_of: IsoDate | null;
}

// `debtOfCard` is the card's `cardDebt` over `payments`: the current debt
// the user entered less what was paid since, when there is such a reading,
// else the debt of its statements.
function readDebt(debtOfCard: () => CardDebt): DebtReading {
  const debt = debtOfCard();
  if (debt.basis === 'current_debt') return { debt: debt.amount, status: debt.status, basis: 'current_debt', as_of: debt.as_of };
  if (debt.amount === null) return { debt: null, status: 'unknown', basis: 'none', as_of: null };
  return {
    debt: debt.amount,
    status: debt.status === 'unverified' ? 'unverified' : 'estimated',
    basis: 'statement',
    as_of: null,
  };
}

function usageOf(sourceId: string, limit: Money | null, reading: DebtReading): LimitUsage {
  const { debt, basis, as_of } = reading;
  if (limit === null || debt === null) {
    return { source_id: sourceId, limit, debt, available: null, over_limit: 0, used_bp: null, status: 'unknown', basis, as_of };
  }
  return {
    source_id: sourceId,
    limit,
    debt,
    available: Math.max(0, limit - debt),
    over_limit: Math.max(0, debt - limit),
    used_bp: limit > 0 ? toSafeNumber(divRound(BigInt(debt) * 10000n, BigInt(limit))) : null,
    status: reading.status,
    basis,
    as_of,
  };
}

// `cards` is every card of the portfolio: a supplementary card shares its
// main card's limit and reports that card's usage.
export function cardLimitUsage(
  card: CardAccount,
  context: CalcContext,
  payments: readonly Payment[],
  cards: readonly CardAccount[] = [],
): LimitUsage {
  if (card.limit !== null) checkMoney(card.limit, 'limit');
  if (isSupplementaryCard(card)) {
    const main = cards.find((other) => !isSupplementaryCard(other) && other.source_id === card.parent_card_id);
    if (!main) {
      return usageOf(card.source_id, null, { debt: null, status: 'unknown', basis: 'supplementary', as_of: null });
    }
    return { ...cardLimitUsage(main, context, payments, cards), source_id: card.source_id, basis: 'supplementary' };
  }
  return usageOf(card.source_id, card.limit, readDebt(() => cardDebt(card, context, payments)));
}

// ---- Limit summary ----

export interface LimitSummary {
  total_limit: Money;
  total_debt: Money;
  total_available: Money;
  total_over_limit: Money;
  used_bp: BasisPoints | null;
  status: TotalsStatus;
  missing_limit_count: number;
  unknown_debt_count: number;
  /** The limits of the cards whose debt is unknown: known, though nothing of them is counted above. */
  unknown_debt_limit: Money;
  card_count: number;
  cards: LimitUsage[];
}

export function cardsLimitSummary(
  cards: readonly CardAccount[],
  context: CalcContext,
  payments: readonly Payment[],
): LimitSummary {
  return limitSummaryOf(cards.filter((card) => !isSupplementaryCard(card)).map((card) => cardLimitUsage(card, context, payments, cards)));
}

/** The summary of the main cards' usages. */
export function limitSummaryOf(usages: readonly LimitUsage[]): LimitSummary {
  const sums = emptyLimitSums();
  for (const usage of usages) addLimitUsage(sums, usage, 1);
  return { ...limitSummaryOfSums(sums), cards: [...usages] };
}

/**
 * The usages as the summary adds them up, in a form one usage can be taken
 * out of or put into: a card without a limit is counted apart, one whose debt
 * is not known too, the others' figures are added up.
 */
export interface LimitSums {
  missing: number;
  unknown: number;
  unknownLimit: bigint;
  estimated: number;
  counted: number;
  limit: bigint;
  debt: bigint;
  available: bigint;
  over: bigint;
}

export function emptyLimitSums(): LimitSums {
  return { missing: 0, unknown: 0, unknownLimit: 0n, estimated: 0, counted: 0, limit: 0n, debt: 0n, available: 0n, over: 0n };
}

/** Adds the usage to the sums (sign 1), or takes it out (sign -1). */
export function addLimitUsage(sums: LimitSums, usage: LimitUsage, sign: 1 | -1): void {
  if (usage.limit === null) sums.missing += sign;
  else if (usage.debt === null) {
    sums.unknown += sign;
    sums.unknownLimit += BigInt(sign) * BigInt(checkIntegerMoney(usage.limit));
  } else {
    sums.counted += sign;
    if (usage.status !== 'exact') sums.estimated += sign;
    const by = BigInt(sign);
    sums.limit += by * BigInt(checkIntegerMoney(usage.limit));
    sums.debt += by * BigInt(checkIntegerMoney(usage.debt));
    sums.available += by * BigInt(checkIntegerMoney(usage.available));
    sums.over += by * BigInt(checkIntegerMoney(usage.over_limit));
  }
}

/** The summary of the sums, without the list of usages. */
export function limitSummaryOfSums(sums: LimitSums): Omit<LimitSummary, 'cards'> {
  const totalLimit = toSafeNumber(sums.limit);
  const totalDebt = toSafeNumber(sums.debt);
  return {
    total_limit: totalLimit,
    total_debt: totalDebt,
    total_available: toSafeNumber(sums.available),
    total_over_limit: toSafeNumber(sums.over),
    used_bp: totalLimit > 0 ? toSafeNumber(divRound(sums.debt * 10000n, sums.limit)) : null,
    status: sums.unknown > 0 ? 'INCOMPLETE' : sums.estimated > 0 ? 'ESTIMATED' : 'EXACT',
    missing_limit_count: sums.missing,
    unknown_debt_count: sums.unknown,
    unknown_debt_limit: toSafeNumber(sums.unknownLimit),
    card_count: sums.counted,
  };
}

/**
 * The usage of a card from its figures. A supplementary card reports its
 * main card's usage, `main` (null when it has no main card).
 */
export function limitUsageOf(figures: CardFigures, main: LimitUsage | null): LimitUsage {
  const account = figures.entry.account;
  if (isSupplementaryCard(account)) {
    return main === null
      ? cardLimitUsage(figures.card, figures.context, [], [])
      : { ...main, source_id: account.source_id, basis: 'supplementary' };
  }
  const { card } = figures;
  if (card.limit !== null) checkMoney(card.limit, 'limit');
  return usageOf(card.source_id, card.limit, readDebt(() => figures.debt()));
}

/** The usage of a card of the pass's portfolio; a supplementary card reports its main card's. */
export function limitUsageIn(pass: FiguresPass, entry: CardEntry): LimitUsage {
  const account = entry.account;
  const main = isSupplementaryCard(account) ? pass.links.mainCards.get(account.parent_card_id!) : undefined;
  return limitUsageOf(cardFiguresOf(pass, entry), main ? limitUsageIn(pass, main) : null);
}
