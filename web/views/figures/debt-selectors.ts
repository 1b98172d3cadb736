// What is owed today: each item's debt parts over every item of a pass,
// folded into the debt's totals. After a change only the items it touched
// are asked again, and their tallies swapped in (see per-item).

import {
  addTally,
  copyTally,
  currentDebtFrom,
  debtPieceOf,
  debtPiecesOf,
  emptyTally,
  itemDebtParts,
  personalDebtFiguresOf,
  swapInTally,
  type AppContext,
  type CurrentDebt,
  type DebtPart,
  type DebtPiece,
  type Money,
  type Portfolio,
  type Tally,
  type TotalsPart,
  type Unit,
} from '../../engine';
import { selector } from '../selector';
import { JoinedPieces } from './joined-pieces';
import { foldOver, itemSelector, perItemList } from './per-item';
import { portfolioFigures, type PortfolioFigures } from './portfolio-figures';

/** The item's debt parts; none for recurring bills and plans charged to a card. */
export const debtPartsOfItem = itemSelector<undefined, readonly DebtPart[]>('debt parts of an item', {
  compute: (cell) => Object.freeze(itemDebtParts(cell.figures)),
});

/** Each item's debt parts, in item order. */
export const debtPartLists = perItemList('debt parts', {
  inputs: (pass: PortfolioFigures) => [pass] as const,
  touches: [],
  piece: ([pass], cell) => debtPartsOfItem(pass, cell),
});

/** What one item's parts add to the debt, the same for as long as the parts are; null when a part cannot be counted. */
const pieceOfParts = selector('debt piece', {
  inputs: (parts: readonly DebtPart[]) => [parts] as const,
  compute: ([parts]): DebtPiece | null => {
    try {
      return debtPieceOf(parts);
    } catch {
      return null;
    }
  },
});

// The debt's sums over every item's parts, kept with the parts they were
// made of: the next pass's debt starts from them and swaps the pieces of the
// items whose parts changed.
interface FoldedDebt {
  tally: Tally;
  counted: JoinedPieces<DebtPart>;
  parts: JoinedPieces<TotalsPart>;
  debt: CurrentDebt;
}

function folded(tally: Tally, counted: JoinedPieces<DebtPart>, parts: JoinedPieces<TotalsPart>, all: JoinedPieces<DebtPart>): FoldedDebt {
  return { tally, counted, parts, debt: currentDebtFrom(tally, parts.joined, all.joined, () => counted.joined) };
}

const currentDebtFold = foldOver<DebtPart, FoldedDebt>('current debt', {
  anew: ({ list }) => {
    const pieces = list.pieces.map(pieceOfParts);
    // A part that cannot be counted fails as the totals of every counted part say.
    if (pieces.includes(null)) debtPiecesOf(list.pieces);
    const tally = emptyTally();
    for (const piece of pieces) addTally(tally, piece!.tally, 1);
    return folded(tally, JoinedPieces.of(pieces.map((piece) => piece!.counted)), JoinedPieces.of(pieces.map((piece) => piece!.parts)), list);
  },
  swap: (last, from, swapped, { list }) => {
    const tally = copyTally(last.tally);
    const counted = new Map<number, readonly DebtPart[]>();
    const parts = new Map<number, readonly TotalsPart[]>();
    for (const [position, own] of swapped) {
      const piece = pieceOfParts(own);
      if (piece === null) return undefined;
      swapInTally(tally, pieceOfParts(from.pieces[position]!)!.tally, piece.tally);
      counted.set(position, piece.counted);
      parts.set(position, piece.parts);
    }
    return folded(tally, last.counted.with(counted), last.parts.with(parts), list);
  },
});

/** What is owed today over every item of the pass; never changed. */
export function currentDebtOfPass(pass: PortfolioFigures): CurrentDebt {
  return currentDebtFold(debtPartLists(pass)).debt;
}

/** What is owed today of the portfolio on the context's day. */
export function currentDebtOfPortfolio(portfolio: Portfolio, app: AppContext): CurrentDebt {
  return currentDebtOfPass(portfolioFigures(portfolio, app));
}

/** What a person owes back of a debt paid beyond what was left, in the debt's unit. */
export interface DebtCredit {
  ref: string;
  unit: Unit;
  amount: Money;
}

/**
 * The credits of the pass's personal debts, in item order. They are no debt
 * and count in no total of it: the screens that make the totals name them.
 */
export const debtCreditsOfPass = selector('debt credits', {
  inputs: (pass: PortfolioFigures) => [pass] as const,
  compute: ([pass]): readonly DebtCredit[] =>
    Object.freeze(
      (pass.portfolio.personal_debts ?? []).flatMap((entry) => {
        const { overpaid_unit } = personalDebtFiguresOf(pass, entry).view();
        return overpaid_unit > 0 ? [{ ref: entry.debt.id, unit: entry.debt.unit, amount: overpaid_unit }] : [];
      }),
    ),
});
