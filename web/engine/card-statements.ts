// A card's statements as the calculations read them: checked, in one fixed
// order, and tied to the payment target they are paid against.
//
// Order: by cut date as text, undated statements (cut unknown) first, ties by
// id. The latest statement is always the last one in this order. Several
// dated statements may be cut in one month; they then share the month's
// payment target and the last of them stands for the month.

import type { IsoDate, IsoMonth } from './dates';
import { compareText, monthOf, parseIsoDate } from './dates';
import type { ItemId } from './item-id';
import { itemIdOfPassing } from './item-id';
import { checkMoney } from './money';
import type { CardAccount, Statement } from './portfolio';
import type { AmountStatus } from './status';

type StatementHolder = Pick<CardAccount, 'statements'>;

export type DatedStatement = Statement & { period_end: IsoDate };

export function isSupplementaryCard(card: Pick<CardAccount, 'parent_card_id'>): boolean {
  return typeof card.parent_card_id === 'string' && card.parent_card_id !== '';
}

export function checkStatement(statement: Statement): void {
  checkMoney(statement.statement_amount, 'statement_amount');
  if (statement.minimum_amount !== null) checkMoney(statement.minimum_amount, 'minimum_amount');
  if (statement.period_end !== null) parseIsoDate(statement.period_end);
  if (statement.due_date !== null) parseIsoDate(statement.due_date);
}

function compareStatements(a: Statement, b: Statement): number {
  return compareText(a.period_end ?? '', b.period_end ?? '') || compareText(a.id, b.id);
}

function isDated(statement: Statement): statement is DatedStatement {
  return statement.period_end !== null;
}

// A list already checked and in order carries its dated statements under
// this mark: a caller that asks about the same card month after month (a
// projection) prepares the card's list once (`preparedStatements`) instead
// of checking and sorting it on every question. The list is frozen, so what
// was checked cannot change; a copy of it (a list read back from storage)
// carries no mark and is checked again.
const DATED: unique symbol = Symbol('dated statements');

type PreparedList = readonly Statement[] & { readonly [DATED]: readonly DatedStatement[] };

function preparedOf(list: readonly Statement[]): PreparedList | undefined {
  return DATED in list ? (list as PreparedList) : undefined;
}

// One bad statement fails every statement operation of the card, so a figure
// is never computed from a list that is only partly valid.
export function checkCardStatements(card: StatementHolder): void {
  if (!preparedOf(card.statements)) card.statements.forEach(checkStatement);
}

export function sortedStatements(card: StatementHolder): readonly Statement[] {
  if (preparedOf(card.statements)) return card.statements;
  checkCardStatements(card);
  return [...card.statements].sort(compareStatements);
}

export function datedStatements(card: StatementHolder): readonly DatedStatement[] {
  return preparedOf(card.statements)?.[DATED] ?? sortedStatements(card).filter(isDated);
}

// The card's statements checked and sorted, to stand in for its list.
export function preparedStatements(card: StatementHolder): readonly Statement[] {
  if (preparedOf(card.statements)) return card.statements;
  const sorted = [...sortedStatements(card)];
  Object.defineProperty(sorted, DATED, { value: Object.freeze(sorted.filter(isDated)) });
  return Object.freeze(sorted);
}

export function latestStatement(card: StatementHolder): DatedStatement | undefined {
  return datedStatements(card).at(-1);
}

// What a prepared list tells of its months, worked out once per list: a
// projection asks every card about each of its periods, and a scan of the
// statements for each question was most of what a period cost.
interface MonthIndex {
  /** The dated statements cut in each month, in list order. */
  byMonth: Map<IsoMonth, readonly DatedStatement[]>;
  /** The month of each dated statement, in list order: never decreasing. */
  months: readonly IsoMonth[];
  latestUndated: Statement | undefined;
}

// Kept for speed only, inside this module: not to be touched from outside.
const monthIndexes = new WeakMap<PreparedList, MonthIndex>();
const NO_STATEMENTS: readonly DatedStatement[] = Object.freeze([]);

function monthIndexOf(list: PreparedList): MonthIndex {
  let index = monthIndexes.get(list);
  if (index === undefined) {
    const dated = list[DATED];
    const months = dated.map((statement) => monthOf(statement.period_end));
    const byMonth = new Map<IsoMonth, DatedStatement[]>();
    dated.forEach((statement, k) => {
      const held = byMonth.get(months[k]!);
      if (held) held.push(statement);
      else byMonth.set(months[k]!, [statement]);
    });
    for (const held of byMonth.values()) Object.freeze(held);
    index = { byMonth, months, latestUndated: list.filter((statement) => !isDated(statement)).at(-1) };
    monthIndexes.set(list, index);
  }
  return index;
}

export function latestUndatedStatement(card: StatementHolder): Statement | undefined {
  const prepared = preparedOf(card.statements);
  if (prepared) return monthIndexOf(prepared).latestUndated;
  return sortedStatements(card)
    .filter((statement) => !isDated(statement))
    .at(-1);
}

export function statementsInPeriod(card: StatementHolder, period: IsoMonth): readonly DatedStatement[] {
  const prepared = preparedOf(card.statements);
  if (prepared) return monthIndexOf(prepared).byMonth.get(period) ?? NO_STATEMENTS;
  return datedStatements(card).filter((statement) => monthOf(statement.period_end) === period);
}

// The statement a month without its own statement repeats.
export function statementBefore(card: StatementHolder, period: IsoMonth): Statement | undefined {
  const prepared = preparedOf(card.statements);
  if (prepared) {
    // The dated statements of earlier months come first: the last of them by halving.
    const { months, latestUndated } = monthIndexOf(prepared);
    let low = 0;
    let high = months.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (months[middle]! < period) low = middle + 1;
      else high = middle;
    }
    return low > 0 ? prepared[DATED][low - 1] : latestUndated;
  }
  const earlier = datedStatements(card).filter((statement) => monthOf(statement.period_end) < period);
  return earlier.at(-1) ?? latestUndatedStatement(card);
}

// Item ids are kept by their reference text, so asking again for a period's id is cheap.
export function cardPeriodItemId(sourceId: string, period: IsoMonth): ItemId {
  return itemIdOfPassing({ kind: 'card', source_id: sourceId, period });
}

// An undated statement cannot be tied to a period, so it is paid against its
// own id.
export function statementTargetId(card: Pick<CardAccount, 'source_id'>, statement: Statement): string {
  return statement.period_end === null ? statement.id : cardPeriodItemId(card.source_id, monthOf(statement.period_end));
}

export function statementStatus(statement: Statement): AmountStatus {
  return statement.entered_by === 'import' && statement.period_end === null ? 'unverified' : 'exact';
}
