// Which card lets a purchase made on a given day wait longest before it must
// be paid. A purchase lands on the card's next cut on or after the day and
// falls due by the due rule of that cut's month; cards that cannot take the
// purchase are listed with the first reason that rules them out.

import type { CalcContext } from './context';
import type { IsoDate } from './dates';
import { compareText, daysBetween, monthOf, parseIsoDate } from './dates';
import type { Money } from './money';
import { checkMoney } from './money';
import type { Payment } from './payments';
import type { CardAccount } from './portfolio';
import type { TaxProfile } from './rules';
import type { AmountStatus } from './status';
import { isSupplementaryCard } from './card-statements';
import { dueDateFor, dueRuleForMonth, nextStatementDate } from './card-dates';
import { cardLimitUsage, type LimitUsage } from './limits';

export interface DueFinderRequest {
  amount: Money;
  date?: IsoDate | null;
  tax_profile?: TaxProfile | null;
  source_ids?: readonly string[] | null;
}

export interface DueOption {
  source_id: string;
  statement_date: IsoDate;
  due_date: IsoDate;
  days: number;
  available: Money;
  available_after: Money;
  status: AmountStatus;
}

// In the order they are tested.
export type DueExclusionReason =
  | 'inactive'
  | 'limit_missing'
  | 'debt_unknown'
  | 'insufficient_limit'
  | 'terms_missing'
  | 'due_rule_missing';

export interface DueExclusion {
  source_id: string;
  reason: DueExclusionReason;
  available: Money | null; // only for "insufficient_limit"
}

export interface DueFinderResult {
  date: IsoDate;
  amount: Money;
  options: DueOption[];
  best: DueOption | null;
  excluded: DueExclusion[];
}

function isCandidate(card: CardAccount, request: DueFinderRequest): boolean {
  if (isSupplementaryCard(card)) return false;
  if (request.tax_profile != null && (card.tax_profile ?? 'individual') !== request.tax_profile) return false;
  return request.source_ids == null || request.source_ids.includes(card.source_id);
}

function rankCard(
  card: CardAccount,
  amount: Money,
  date: IsoDate,
  context: CalcContext,
  usageOf: (card: CardAccount) => LimitUsage,
): DueOption | DueExclusion {
  const exclude = (reason: DueExclusionReason, available: Money | null = null): DueExclusion => ({
    source_id: card.source_id,
    reason,
    available,
  });
  if (card.inactive === true) return exclude('inactive');
  if (card.limit === null) return exclude('limit_missing');
  const usage = usageOf(card);
  const available = usage.available;
  if (available === null) return exclude('debt_unknown');
  // A purchase of exactly the available amount still fits.
  if (available < amount) return exclude('insufficient_limit', available);
  const statementDate = nextStatementDate(card, date);
  if (statementDate === null) return exclude('terms_missing');
  const rule = dueRuleForMonth(card, monthOf(statementDate));
  if (rule === null) return exclude('due_rule_missing');
  const dueDate = dueDateFor(rule, { statement_date: statementDate }, context);
  return {
    source_id: card.source_id,
    statement_date: statementDate,
    due_date: dueDate,
    days: daysBetween(date, dueDate),
    available,
    available_after: available - amount,
    status: usage.status,
  };
}

// Longest wait first; of equal waits the card with more room, then by id.
function compareOptions(a: DueOption, b: DueOption): number {
  return b.days - a.days || b.available - a.available || compareText(a.source_id, b.source_id);
}

/**
 * `usage` tells each card's limit usage: read from these payments, or given
 * by a function when the caller keeps the usage per card.
 */
export function rankCardsForSpending(
  cards: readonly CardAccount[],
  request: DueFinderRequest,
  context: CalcContext,
  usage: readonly Payment[] | ((card: CardAccount) => LimitUsage),
): DueFinderResult {
  const usageOf = typeof usage === 'function' ? usage : (card: CardAccount) => cardLimitUsage(card, context, usage, cards);
  const amount = checkMoney(request.amount, 'amount');
  const date = request.date ?? context.today;
  parseIsoDate(date);
  const options: DueOption[] = [];
  const excluded: DueExclusion[] = [];
  for (const card of cards) {
    if (!isCandidate(card, request)) continue;
    const ranked = rankCard(card, amount, date, context, usageOf);
    if ('reason' in ranked) excluded.push(ranked);
    else options.push(ranked);
  }
  options.sort(compareOptions);
  return { date, amount, options, best: options[0] ?? null, excluded };
}
