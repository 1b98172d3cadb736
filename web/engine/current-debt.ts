// What is owed today, item by item: each card's debt, each overdraft's drawn
// balance, each loan's remaining principal, what is left of installment plans,
// cheques and notes, and each personal debt at today's rate. Recurring bills
// owe nothing until they fall due, and a plan charged to a card is inside the
// card's debt.

import type { AppContext } from './context';
import { itemIdOf } from './item-id';
import type { Money } from './money';
import type { MonthPartKind } from './month-parts';
import { sumByRef, totalsItem } from './month-totals';
import { occurrenceCount } from './obligations';
import type { CardFigures, ItemFigures, LoanItemFigures, ObligationFigures, PersonalDebtFigures } from './item-figures';
import { overdraftBalanceOn } from './overdraft';
import type { Portfolio } from './portfolio';
import type { FiguresPass } from './figures-pass';
import { allFiguresOf, Pass } from './figures-pass';
import type { AmountStatus, EnteredBy } from './status';
import type { Tally, Totals, TotalsPart } from './totals';
import { addTally, aggregateTotals, emptyTally, tallyWithParts, totalsOfTally } from './totals';
import { occurrenceRemaining } from './variable-bills';
import { latestStatement } from './card-statements';
import { remainingInstallments } from './card-debt';

export interface DebtPart {
  ref: string;
  kind: MonthPartKind;
  amount: Money | null;
  status: AmountStatus;
  verified_by: EnteredBy | null;
  counted: boolean; // part of the total
}

export interface CurrentDebt {
  total: Totals; // over the counted parts, with parts
  parts: DebtPart[];
  by_ref: Map<string, Money | null>;
}

const UNKNOWN = { amount: null, status: 'unknown', verified_by: null } as const;

// A plan on the card whose amount or count is missing cannot be folded into
// the card's debt; it stands beside it, unknown, unless what is known of it
// shows that nothing is left to bill.
function unknownPlanParts(figures: CardFigures): DebtPart[] {
  const asOf = latestStatement(figures.card)?.period_end ?? figures.context.today;
  return figures.linked
    .filter((plan) => plan.kind === 'installment' && (plan.amount === null || plan.count === null))
    .filter((plan) => {
      if (plan.count === null || (plan.first_date === null && plan.billed_count == null)) return true;
      const spec = {
        obligation_id: plan.id,
        installment_amount: 0,
        count: plan.count,
        first_date: plan.first_date ?? asOf, // only read without a billed count
        billed_count: plan.billed_count ?? null,
      };
      return remainingInstallments(spec, asOf) > 0;
    })
    .map((plan) => ({ ref: plan.id, kind: 'installment', ...UNKNOWN, counted: true }));
}

function cardDebtParts(figures: CardFigures): DebtPart[] {
  const card = figures.card;
  const debt = figures.debt();
  const counted = debt.basis !== 'supplementary';
  const part: DebtPart = { ref: card.source_id, kind: 'card', amount: debt.amount, status: debt.status, verified_by: debt.verified_by, counted };
  return counted ? [part, ...unknownPlanParts(figures)] : [part];
}

// What is left of a plan, cheque or note: every occurrence's unpaid amount.
// The occurrences are those its figures hand out for its months' parts.
function obligationDebtPart(figures: ObligationFigures): DebtPart {
  const obligation = figures.entry;
  if (obligation.first_date == null) throw new RangeError(`ilk vade gerekli: ${obligation.id}`);
  if (occurrenceCount(obligation) === null && obligation.end_date == null) {
    throw new RangeError(`taksitte sayı ya da bitiş gerekli: ${obligation.id}`);
  }
  const totals = aggregateTotals(
    figures.allOccurrences().map((occurrence) => ({
      amount: occurrenceRemaining(occurrence, occurrence.key === null ? [] : figures.paymentsFor(itemIdOf(occurrence.key))),
      status: occurrence.status,
    })),
  );
  const known = totals.unknown_count === 0;
  return {
    ref: obligation.id,
    kind: obligation.kind,
    ...(known ? { amount: totals.total, status: 'exact', verified_by: 'user' } : UNKNOWN),
    counted: true,
  };
}

