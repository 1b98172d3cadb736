// What the Cards screen draws: the cards of one tax profile with their
// overview and table, and the cards grouped by owner.

import type { TaxProfile } from '../../engine';
import type { AppState } from '../../state/store';
import type { CardRow } from '../../views/overview-rows';
import { selector } from '../../state/selector';
import type { Shown } from '../../state/shown-state';
import { overviewModel } from '../../views/overview';
import { cutGroupsOf } from './cut-groups';

export type TaxFilter = '' | TaxProfile;

/**
 * The state with only the main cards of that tax profile (none counts as
 * "individual") and the supplementary cards of those; other items stay.
 */
export function withTaxFilter<S extends AppState>(state: S, tax: TaxFilter): S {
  if (tax === '' || !state.portfolio.cards) return state;
  const cards = state.portfolio.cards;
  const kept = new Set(
    cards.filter((c) => !c.account.parent_card_id && (c.account.tax_profile ?? 'individual') === tax).map((c) => c.account.source_id),
  );
  const shown = cards.filter((c) => kept.has(c.account.parent_card_id || c.account.source_id));
  return { ...state, portfolio: { ...state.portfolio, cards: shown } };
}

const taxFiltered = selector('state of a tax profile', {
  inputs: (state: AppState, tax: TaxFilter) => [state, tax] as const,
  key: ([, tax]) => tax,
  compute: ([state, tax]) => withTaxFilter(state, tax),
});

/**
 * The same as withTaxFilter, and the same state object each time it is asked
 * for the same state and filter, so that what is worked out from it (the
 * overview, the table) is kept when the user switches back to a filter.
 */
export function keptTaxFilter<S extends AppState>(state: S, tax: TaxFilter): S {
  return taxFiltered(state, tax) as S;
}

export interface Deck {
  owner: string;
  cards: CardRow[];
}

/** The rows by owner name, each keeping the rows' order, the owners in the profiles' order. */
export function ownerDecks(rows: readonly CardRow[], order: (owner: string) => number): Deck[] {
  const decks = new Map<string, CardRow[]>();
  for (const row of rows) {
    const deck = decks.get(row.owner);
    if (deck) deck.push(row);
    else decks.set(row.owner, [row]);
  }
  // Sorting is stable: owners of equal rank keep the order they were first seen in.
  return [...decks].map(([owner, cards]) => ({ owner, cards })).sort((a, b) => order(a.owner) - order(b.owner));
}

/** How the Cards screen shows its cards: as decks by owner, or as the table of cuts and dues. */
export type CardsView = 'deste' | 'tablo';

/** Every figure the Cards screen reads: of the cards of one tax profile, the overview and, in the table view, the cuts and dues. */
export function cardsFigures({ aktif, ctx }: Pick<Shown, 'aktif' | 'ctx'>, { tax, view }: { tax: TaxFilter; view: CardsView }) {
  const filtered = keptTaxFilter(aktif, tax);
  return { filtered, overview: overviewModel(filtered, ctx), table: view === 'tablo' ? cutGroupsOf(filtered, ctx) : null };
}
