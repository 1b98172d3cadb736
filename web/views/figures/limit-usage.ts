// How much of each card's limit is used, and the main cards' usages summed:
// a card's usage is kept in its cell, and the sums start from the last ones
// with the changed cards' usages swapped (see item-lists).

import {
  addLimitUsage,
  emptyLimitSums,
  isSupplementaryCard,
  limitUsageOf,
  type CardEntry,
  type CardFigures,
  type LimitSums,
  type LimitUsage,
} from '../../engine';
import type { ItemCell, PortfolioFigures } from './portfolio-figures';
import { foldOver, itemSelector, perItemList } from './per-item';

/** The usage of a card of the pass; a supplementary card reports its main card's (its one input besides its own figures). */
export const limitUsageOfCell = itemSelector<undefined, LimitUsage>('limit usage', {
  extra: (_, pass, cell) => mainUsage(pass, cell),
  compute: (cell, pass) => limitUsageOf(cell.figures as CardFigures, mainUsage(pass, cell)),
});

function mainUsage(pass: PortfolioFigures, cell: ItemCell): LimitUsage | null {
  const { account } = (cell.item as { entry: CardEntry }).entry;
  if (!isSupplementaryCard(account)) return null;
  const main = pass.links.mainCards.get(account.parent_card_id!);
  const mainCell = main && pass.cellOf(main);
  return mainCell ? limitUsageOfCell(pass, mainCell) : null;
}

/** The usage of a card of the pass's portfolio. */
export function limitUsageIn(pass: PortfolioFigures, entry: CardEntry): LimitUsage {
  const cell = pass.cellOf(entry);
  if (cell) return limitUsageOfCell(pass, cell);
  // A card of no item of the pass: worked out for the call.
  const main = isSupplementaryCard(entry.account) ? pass.links.mainCards.get(entry.account.parent_card_id!) : undefined;
  return limitUsageOf(pass.figuresOf({ kind: 'card', entry }) as CardFigures, main ? limitUsageIn(pass, main) : null);
}

const NO_USAGES: readonly LimitUsage[] = Object.freeze([]);

/** Each main card's usage, in item order. */
export const mainCardUsages = perItemList('main card usages', {
  inputs: (pass: PortfolioFigures) => [pass] as const,
  touches: [],
  piece: ([pass], cell) =>
    cell.item.kind === 'card' && !isSupplementaryCard(cell.item.entry.account) ? usageList(pass, cell) : NO_USAGES,
});

// The usage as a piece of its own, the same list for as long as the usage is the same.
const usageList = itemSelector<undefined, readonly LimitUsage[]>('limit usage piece', {
  compute: (cell, pass) => Object.freeze([limitUsageOfCell(pass, cell)]),
});

/** The main cards' usages summed. */
export const mainCardLimitSums = foldOver<LimitUsage, LimitSums>('limit sums', {
  anew: ({ list }) => {
    const sums = emptyLimitSums();
    for (const usage of list.joined) addLimitUsage(sums, usage, 1);
    return sums;
  },
  swap: (last, from, swapped) => {
    const sums = { ...last };
    for (const [position, usages] of swapped) {
      for (const usage of from.pieces[position]!) addLimitUsage(sums, usage, -1);
      for (const usage of usages) addLimitUsage(sums, usage, 1);
    }
    return sums;
  },
});
