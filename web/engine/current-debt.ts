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
import type { ObligationFigures } from './item-figures';
import { overdraftBalanceOn } from './overdraft';
import type { PortfolioItem } from './item-inputs';
import type { CardEntry, Obligation, Portfolio } from './portfolio';
import type { Recompute } from './recompute';
import { recomputeFor } from './recompute';
import type { AmountStatus, EnteredBy } from './status';
import type { Tally, Totals, TotalsPart } from './totals';
import { addTally, aggregateTotals, copyTally, emptyTally, swapInTally, tallyWithParts, totalsOfTally } from './totals';
import { JoinedPieces, madeForSwapped } from './joined-pieces';
import { occurrenceRemaining } from './variable-bills';
import { latestStatement } from './card-statements';
import { cardDebt, remainingInstallments } from './card-debt';
import { keptByIdentity } from './kept-by-identity';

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
function unknownPlanParts(run: Recompute, entry: CardEntry): DebtPart[] {
  const figures = run.cardFigures(entry);
  const asOf = latestStatement(figures.card)?.period_end ?? run.context.today;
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

function cardDebtParts(run: Recompute, entry: CardEntry): DebtPart[] {
  const card = run.effectiveCard(entry);
  const debt = cardDebt(card, run.context, run.cardStatementPayments(card));
  const counted = debt.basis !== 'supplementary';
  const part: DebtPart = { ref: card.source_id, kind: 'card', amount: debt.amount, status: debt.status, verified_by: debt.verified_by, counted };
  return counted ? [part, ...unknownPlanParts(run, entry)] : [part];
}

// What is left of a plan, cheque or note: every occurrence's unpaid amount.
// The occurrences are those its figures hand out for its months' parts.
function obligationDebtPart(run: Recompute, item: PortfolioItem & { kind: 'obligation' }): DebtPart {
  const obligation = item.entry;
  if (obligation.first_date == null) throw new RangeError(`ilk vade gerekli: ${obligation.id}`);
  if (occurrenceCount(obligation) === null && obligation.end_date == null) {
    throw new RangeError(`taksitte sayı ya da bitiş gerekli: ${obligation.id}`);
  }
  const occurrences = (run.figuresOf(item) as ObligationFigures).allOccurrences();
  const totals = aggregateTotals(
    occurrences.map((occurrence) => ({
      amount: occurrenceRemaining(occurrence, occurrence.key === null ? [] : run.paymentsFor(itemIdOf(occurrence.key))),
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

// The debt parts of one item; none for recurring bills and plans charged to a card.
function itemDebtParts(run: Recompute, item: PortfolioItem): DebtPart[] {
  const today = run.context.today;
  switch (item.kind) {
    case 'card':
      return cardDebtParts(run, item.entry);
    case 'overdraft': {
      const balance = overdraftBalanceOn(item.entry.account, today);
      return [{ ref: item.entry.account.source_id, kind: 'overdraft', amount: balance.amount, status: 'exact', verified_by: balance.verified_by, counted: true }];
    }
    case 'loan': {
      const remaining = run.loan(item.entry).state.remaining_principal;
      const verifiedBy = remaining.source === 'bank' ? 'bank' : null;
      return [{ ref: item.entry.id, kind: 'loan', amount: remaining.amount, status: remaining.status, verified_by: verifiedBy, counted: true }];
    }
    case 'obligation': {
      const obligation = item.entry;
      if (obligation.kind === 'recurring' || run.isCardSource(obligation.source_id)) return [];
      return [obligationDebtPart(run, item)];
    }
    case 'personal_debt': {
      const view = run.debtView(item.entry);
      return [{ ref: item.entry.debt.id, kind: 'personal_debt', amount: view.try_value, status: view.status, verified_by: null, counted: true }];
    }
  }
}

const DEBT_PARTS = Symbol('debt parts');

/** The item's debt parts, kept with its figures. */
export function debtPartsOf(run: Recompute, item: PortfolioItem): readonly DebtPart[] {
  return run.keep(item.entry, DEBT_PARTS, null, () => Object.freeze(itemDebtParts(run, item)));
}

/** What is owed today, worked out once per pass; never changed. */
export const currentDebtOf: (run: Recompute) => CurrentDebt = keptByIdentity((run: Recompute) => debtOf(run));

// What one item's debt parts add to the debt, made once per list of parts.
interface Piece {
  counted: readonly DebtPart[];
  tally: Tally;
  parts: readonly TotalsPart[];
}

const piecesOf = new WeakMap<readonly DebtPart[], Piece>();

function pieceOf(parts: readonly DebtPart[]): Piece {
  let piece = piecesOf.get(parts);
  if (!piece) {
    const counted = parts.filter((part) => part.counted);
    piece = { counted, ...tallyWithParts(counted.map((part) => totalsItem(part.amount, part))) };
    piecesOf.set(parts, piece);
  }
  return piece;
}

// The debt's sums over every item's parts, kept with the parts they were
// made of: the next pass's debt starts from them and swaps the pieces of the
// items whose parts changed, so a change to one item costs that item.
interface Built {
  counted: JoinedPieces<DebtPart>;
  tally: Tally;
  parts: JoinedPieces<TotalsPart>;
}

const builtFor = new WeakMap<JoinedPieces<DebtPart>, Built>();

function debtOf(run: Recompute): CurrentDebt {
  const { list, from, swapped } = run.piecesPerItem('debt', (item) => debtPartsOf(run, item));
  let built = builtFor.get(list);
  if (!built) {
    const last = from && builtFor.get(from);
    built = (last && swapped && rebuilt(last, from!, swapped)) || builtAnew(list);
    builtFor.set(list, built);
  }
  const counted = built.counted.joined;
  let byRef: Map<string, Money | null> | undefined;
  return {
    total: { ...totalsOfTally(built.tally), parts: [...built.parts.joined] },
    parts: [...list.joined],
    // Read by few callers: summed when first read, not for every pass.
    get by_ref() {
      return (byRef ??= sumByRef(counted));
    },
  };
}

function builtAnew(list: JoinedPieces<DebtPart>): Built {
  let pieces: Piece[];
  try {
    pieces = list.pieces.map(pieceOf);
  } catch (failure) {
    // A part that cannot be counted: the totals of every counted part say
    // which one, by its place among them.
    aggregateTotals(list.joined.filter((part) => part.counted).map((part) => totalsItem(part.amount, part)));
    throw failure;
  }
  const tally = emptyTally();
  for (const piece of pieces) addTally(tally, piece.tally, 1);
  return {
    counted: JoinedPieces.of(pieces.map((piece) => piece.counted)),
    tally,
    parts: JoinedPieces.of(pieces.map((piece) => piece.parts)),
  };
}

// The debt from the one built over `from`, with the pieces at `swapped`
// changed; undefined when a new piece cannot be counted.
function rebuilt(last: Built, from: JoinedPieces<DebtPart>, swapped: ReadonlyMap<number, readonly DebtPart[]>): Built | undefined {
  const pieces = madeForSwapped(swapped, pieceOf);
  if (!pieces) return undefined;
  const tally = copyTally(last.tally);
  const counted = new Map<number, readonly DebtPart[]>();
  const parts = new Map<number, readonly TotalsPart[]>();
  for (const [k, piece] of pieces) {
    swapInTally(tally, pieceOf(from.pieces[k]!).tally, piece.tally);
    counted.set(k, piece.counted);
    parts.set(k, piece.parts);
  }
  return { counted: last.counted.with(counted), tally, parts: last.parts.with(parts) };
}

export function currentDebtTotals(portfolio: Portfolio, app: AppContext): CurrentDebt {
  return currentDebtOf(recomputeFor(portfolio, app));
}
