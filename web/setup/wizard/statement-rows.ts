// The rows of the wizard's statement table: one per card whose latest
// statement is still to be entered, the check of a row and the change that
// records every ready row.

import type { VisibleState } from '../../state/shown-state';
import type { AppContext, IsoDate, Statement } from '../../engine';
import { recordStatement } from '../../state/mutations';
import type { AppState } from '../../state/store';
import { parseAmountInput } from '../../text/amount-input';
import { dueDateForStatement, hasStatementFor, statementEntryContext, type StatementEntryContext } from '../../views/statement-entry';

export interface StatementRow {
  entry: StatementEntryContext;
  /** Statement date, ISO. */
  cut: string;
  /** Due date, ISO, or empty. */
  due: string;
  amount: string;
  min: string;
}

/** Main, active cards whose suggested statement has not been entered yet, in portfolio order. */
export function buildStatementRows(state: VisibleState, ctx: AppContext): StatementRow[] {
  const rows: StatementRow[] = [];
  for (const card of state.portfolio.cards ?? []) {
    if (card.account.parent_card_id || card.account.inactive === true) continue;
    const entry = statementEntryContext(state, ctx, card.account.source_id);
    if (!entry || entry.supplementary || entry.suggestedCut === null) continue;
    if (hasStatementFor(entry.card, entry.suggestedCut)) continue;
    const cut = entry.suggestedCut;
    rows.push({ entry, cut, due: dueDateForStatement(state, ctx, entry.card, cut) ?? '', amount: '', min: '' });
  }
  return rows;
}

/** A new statement date brings the rule's due date; a rule that gives none keeps the one shown. */
export function changeStatementCut(state: VisibleState, ctx: AppContext, row: StatementRow, cut: string): StatementRow {
  if (cut === '') return { ...row, cut };
  return { ...row, cut, due: dueDateForStatement(state, ctx, row.entry.card, cut) ?? row.due };
}

export const isStatementRowFilled = (row: StatementRow): boolean => row.amount.trim() !== '';

/** The fields of a row the user types into. */
export type StatementRowField = 'cut' | 'amount' | 'min' | 'due';

/** A row's first failing field and what to say about it. */
export interface StatementRowError {
  field: StatementRowField;
  message: string;
}

export type CheckedStatementRow = { ok: 'empty' } | ({ ok: false } & StatementRowError) | { ok: true; statement: Omit<Statement, 'id'> };

const failed = (field: StatementRowField, message: string): CheckedStatementRow => ({ ok: false, field, message });

export function checkStatementRow(state: VisibleState, ctx: AppContext, row: StatementRow): CheckedStatementRow {
  const amount = parseAmountInput(row.amount);
  if (amount.ok === 'empty') return { ok: 'empty' };
  if (amount.ok === false) return failed('amount', amount.message);
  const min = parseAmountInput(row.min);
  if (min.ok === false) return failed('min', `Asgari: ${min.message}`);
  if (row.cut === '') return failed('cut', 'Kesim tarihini seç');
  // ISO dates order as text; a due date on the statement day is accepted.
  if (row.due === '' || row.due < row.cut) return failed('due', 'Son ödeme kesimden sonra olmalı');
  const ruleDue = dueDateForStatement(state, ctx, row.entry.card, row.cut);
  return {
    ok: true,
    statement: {
      period_start: null,
      period_end: row.cut,
      statement_amount: amount.value,
      minimum_amount: min.ok === true ? min.value : null,
      // A due date the card's own rule gives is left to the rule.
      due_date: row.entry.ownTerms && row.due === ruleDue ? null : row.due,
      entered_by: 'user',
    },
  };
}

export interface StatementRowsCheck {
  /** Index in the table, card name, field and message of every row in error, in table order. */
  errors: ({ index: number; name: string } & StatementRowError)[];
  /** Index in the table and statement of every ready row; empty when any row is in error. */
  ready: { index: number; statement: Omit<Statement, 'id'> }[];
}

export function checkStatementRows(state: VisibleState, ctx: AppContext, rows: readonly StatementRow[]): StatementRowsCheck {
  const errors: StatementRowsCheck['errors'] = [];
  const ready: StatementRowsCheck['ready'] = [];
  rows.forEach((row, index) => {
    const checked = checkStatementRow(state, ctx, row);
    if (checked.ok === false) errors.push({ index, name: row.entry.name, field: checked.field, message: checked.message });
    else if (checked.ok === true) ready.push({ index, statement: checked.statement });
  });
  return { errors, ready: errors.length > 0 ? [] : ready };
}

/** Records each statement on its card in order, with today as its entry date. */
export function recordStatementRows(
  state: AppState,
  today: IsoDate,
  statements: readonly { cardId: string; statement: Statement }[],
): AppState {
  let next = state;
  for (const { cardId, statement } of statements) next = recordStatement(next, cardId, statement, null, today);
  return next;
}
