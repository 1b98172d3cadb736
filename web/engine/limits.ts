// How much of a card's limit is used. The best source is a current-debt
// reading (a balance snapshot) less the payments made since; without one the
// statement debt stands in, which never counts as exact, since spending after
// the cut is not known.

import type { CalcContext } from './context';
import type { IsoDate } from './dates';
import { addMonths, monthOf, parseIsoDate } from './dates';
import type { BasisPoints, Money } from './money';
import { checkIntegerMoney, checkMoney, divRound, sumMoney, toSafeNumber } from './money';
import type { Payment } from './payments';
import { checkPaymentAmount, dedupePayments, paymentsByTargetOf } from './payments';
import type { BalanceSnapshot, CardAccount, CardEntry } from './portfolio';
import type { CardFigures } from './item-figures';
import type { FiguresPass } from './figures-pass';
import { cardFiguresOf } from './figures-pass';
import type { AmountStatus, TotalsStatus } from './status';
import { cardPeriodItemId, isSupplementaryCard, latestStatement, statementTargetId } from './card-statements';
import { cardDebt, type CardDebt } from './card-debt';

// The snapshot not older than the latest statement with the latest date
// (the first of equal dates); an older reading predates debt the statement
// already shows.
export function latestCardSnapshot(card: CardAccount): BalanceSnapshot | undefined {
  const snapshots = card.balance_snapshots ?? [];
  for (const snapshot of snapshots) {
    parseIsoDate(snapshot.as_of);
    checkMoney(snapshot.amount, 'balance_snapshots.amount');
  }
  const since = latestStatement(card)?.period_end ?? '';
  let kept: BalanceSnapshot | undefined;
  for (const snapshot of snapshots) {
    if (snapshot.as_of < since) continue;
    if (kept === undefined || snapshot.as_of > kept.as_of) kept = snapshot;
  }
  return kept;
}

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

// Every target a payment on this card may carry: its statements' targets and
// the period items around today.
function cardTargets(card: CardAccount, today: IsoDate): Set<string> {
  const targets = new Set(card.statements.map((statement) => statementTargetId(card, statement)));
  const month = monthOf(today);
  for (let k = -1; k <= 2; k++) targets.add(cardPeriodItemId(card.source_id, addMonths(month, k)));
  return targets;
}

// The snapshot less what was paid after it; null when a settlement without an
// amount came after it, which makes the debt unknowable this way.
function debtFromSnapshot(
  card: CardAccount,
  snapshot: BalanceSnapshot,
  context: CalcContext,
  payments: readonly Payment[],
): Money | null {
  const targets = cardTargets(card, context.today);
  // One copy of each id over the whole list, wherever that copy is aimed.
  const byTarget = paymentsByTargetOf(dedupePayments(payments));
  const onCard = [...targets].flatMap((target) => byTarget.get(target) ?? []);
  const reversed = new Set(onCard.filter((payment) => payment.kind === 'reversal').map((payment) => payment.reverses));
  const after = onCard.filter(
    (payment) => payment.kind !== 'reversal' && !reversed.has(payment.id) && payment.paid_on > snapshot.as_of,
  );
  if (after.some((payment) => payment.kind === 'mark_paid')) return null;
  // A stored amount that is not a positive whole number is skipped, as
  // reconciliation skips it.
  const amounts = after.flatMap((payment) => {
    const check = checkPaymentAmount(payment.amount);
    return check.ok ? [check.value] : [];
  });
  return Math.max(0, snapshot.amount - sumMoney(amounts));
}

// `debtOfStatements` is the card's `cardDebt` over `payments`, which reads
// only the payments aimed at the card's statements.
function readDebt(card: CardAccount, context: CalcContext, payments: readonly Payment[], debtOfStatements: () => CardDebt): DebtReading {
  const snapshot = latestCardSnapshot(card);
  if (snapshot) {
    const debt = debtFromSnapshot(card, snapshot, context, payments);
    if (debt !== null) return { debt, status: 'exact', basis: 'current_debt', as_of: snapshot.as_of };
  }
  const statementDebt = debtOfStatements();
  if (statementDebt.amount === null) return { debt: null, status: 'unknown', basis: 'none', as_of: null };
  return {
    debt: statementDebt.amount,
    status: statementDebt.status === 'unverified' ? 'unverified' : 'estimated',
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
  return usageOf(card.source_id, card.limit, readDebt(card, context, payments, () => cardDebt(card, context, payments)));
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
  const { card, context } = figures;
  if (card.limit !== null) checkMoney(card.limit, 'limit');
  // The debt of the statements is the one the figures keep for the card:
  // the payments of the periods around today do not enter it.
  return usageOf(card.source_id, card.limit, readDebt(card, context, figures.limitPayments(), () => figures.debt()));
}

/** The usage of a card of the pass's portfolio; a supplementary card reports its main card's. */
export function limitUsageIn(pass: FiguresPass, entry: CardEntry): LimitUsage {
  const account = entry.account;
  const main = isSupplementaryCard(account) ? pass.links.mainCards.get(account.parent_card_id!) : undefined;
  return limitUsageOf(cardFiguresOf(pass, entry), main ? limitUsageIn(pass, main) : null);
}
