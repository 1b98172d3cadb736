// Archived items stay in the data but leave the lists and totals, and with a
// card or account go the supplementary cards and obligations that hang on it.

import type { CardEntry, Loan, Obligation, OverdraftEntry, PersonalDebtEntry, Portfolio } from '../engine';
import type { Labels } from './item-label';
import { keptFilter } from './kept-filter';
import { labelIdSets } from './label-id-sets';
import type { AppState } from './store';

export function isArchived(labels: Labels, id: string): boolean {
  return labels.get(id)?.archived === true;
}

const keptCards = keptFilter<CardEntry>();
const keptOverdrafts = keptFilter<OverdraftEntry>();
const keptLoans = keptFilter<Loan>();
const keptDebts = keptFilter<PersonalDebtEntry>();
const keptObligations = keptFilter<Obligation>();

let lastHidden: { cards: unknown; overdrafts: unknown; archived: unknown; sources: ReadonlySet<string> } | null = null;

/** The cards and accounts left out, archived themselves or hanging on an archived card. */
function hiddenSources(portfolio: Portfolio, archived: ReadonlySet<string>, cards: readonly CardEntry[] | undefined): ReadonlySet<string> {
  const held = lastHidden;
  if (held && held.cards === portfolio.cards && held.overdrafts === portfolio.overdrafts && held.archived === archived) return held.sources;
  const kept = new Set([
    ...(cards ?? []).map((c) => c.account.source_id),
    ...(portfolio.overdrafts ?? []).filter((o) => !archived.has(o.account.source_id)).map((o) => o.account.source_id),
  ]);
  const sources = new Set<string>();
  for (const c of portfolio.cards ?? []) if (!kept.has(c.account.source_id)) sources.add(c.account.source_id);
  for (const o of portfolio.overdrafts ?? []) if (!kept.has(o.account.source_id)) sources.add(o.account.source_id);
  lastHidden = { cards: portfolio.cards, overdrafts: portfolio.overdrafts, archived, sources };
  return sources;
}

export function withoutArchived(state: AppState): Portfolio {
  const { portfolio, labels } = state;
  const { archived } = labelIdSets(labels);
  // Nothing archived to take away: the portfolio itself, so that figures
  // worked out for it are shared.
  if (archived.size === 0) return portfolio;
  const next: Portfolio = { ...portfolio };
  const inputs = [archived];
  if (portfolio.cards) {
    next.cards = keptCards(
      portfolio.cards,
      inputs,
      (c) => !archived.has(c.account.source_id) && !(c.account.parent_card_id && archived.has(c.account.parent_card_id)),
    );
  }
  if (portfolio.overdrafts) next.overdrafts = keptOverdrafts(portfolio.overdrafts, inputs, (o) => !archived.has(o.account.source_id));
  if (portfolio.loans) next.loans = keptLoans(portfolio.loans, inputs, (l) => !archived.has(l.id));
  if (portfolio.personal_debts) next.personal_debts = keptDebts(portfolio.personal_debts, inputs, (d) => !archived.has(d.debt.id));
  if (portfolio.obligations) {
    const hidden = hiddenSources(portfolio, archived, next.cards);
    next.obligations = keptObligations(
      portfolio.obligations,
      [archived, hidden],
      (o) => !archived.has(o.id) && !(o.source_id && hidden.has(o.source_id)),
    );
  }
  // Nothing archived left to take away (a state already without archived
  // items): the portfolio itself.
  const lists = ['cards', 'overdrafts', 'loans', 'personal_debts', 'obligations'] as const;
  return lists.every((list) => next[list] === portfolio[list]) ? portfolio : next;
}

export function withoutArchivedState(state: AppState): AppState {
  return { ...state, portfolio: withoutArchived(state) };
}
