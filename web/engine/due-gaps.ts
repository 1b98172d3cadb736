// What is due and unpaid over a range of months, and which card statements
// are missing: a card period whose cut date is known but whose amount does
// not come from an entered statement is a gap the user can fill.

import type { AppContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import { itemIdOf } from './item-id';
import { parseItemRef } from './item-ref';
import type { Money } from './money';
import type { MonthPartKind } from './month-parts';
import { monthTotalsOf } from './month-totals';
import { reconcilePayments } from './payments';
import type { Portfolio } from './portfolio';
import { recomputeFor } from './recompute';
import type { RulesPackage } from './rules';
import type { AmountStatus } from './status';
import { isSupplementaryCard } from './card-statements';

export interface DueItem {
  ref: string;
  kind: MonthPartKind;
  item_ref: string;
  due_date: IsoDate;
  amount: Money | null; // what is still unpaid
  status: AmountStatus;
}

export interface StatementGap {
  ref: string; // the card
  period: IsoMonth;
  item_ref: string;
  cut: IsoDate; // the statement date
}

export interface DueAndGaps {
  due: DueItem[];
  gaps: StatementGap[];
}

export function dueAndGaps(
  context: { portfolio: Portfolio; rules: RulesPackage },
  app: AppContext,
  cardMonths: readonly IsoMonth[],
  otherMonths: readonly IsoMonth[],
): DueAndGaps {
  const { portfolio } = context;
  const lastMonth = [...otherMonths].sort().at(-1) ?? null;
  const run = recomputeFor(portfolio, app, lastMonth);
  const due: DueItem[] = [];
  const gaps: StatementGap[] = [];

  for (const entry of portfolio.cards ?? []) {
    if (isSupplementaryCard(entry.account)) continue;
    const card = run.effectiveCard(entry);
    const hasStatements = card.statements.length > 0;
    for (const month of cardMonths) {
      const item = run.periodItem(card, month);
      // A card with statements says nothing of periods it cannot place.
      if ((hasStatements && item.basis === 'none') || item.paid) continue;
      if (item.due_date !== null) {
        due.push({ ref: card.source_id, kind: 'card', item_ref: item.item_ref, due_date: item.due_date, amount: item.remaining, status: item.status });
      }
      if (item.basis !== 'statement' && item.statement_date !== null) {
        gaps.push({ ref: card.source_id, period: month, item_ref: item.item_ref, cut: item.statement_date });
      }
    }
  }

  for (const month of otherMonths) {
    for (const part of monthTotalsOf(run, month).parts) {
      if (part.kind === 'card' || part.item_ref === null || part.due_date === null) continue;
      if (part.remaining === 0) continue;
      const target = itemIdOf(parseItemRef(part.item_ref));
      if (reconcilePayments(run.paymentsFor(target), { target_id: target, due: part.amount }).paid) continue;
      due.push({ ref: part.ref, kind: part.kind, item_ref: part.item_ref, due_date: part.due_date, amount: part.remaining, status: part.status });
    }
  }
  return { due, gaps };
}
