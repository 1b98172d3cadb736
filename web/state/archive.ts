// Archived items stay in the data but leave the lists and totals, and with a
// card or account go the supplementary cards and obligations that hang on it.

import type { Portfolio } from '../engine';
import type { Labels } from './item-label';
import type { AppState } from './store';

export function isArchived(labels: Labels, id: string): boolean {
  return labels.get(id)?.archived === true;
}

export function withoutArchived(state: AppState): Portfolio {
  const { portfolio, labels } = state;
  const archived = (id: string) => isArchived(labels, id);
  const cards = portfolio.cards?.filter(
    (c) => !archived(c.account.source_id) && !(c.account.parent_card_id && archived(c.account.parent_card_id)),
  );
  const keptSources = new Set([
    ...(cards ?? []).map((c) => c.account.source_id),
    ...(portfolio.overdrafts ?? []).filter((o) => !archived(o.account.source_id)).map((o) => o.account.source_id),
  ]);
  const allSources = new Set([
    ...(portfolio.cards ?? []).map((c) => c.account.source_id),
    ...(portfolio.overdrafts ?? []).map((o) => o.account.source_id),
  ]);
  const next: Portfolio = { ...portfolio };
  if (cards) next.cards = cards;
  if (portfolio.overdrafts) next.overdrafts = portfolio.overdrafts.filter((o) => !archived(o.account.source_id));
  if (portfolio.loans) next.loans = portfolio.loans.filter((l) => !archived(l.id));
  if (portfolio.personal_debts) next.personal_debts = portfolio.personal_debts.filter((d) => !archived(d.debt.id));
  if (portfolio.obligations) {
    next.obligations = portfolio.obligations.filter(
      (o) => !archived(o.id) && (!o.source_id || !allSources.has(o.source_id) || keptSources.has(o.source_id)),
    );
  }
  // Nothing archived left to take away (a state already without archived
  // items): the portfolio itself, so that figures worked out for it are shared.
  const lists = ['cards', 'overdrafts', 'loans', 'personal_debts', 'obligations'] as const;
  return lists.every((list) => next[list]?.length === portfolio[list]?.length) ? portfolio : next;
}

export function withoutArchivedState(state: AppState): AppState {
  return { ...state, portfolio: withoutArchived(state) };
}