/** The debt parts of one item; none for recurring bills and plans charged to a card. */
export function itemDebtParts(figures: ItemFigures): DebtPart[] {
  const today = figures.context.today;
  const { item } = figures;
  switch (item.kind) {
    case 'card':
      return cardDebtParts(figures as CardFigures);
    case 'overdraft': {
      const balance = overdraftBalanceOn(item.entry.account, today);
      return [{ ref: item.entry.account.source_id, kind: 'overdraft', amount: balance.amount, status: 'exact', verified_by: balance.verified_by, counted: true }];
    }
    case 'loan': {
      const remaining = (figures as LoanItemFigures).figures().state.remaining_principal;
      const verifiedBy = remaining.source === 'bank' ? 'bank' : null;
      return [{ ref: item.entry.id, kind: 'loan', amount: remaining.amount, status: remaining.status, verified_by: verifiedBy, counted: true }];
    }
    case 'obligation': {
      const obligation = item.entry;
      if (obligation.kind === 'recurring' || (figures as ObligationFigures).onCard) return [];
      return [obligationDebtPart(figures as ObligationFigures)];
    }
    case 'personal_debt': {
      const view = (figures as PersonalDebtFigures).view();
      return [{ ref: item.entry.debt.id, kind: 'personal_debt', amount: view.try_value, status: view.status, verified_by: null, counted: true }];
    }
  }
}

/** What one item's debt parts add to the debt: its counted parts, their tally and their totals parts. */
export interface DebtPiece {
  counted: readonly DebtPart[];
  tally: Tally;
  parts: readonly TotalsPart[];
}

export function debtPieceOf(parts: readonly DebtPart[]): DebtPiece {
  const counted = parts.filter((part) => part.counted);
  return { counted, ...tallyWithParts(counted.map((part) => totalsItem(part.amount, part))) };
}

/**
 * The pieces of the items' debt parts; when a part cannot be counted, the
 * totals of every counted part say which one, by its place among them.
 */
export function debtPiecesOf(
  lists: readonly (readonly DebtPart[])[],
  pieceOf: (parts: readonly DebtPart[]) => DebtPiece = debtPieceOf,
): DebtPiece[] {
  try {
    return lists.map(pieceOf);
  } catch (failure) {
    aggregateTotals(lists.flat().filter((part) => part.counted).map((part) => totalsItem(part.amount, part)));
    throw failure;
  }
}

/**
 * What is owed today, from the tally of the counted parts and the lists
 * (each read when first asked for): the totals parts, every part, and the
 * counted parts, which `by_ref` sums.
 */
export function currentDebtFrom(
  tally: Tally,
  totalsParts: readonly TotalsPart[],
  parts: readonly DebtPart[],
  counted: () => readonly DebtPart[],
): CurrentDebt {
  let byRef: Map<string, Money | null> | undefined;
  return {
    total: { ...totalsOfTally(tally), parts: [...totalsParts] },
    parts: [...parts],
    // Read by few callers: summed when first read.
    get by_ref() {
      return (byRef ??= sumByRef(counted()));
    },
  };
}

/** What is owed today over every item of the pass. */
export function currentDebtOf(pass: FiguresPass): CurrentDebt {
  const lists = allFiguresOf(pass).map((figures) => Object.freeze(itemDebtParts(figures)));
  const pieces = debtPiecesOf(lists);
  const tally = emptyTally();
  for (const piece of pieces) addTally(tally, piece.tally, 1);
  return currentDebtFrom(
    tally,
    pieces.flatMap((piece) => piece.parts),
    lists.flat(),
    () => pieces.flatMap((piece) => piece.counted),
  );
}

export function currentDebtTotals(portfolio: Portfolio, app: AppContext): CurrentDebt {
  return currentDebtOf(new Pass(portfolio, app));
}
