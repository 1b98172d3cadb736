// The minimum payment of a statement: the amount printed on it when the user
// entered one, else the card's own share, else the regulator's share for the
// card's limit on the cut date. The regulator's table covers individual
// cards only; a commercial card, a card without a limit or a cut before the
// first rule gets no minimum rather than a guess. No interest or tax is ever
// added to a minimum.

import type { IsoDate } from './dates';
import { parseIsoDate } from './dates';
import type { BasisPoints, Money } from './money';
import { checkMoney, mulDivRound } from './money';
import type { CardAccount, Statement } from './portfolio';
import type { RulesPackage, TaxProfile } from './rules';
import { latestValidRow } from './rules';
import type { AmountStatus } from './status';

export type MinimumSource = 'statement' | 'card_rate' | 'rule' | 'none';

export interface MinimumResult {
  amount: Money | null;
  status: AmountStatus;
  rate_bp: BasisPoints | null;
  source: MinimumSource;
}

export interface MinimumOptions {
  min_payment_bp: BasisPoints | null;
  tax_profile?: TaxProfile;
}

const UNKNOWN_MINIMUM: MinimumResult = Object.freeze({ amount: null, status: 'unknown', rate_bp: null, source: 'none' });

function share(amount: Money, rate: BasisPoints, source: MinimumSource): MinimumResult {
  return { amount: mulDivRound(amount, rate, 10000), status: 'estimated', rate_bp: rate, source };
}

// `cutDate` is the statement's cut date: the regulator's decisions apply to
// statements cut on or after their date.
export function computedMinimum(
  statementAmount: Money,
  limit: Money | null,
  cutDate: IsoDate,
  rules: Pick<RulesPackage, 'card_min_rate'>,
  options: Partial<MinimumOptions> = {},
): MinimumResult {
  checkMoney(statementAmount, 'statement_amount');
  const cardRate = options.min_payment_bp ?? null;
  if (cardRate !== null) {
    if (!Number.isInteger(cardRate) || cardRate < 1 || cardRate > 10000) {
      throw new RangeError(`asgari ödeme oranı 1-10000 bp olmalı: ${String(cardRate)}`);
    }
    return share(statementAmount, cardRate, 'card_rate');
  }
  if (options.tax_profile === 'commercial' || limit === null) return { ...UNKNOWN_MINIMUM };
  checkMoney(limit, 'limit');
  parseIsoDate(cutDate);
  const row = latestValidRow(rules.card_min_rate, cutDate);
  if (!row) return { ...UNKNOWN_MINIMUM };
  return share(statementAmount, limit <= row.threshold ? row.low_bp : row.high_bp, 'rule');
}

export function minimumOptions(card: Pick<CardAccount, 'min_payment_bp' | 'tax_profile'>): MinimumOptions {
  const options: MinimumOptions = { min_payment_bp: card.min_payment_bp ?? null };
  if (card.tax_profile !== undefined) options.tax_profile = card.tax_profile;
  return options;
}

export function statementMinimum(
  statement: Statement,
  limit: Money | null,
  cutDate: IsoDate,
  rules: Pick<RulesPackage, 'card_min_rate'>,
  options: Partial<MinimumOptions> = {},
): MinimumResult {
  if (statement.minimum_amount !== null) {
    return { amount: checkMoney(statement.minimum_amount, 'minimum_amount'), status: 'exact', rate_bp: null, source: 'statement' };
  }
  return computedMinimum(statement.statement_amount, limit, cutDate, rules, options);
}
