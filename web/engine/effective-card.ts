// The card as every card calculation sees it. Users describe a card in
// several places: its own terms and statements, its supplementary cards, and
// installment plans charged to it. The effective card gathers the
// installments from all of them and, for a card entered without terms,
// infers them from its latest statement.

import { addMonthsToDate, daysBetween, parseIsoDate } from './dates';
import type { CardAccount, CardEntry, CardInstallment, CardTerms, Obligation, Portfolio } from './portfolio';
import { isSupplementaryCard, latestStatement } from './card-statements';

export function supplementaryCards(portfolio: Portfolio, cardId: string): CardEntry[] {
  return (portfolio.cards ?? []).filter(
    (entry) => isSupplementaryCard(entry.account) && entry.account.parent_card_id === cardId,
  );
}

// Plans charged to the card itself or to one of its supplementary cards.
export function cardLinkedObligations(portfolio: Portfolio, cardId: string): Obligation[] {
  const sources = new Set([cardId, ...supplementaryCards(portfolio, cardId).map((entry) => entry.account.source_id)]);
  return (portfolio.obligations ?? []).filter((obligation) => obligation.source_id !== null && sources.has(obligation.source_id));
}

// A plan without a first date is placed by its billed count: installment
// number `billed_count` fell on the card's latest statement.
export function cardInstallmentSpec(
  account: Pick<CardAccount, 'statements'>,
  obligation: Obligation,
): CardInstallment | null {
  if (obligation.kind !== 'installment' || obligation.amount === null || obligation.count === null) return null;
  let firstDate = obligation.first_date;
  if (firstDate === null) {
    const latest = latestStatement(account);
    if (!latest || obligation.billed_count == null) {
      throw new RangeError(`karta bağlı taksitte ilk tarih ya da ekstreye giren sayı gerekli: ${obligation.id}`);
    }
    firstDate = addMonthsToDate(latest.period_end, -Math.max(0, obligation.billed_count - 1));
  }
  return {
    obligation_id: obligation.id,
    installment_amount: obligation.amount,
    count: obligation.count,
    first_date: firstDate,
    billed_count: obligation.billed_count ?? null,
  };
}

// Terms read off the latest statement of a card entered without any: it is
// cut on that statement's day and due as many days later as that statement.
export function inferredTerms(account: Pick<CardAccount, 'terms' | 'statements'>): CardTerms | null {
  if (account.terms.length > 0) return null;
  const latest = latestStatement(account);
  if (!latest || latest.due_date === null || latest.due_date < latest.period_end) return null;
  return {
    statement_day: parseIsoDate(latest.period_end).d,
    due_rule: 'offset_days',
    due_value: daysBetween(latest.period_end, latest.due_date),
    valid_from: null,
  };
}

export function effectiveCard(portfolio: Portfolio, entry: CardEntry): CardAccount {
  const id = entry.account.source_id;
  return effectiveCardOf(entry, supplementaryCards(portfolio, id), cardLinkedObligations(portfolio, id));
}

// The same from the card's supplementary cards and the plans charged to it or
// to them, for a caller that keeps those at hand.
export function effectiveCardOf(
  entry: CardEntry,
  supplementaries: readonly CardEntry[],
  linked: readonly Obligation[],
): CardAccount {
  const { account } = entry;
  const inferred = inferredTerms(account);
  const ofSupplementary = supplementaries.flatMap((card) => card.account.installments ?? []);
  const specs = linked.flatMap((obligation) => {
    const spec = cardInstallmentSpec(account, obligation);
    return spec ? [spec] : [];
  });
  return {
    ...account,
    terms: inferred ? [inferred] : account.terms,
    installments: [...(account.installments ?? []), ...ofSupplementary, ...specs],
  };
}
