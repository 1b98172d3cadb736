// One entered statement with everything the screens show about it: its
// target, due date, minimum and what its payments left open.

import type { CalcContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import { monthOf } from './dates';
import type { BasisPoints, Money } from './money';
import type { Payment } from './payments';
import { reconcilePayments } from './payments';
import type { CardAccount, Statement } from './portfolio';
import type { AmountStatus, EnteredBy } from './status';
import { checkCardStatements, checkStatement, statementStatus, statementTargetId } from './card-statements';
import { statementDueDate } from './card-dates';
import { minimumOptions, statementMinimum } from './card-minimum';

export interface StatementView {
  statement_id: string;
  target_id: string;
  period: IsoMonth | null;
  statement_date: IsoDate | null;
  due_date: IsoDate | null;
  amount: Money;
  status: AmountStatus;
  verified_by: EnteredBy;
  minimum: Money | null;
  minimum_status: AmountStatus;
  minimum_rate_bp: BasisPoints | null;
  paid_amount: Money | null;
  remaining: Money | null;
  paid: boolean;
  overpaid: Money | null;
  minimum_remaining: Money | null;
  reconcile_warning: boolean;
}

export function statementView(
  card: CardAccount,
  statement: Statement,
  payments: readonly Payment[],
  context: CalcContext,
): StatementView {
  checkCardStatements(card);
  checkStatement(statement);
  const targetId = statementTargetId(card, statement);
  // An undated statement's minimum is judged by today's rules.
  const minimum = statementMinimum(
    statement,
    card.limit,
    statement.period_end ?? context.today,
    context.rules,
    minimumOptions(card),
  );
  const reconciled = reconcilePayments(payments, {
    target_id: targetId,
    due: statement.statement_amount,
    minimum: minimum.amount,
  });
  return {
    statement_id: statement.id,
    target_id: targetId,
    period: statement.period_end === null ? null : monthOf(statement.period_end),
    statement_date: statement.period_end,
    due_date: statementDueDate(card, statement, context),
    amount: statement.statement_amount,
    status: statementStatus(statement),
    verified_by: statement.entered_by,
    minimum: minimum.amount,
    minimum_status: minimum.status,
    minimum_rate_bp: minimum.rate_bp,
    paid_amount: reconciled.effective_paid,
    remaining: reconciled.remaining,
    paid: reconciled.paid,
    overpaid: reconciled.overpaid,
    minimum_remaining: reconciled.minimum_remaining ?? null,
    reconcile_warning: reconciled.reconcile_warning,
  };
}
