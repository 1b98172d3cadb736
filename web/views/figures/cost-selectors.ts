// Which debts cost most: each item's cost entries over every item of a
// pass, ranked. After a change the ranking starts from the last one and
// moves only the changed items' entries (see item-lists).

import {
  compareCostEntries,
  costRankingFrom,
  itemCostEntries,
  type AppContext,
  type CostEntry,
  type CostRanking,
  type Portfolio,
} from '../../engine';
import type { JoinedPieces } from './joined-pieces';
import { portfolioFigures, type PortfolioFigures } from './portfolio-figures';
import { foldOver, itemSelector, perItemList } from './per-item';

/** The item's cost entries: main cards, overdrafts, loans and personal debts with an interest rate have one. */
export const costEntriesOfItem = itemSelector<undefined, readonly CostEntry[]>('cost entries of an item', {
  compute: (cell) => Object.freeze(itemCostEntries(cell.figures)),
});

/** Each item's cost entries, in item order. */
export const costEntryLists = perItemList('cost entries', {
  inputs: (pass: PortfolioFigures) => [pass] as const,
  touches: [],
  piece: ([pass], cell) => costEntriesOfItem(pass, cell),
});

interface Ranked {
  ranking: readonly CostEntry[];
  excluded: readonly CostEntry[];
}

const ranked = foldOver<CostEntry, Ranked>('cost ranking', {
  anew: ({ list }) => {
    const entries = list.joined;
    return { ranking: entries.filter((entry) => entry.in_ranking).sort(compareCostEntries), excluded: entries.filter((entry) => !entry.in_ranking) };
  },
  swap: (last, from, swapped, { list }) => {
    const ranking = reranked(last.ranking, from, swapped);
    return ranking && { ranking, excluded: list.joined.filter((entry) => !entry.in_ranking) };
  },
});

// The ranking with the entries of the swapped pieces taken out and the new
// ones put in their places; undefined when an entry ties with another (two
// items of one ref and kind), whose order only a sort of the whole list gives.
function reranked(
  ranking: readonly CostEntry[],
  from: JoinedPieces<CostEntry>,
  swapped: ReadonlyMap<number, readonly CostEntry[]>,
): CostEntry[] | undefined {
  const sorted = ranking.slice();
  for (const position of swapped.keys()) {
    for (const entry of from.pieces[position]!) {
      if (!entry.in_ranking) continue;
      const at = firstNotBefore(sorted, entry);
      if (sorted[at] !== entry || (at + 1 < sorted.length && compareCostEntries(sorted[at + 1]!, entry) === 0)) return undefined;
      sorted.splice(at, 1);
    }
  }
  for (const piece of swapped.values()) {
    for (const entry of piece) {
      if (!entry.in_ranking) continue;
      const at = firstNotBefore(sorted, entry);
      if (at < sorted.length && compareCostEntries(sorted[at]!, entry) === 0) return undefined;
      sorted.splice(at, 0, entry);
    }
  }
  return sorted;
}

// The first place in the sorted list whose entry does not come before `entry`.
function firstNotBefore(sorted: readonly CostEntry[], entry: CostEntry): number {
  let [low, high] = [0, sorted.length];
  while (low < high) {
    const middle = (low + high) >> 1;
    if (compareCostEntries(sorted[middle]!, entry) < 0) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** Every cost entry of the pass, item by item. */
export function costItemsOfPass(pass: PortfolioFigures): readonly CostEntry[] {
  return costEntryLists(pass).list.joined;
}

/** The ranking of every cost entry of the pass. */
export function costRankingOfPass(pass: PortfolioFigures): CostRanking {
  const { ranking, excluded } = ranked(costEntryLists(pass));
  return costRankingFrom(ranking, excluded);
}

export function costRankingOfPortfolio(portfolio: Portfolio, app: AppContext): CostRanking {
  return costRankingOfPass(portfolioFigures(portfolio, app));
}
