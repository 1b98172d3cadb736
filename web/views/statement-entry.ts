// What the statement entry needs of a card: the effective card, the cut date
// to suggest, the due date and minimum a statement of a date would get.

import type { VisibleState } from '../state/shown-state';
import {
  calcContext,
  computedMinimum,
  dueDateFor,
  dueRuleForMonth,
  effectiveCard,
  isSupplementaryCard,
  minimumOptions,
  monthOf,
  nextStatementPeriod,
  periodOnDate,
  rateOnDate,
  statementDateForMonth,
  type AppContext,
  type CardAccount,
  type IsoDate,
  type MinimumResult,
} from '../engine';
import type { Label } from '../state/item-label';

export interface StatementEntryContext {
  sourceId: string;
  name: string;
  label?: Label;
  card: CardAccount;
  supplementary: boolean;
  /** The stored card has terms rows of its own (not inferred from a statement). */
  ownTerms: boolean;
  suggestedCut: IsoDate | null;
  /** The card's monthly rate in force today. */
  rate_bp: number | null;
}

export function statementEntryContext(state: VisibleState, ctx: AppContext, cardId: string): StatementEntryContext | null {
  const entry = (state.portfolio.cards ?? []).find((c) => c.account.source_id === cardId);
  if (!entry) return null;
  const card = effectiveCard(state.portfolio, entry);
  const label = state.labels.get(cardId);
  return {
    sourceId: cardId,
    name: label?.name || cardId,
    ...(label ? { label } : {}),
    card,
    supplementary: isSupplementaryCard(entry.account),
    ownTerms: entry.account.terms.length > 0,
    suggestedCut: suggestedCut(card, ctx.today),
    rate_bp: rateOnDate(entry.rates ?? [], ctx.today)?.rate_monthly_bp ?? null,
  };
}

/**
 * The cut of the open period when it has no statement yet, else the cut of
 * the next period to enter.
 */
function suggestedCut(card: CardAccount, today: IsoDate): IsoDate | null {
  const open = periodOnDate(card, today);
  if (open !== null && !hasStatementFor(card, `${open}-01`)) return statementDateForMonth(card, open);
  const next = nextStatementPeriod(card, today);
  return next === null ? null : statementDateForMonth(card, next);
}

/** The due date of a statement cut on that date, by the due rule of its month. */
export function dueDateForStatement(state: VisibleState, ctx: AppContext, card: CardAccount, statementDate: IsoDate): IsoDate | null {
  const rule = dueRuleForMonth(card, monthOf(statementDate));
  return rule === null ? null : dueDateFor(rule, { statement_date: statementDate }, calcContext(state.portfolio, ctx));
}

/** The minimum of a statement for which none was entered. */
export function suggestedMinimum(card: CardAccount, ctx: AppContext, amount: number, statementDate: IsoDate): MinimumResult {
  return computedMinimum(amount, card.limit, statementDate, ctx.rules, minimumOptions(card));
}

/** Whether the card has a dated statement cut in the month of the date. */
export function hasStatementFor(card: CardAccount, date: IsoDate): boolean {
  const month = monthOf(date);
  return card.statements.some((s) => s.period_end !== null && monthOf(s.period_end) === month);
}
