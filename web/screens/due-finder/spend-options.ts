// Which card to spend with: the planned amount as typed, and the engine's
// ranking of the cards turned into what the two due-finder panels draw.

import type { ActiveState, Shown } from '../../state/shown-state';
import {
  cardFiguresOf,
  daysBetween,
  parseIsoDate,
  rankCardsForSpending,
  type DueExclusion,
  type DueExclusionReason,
  type DueFinderResult,
  type IsoDate,
  type Money,
  type AppContext,
  type OwnerLookup,
  type Portfolio,
  type TaxProfile,
} from '../../engine';
import type { Label, Labels } from '../../state/item-label';
import { ownerIdOf, ownerNameOf, visibleOwners } from '../../state/profiles';
import { decimalToMinor, parseDecimalText } from '../../text/decimal-text';
import { amountText, shortDateText } from '../../text/display-texts';
import { portfolioFigures, ownersOf, limitUsageIn } from '../../views/figures';
import { labelName } from '../../views/label-name';
import { selector } from '../../state/selector';
import { unarchivedPortfolio } from '../../views/shown-state-selectors';
import { cardGradient } from '../../state/label-gradients';

/** The number of options the Today panel lists. */
export const SPEND_PANEL_TOP = 4;

/** Why a card was left out, in the order the engine tests the reasons. */
export const SPEND_EXCLUSION_TEXTS: Readonly<Record<DueExclusionReason, string>> = Object.freeze({
  inactive: 'pasif kart',
  limit_missing: 'limit eksik',
  debt_unknown: 'borcu bilinmiyor',
  insufficient_limit: 'limit yetmiyor',
  terms_missing: 'kesim günü eksik',
  due_rule_missing: 'son ödeme kuralı eksik',
});

export interface SpendRequest {
  /** Kuruş, 0 or more. */
  amount: Money;
  date: IsoDate;
  /** An owner id, or empty for every profile. */
  owner: string;
  /** "individual" or "commercial", or empty for both. */
  tax: string;
}

export interface SpendOption {
  ref: string;
  name: string;
  label: Label | undefined;
  owner: string;
  gradient: string;
  /** Days from the spend to the due date. */
  days: number;
  /** Days from the spend to the statement date. */
  cut: number;
  due: string;
  statement: string;
  available: string;
  after: string;
}

export interface SpendExclusion {
  ref: string;
  name: string;
  reason: string;
}

export interface SpendOptions {
  owners: { id: string; name: string }[];
  /** Options plus excluded cards: the cards the ranking looked at. */
  cardCount: number;
  /** The cards the spend fits on; `options` holds the best of them, all unless fewer were asked for. */
  optionCount: number;
  options: SpendOption[];
  excluded: SpendExclusion[];
}

const CURRENCY_MARKS = /₺|tl/gi;

/**
 * The amount box read as kuruş: "₺ 50.000", "50.000 TL", "1.234,56". Null for
 * anything that is not a non-negative amount, and for an amount too large to
 * be counted exactly.
 */
export function parseSpendAmount(text: string): Money | null {
  const decimal = parseDecimalText(text.replace(CURRENCY_MARKS, '').trim());
  if (decimal === null || decimal.neg) return null;
  try {
    return decimalToMinor(decimal, 2);
  } catch {
    return null;
  }
}

/** The date when it is a calendar date of the ISO form, else null. */
export function isoDateOrNull(text: string): IsoDate | null {
  try {
    parseIsoDate(text);
    return text;
  } catch {
    return null;
  }
}

function exclusionText(exclusion: DueExclusion): string {
  const text = SPEND_EXCLUSION_TEXTS[exclusion.reason];
  return exclusion.reason === 'insufficient_limit' ? `${text} (kullanılabilir yaklaşık ${amountText(exclusion.available, 'exact')})` : text;
}

/** The engine's ranking of a request, with what its options are written with. */
interface SpendRanking {
  result: DueFinderResult;
  portfolio: Portfolio;
  labels: Labels;
  owners: OwnerLookup;
  today: IsoDate;
  profiles: { id: string; name: string }[];
}

