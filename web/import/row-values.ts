// What one data row says, field by field, with the problems of its cells.
// Only last four digits of a card number ever reach the values.

import type { Unit } from '../engine';
import { decimalToMinor, unitDecimals, type Decimal } from '../text/decimal-text';
import { loneMarkOf, parseMoneyCell, parseRateCell, type Cell } from '../text/money-cell';
import { cellText, readImportCell, type ReadCell } from './card-numbers';
import { countFromText, currencyFromText, kindFromText } from './cell-words';
import { parseDayCell } from './day-cell';
import { last4FromText } from './last4-text';
import {
  AMOUNT_FIELDS,
  type AmountField,
  type ColumnMapping,
  type ImportField,
  type ImportOptions,
  type RowIssue,
  type RowIssueCode,
  type RowValues,
} from './types';

const LETTER = /\p{L}/u;
// A due date this many days after the statement at the most, as the card
// forms offer it; an offset of 0 or beyond a month is no due rule a card has.
const MAX_DUE_OFFSET = 31;
// Rates are monthly; the forms refuse more than 100 %.
const MAX_RATE_BP = 10000;

export function emptyRowValues(): RowValues {
  return {
    kind: null,
    bank: null,
    name: null,
    counterparty: null,
    last4: null,
    limit: null,
    amount: null,
    minimum: null,
    principal: null,
    installment_amount: null,
    statement_day: null,
    due_rule: null,
    due_value: null,
    due_date: null,
    first_date: null,
    count: null,
    rate_monthly_bp: null,
    unit: 'TRY',
  };
}

/** The last four digits of the first Luhn-valid card number of the row, cells in column order. */
function firstValidLast4(reads: readonly ReadCell[]): string | null {
  for (const read of reads) {
    for (const hit of read.hits) if (hit.luhn) return hit.last4;
  }
  return null;
}

export function readRowValues(
  cells: readonly Cell[],
  reads: readonly ReadCell[],
  mapping: ColumnMapping,
  options: Pick<ImportOptions, 'kind'>,
): { values: RowValues; issues: RowIssue[] } {
  const values = emptyRowValues();
  const issues: RowIssue[] = [];
  const flag = (field: ImportField, code: RowIssueCode): void => {
    issues.push({ field, code });
  };
  const mapped = (field: ImportField): { cell: Cell; read: ReadCell } | null => {
    const column = mapping[field];
    if (column === undefined) return null;
    return { cell: cells[column], read: reads[column] ?? readImportCell(cells[column]) };
  };
  const hasLetter = (read: ReadCell): boolean => LETTER.test(read.rest);

  // Texts: a card number beside a name is cut out, and the row flagged.
  for (const field of ['bank', 'name', 'counterparty'] as const) {
    const m = mapped(field);
    if (m === null) continue;
    if (m.read.hits.length > 0) {
      values[field] = m.read.rest || null;
      if (hasLetter(m.read)) flag(field, 'mixed_cell');
    } else values[field] = m.read.text || null;
  }

  const last4 = mapped('last4');
  if (last4 !== null) {
    const first = last4.read.hits[0];
    if (first !== undefined) {
      if (first.luhn) values.last4 = first.last4;
      else flag('last4', 'invalid');
      if (hasLetter(last4.read)) flag('last4', 'mixed_cell');
    } else if (last4.read.text !== '') {
      values.last4 = last4FromText(last4.read.text);
      if (values.last4 === null) flag('last4', 'invalid');
    }
  }
  if (values.last4 === null && !issues.some((issue) => issue.field === 'last4')) values.last4 = firstValidLast4(reads);

  // A kind named in the row wins over the one chosen for all rows.
  const kind = mapped('kind');
  if (kind !== null && kind.read.text !== '') {
    const holdsCard = kind.read.hits.length > 0;
    if (holdsCard) flag('kind', 'mixed_cell');
    values.kind = kindFromText(holdsCard ? kind.read.rest : kind.read.text);
    if (values.kind === null) flag('kind', 'invalid');
  } else values.kind = options.kind;

  const units = new Set<Unit>();
  const currency = mapped('currency');
  if (currency !== null && currency.read.text !== '') {
    const unit = currencyFromText(currency.read.text);
    if (unit === null) flag('currency', 'invalid');
    else units.add(unit);
  }

  const decimals = new Map<AmountField, { dec: Decimal; cell: Cell }>();
  for (const field of AMOUNT_FIELDS) {
    const m = mapped(field);
    if (m === null) continue;
    if (m.read.hits.length > 0) {
      flag(field, 'suspicious_card_number');
      continue;
    }
    const money = parseMoneyCell(m.cell);
    if (money.kind === 'card_like') flag(field, 'suspicious_card_number');
    else if (money.kind === 'invalid') flag(field, 'invalid');
    else if (money.kind === 'ok') {
      if (money.dec.neg) flag(field, 'negative');
      else {
        decimals.set(field, { dec: money.dec, cell: m.cell });
        if (money.unit !== null) units.add(money.unit);
      }
    }
  }
  if (units.size > 1) flag('currency', 'unit_conflict');
  else values.unit = [...units][0] ?? 'TRY';
  // 13 or more integer digits were taken as card-like above, so no amount is
  // unsafe here. Grams are kept to the milligram: their lone comma is the
  // decimal mark, so "37,250" is read again as 37.25 grams.
  for (const [field, { dec, cell }] of decimals) {
    const read = values.unit === 'XAU_G' ? parseMoneyCell(cell, loneMarkOf('XAU_G')) : null;
    values[field] = decimalToMinor(read?.kind === 'ok' ? read.dec : dec, unitDecimals(values.unit));
  }

  if (values.limit !== null) {
    for (const field of ['amount', 'minimum'] as const) {
      const value = values[field];
      if (value !== null && value * 2 > values.limit * 3) flag(field, 'suspicious_over_limit');
    }
  }

  const statement = mapped('statement_day');
  if (statement !== null) {
    const day = parseDayCell(statement.cell);
    if (day.kind === 'day') values.statement_day = day.day;
    else if (day.kind === 'date') values.statement_day = Number(day.date.slice(8));
    else if (day.kind !== 'empty') flag('statement_day', 'invalid');
  }

  const due = mapped('due_value');
  if (due !== null) {
    const day = parseDayCell(due.cell);
    if (day.kind === 'day') {
      values.due_rule = 'fixed_day';
      values.due_value = day.day;
    } else if (day.kind === 'offset' && day.days >= 1 && day.days <= MAX_DUE_OFFSET) {
      values.due_rule = 'offset_days';
      values.due_value = day.days;
    } else if (day.kind === 'date') values.due_date = day.date;
    else if (day.kind !== 'empty') flag('due_value', 'invalid');
  }

  const first = mapped('first_date');
  if (first !== null) {
    const day = parseDayCell(first.cell);
    if (day.kind === 'date') values.first_date = day.date;
    else if (day.kind !== 'empty') flag('first_date', 'invalid');
  }

  const count = mapped('count');
  if (count !== null && cellText(count.cell) !== '') {
    values.count = countFromText(cellText(count.cell));
    if (values.count === null) flag('count', 'invalid');
  }

  const rate = mapped('interest_rate');
  if (rate !== null && cellText(rate.cell) !== '') {
    const bp = parseRateCell(rate.cell);
    if (bp !== null && bp <= MAX_RATE_BP) values.rate_monthly_bp = bp;
    else flag('interest_rate', 'invalid');
  }

  return { values, issues };
}