// Kept per request: the due finder's panel, Today's and its suggestion write
// their options from the same ranking.
const spendRanking = selector('spend ranking', {
  inputs: (state: ActiveState, ctx: AppContext, request: SpendRequest) =>
    [state, ctx.today, ctx.rules, request.amount, request.date, request.owner, request.tax] as const,
  key: ([, , , amount, date, owner, tax]) => JSON.stringify([amount, date, owner, tax]),
  compute: ([state, today, rules, amount, date, owner, tax]) => rankingOf(state, { today, rules }, { amount, date, owner, tax }),
});

/** The options of a request asked of a state, every one written out. */
export const spendOptionsModel = selector('spend options', {
  inputs: (state: ActiveState, ctx: AppContext, request: SpendRequest) => [spendRanking(state, ctx, request)] as const,
  compute: ([ranking]) => optionsOf(ranking, ranking.result.options.length),
});

/**
 * The same with only the best `count` options written out, for the panels
 * that show no more; `optionCount` still tells how many there are.
 */
export const spendTopOptions = selector('spend top options', {
  inputs: (state: ActiveState, ctx: AppContext, request: SpendRequest, count: number) => [spendRanking(state, ctx, request), count] as const,
  key: ([, count]) => String(count),
  compute: ([ranking, count]) => optionsOf(ranking, count),
});

/**
 * Every figure the due finder reads for a request: every option written
 * out, or only the best `top` where a panel shows no more.
 */
export function dueFinderFigures({ aktif, ctx }: Pick<Shown, 'aktif' | 'ctx'>, request: SpendRequest, top?: number): SpendOptions {
  return top === undefined ? spendOptionsModel(aktif, ctx, request) : spendTopOptions(aktif, ctx, request, top);
}

function rankingOf(state: ActiveState, ctx: AppContext, request: SpendRequest): SpendRanking {
  const portfolio = unarchivedPortfolio(state);
  const pass = portfolioFigures(portfolio, ctx);
  const { context } = pass;
  const entries = portfolio.cards ?? [];
  // Kept while no owner changes: a payment leaves it as it was.
  const owners = ownersOf(portfolio);
  const sourceIds = request.owner
    ? entries.map((entry) => entry.account.source_id).filter((id) => ownerIdOf(portfolio, id, owners) === request.owner)
    : null;
  const cards = entries.map((entry) => cardFiguresOf(pass, entry).card);
  const entryOf = new Map(cards.map((card, k) => [card, entries[k]!]));
  const result = rankCardsForSpending(
    cards,
    {
      amount: request.amount,
      date: isoDateOrNull(request.date) ?? ctx.today,
      tax_profile: (request.tax || null) as TaxProfile | null,
      source_ids: sourceIds,
    },
    context,
    // Each card's usage is kept in its cell: a change ranks again only what it touched.
    (card) => limitUsageIn(pass, entryOf.get(card)!),
  );
  const profiles = visibleOwners(state.portfolio).map((owner) => ({ id: owner.id, name: owner.name }));
  return { result, portfolio, labels: state.labels, owners, today: ctx.today, profiles };
}

function optionsOf({ result, portfolio, labels, owners, today, profiles }: SpendRanking, count: number): SpendOptions {
  return {
    owners: profiles,
    cardCount: result.options.length + result.excluded.length,
    optionCount: result.options.length,
    options: result.options.slice(0, count).map((option) => {
      const label = labels.get(option.source_id);
      const cut = daysBetween(result.date, option.statement_date);
      return {
        ref: option.source_id,
        name: labelName(labels, option.source_id),
        label,
        owner: ownerNameOf(portfolio, option.source_id, owners),
        gradient: cardGradient(label?.gradient),
        days: option.days,
        cut: Math.min(Math.max(cut, 0), option.days),
        due: shortDateText(option.due_date, today),
        statement: shortDateText(option.statement_date, today),
        available: amountText(option.available, option.status),
        after: amountText(option.available_after, option.status),
      };
    }),
    excluded: result.excluded.map((exclusion) => ({
      ref: exclusion.source_id,
      name: labelName(labels, exclusion.source_id),
      reason: exclusionText(exclusion),
    })),
  };
}
