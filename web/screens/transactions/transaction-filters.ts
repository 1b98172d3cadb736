// What the Transactions screen's two filters pick from the rows: the records
// to choose from, the rows shown and the months they fall in.

import { monthOf, turkishCollator, type IsoMonth } from '../../engine';
import { selector } from '../../state/selector';
import type { Shown } from '../../state/shown-state';
import { keptTransactions, profileState, type Transaction, type TransactionType } from '../../views/transactions';

export interface RecordChoice {
  ref: string;
  name: string;
}

/** Every record that has a row, once, by name in Turkish order. */
export function recordChoices(rows: readonly Transaction[]): RecordChoice[] {
  const names = new Map<string, string>();
  for (const row of rows) if (!names.has(row.ref)) names.set(row.ref, row.name);
  return [...names].map(([ref, name]) => ({ ref, name })).sort((a, b) => turkishCollator.compare(a.name, b.name));
}

/**
 * `recordChoices` of the rows, worked out once per list of rows: the rows
 * are kept per state, and their choices with them, so a screen opened again
 * over the same rows does not sort the names again.
 */
export const keptRecordChoices = selector('record choices', {
  inputs: (rows: readonly Transaction[]) => [rows] as const,
  compute: ([rows]): readonly RecordChoice[] => recordChoices(rows),
});

/** The choices of the rows if they were worked out already. */
export function recordChoicesIfKept(rows: readonly Transaction[]): readonly RecordChoice[] | undefined {
  return keptRecordChoices.held(rows);
}

/** The rows of the chosen record and type; an empty choice keeps every row. */
export function shownRows(rows: readonly Transaction[], ref: string, type: TransactionType | ''): Transaction[] {
  return rows.filter((row) => (ref === '' || row.ref === ref) && (type === '' || row.type === type));
}

export interface MonthRows {
  month: IsoMonth;
  rows: Transaction[];
}

/** The rows by month, months in order of first appearance (newest first for the sorted list). */
export function monthsOf(rows: readonly Transaction[]): MonthRows[] {
  const months = new Map<IsoMonth, Transaction[]>();
  for (const row of rows) {
    const month = monthOf(row.date);
    const list = months.get(month);
    if (list) list.push(row);
    else months.set(month, [row]);
  }
  return [...months].map(([month, list]) => ({ month, rows: list }));
}

/** Every figure the Hareketler screen reads: the shown profile's records, worked out in steps, and their choices. */
export function transactionsFigures({ data, ctx, sahip }: Pick<Shown, 'data' | 'ctx' | 'sahip'>) {
  const source = profileState(data, sahip);
  return {
    source,
    kept: () => keptTransactions.kept(source, ctx),
    steps: () => keptTransactions.steps(source, ctx),
    whole: () => keptTransactions.whole(source, ctx),
    choices: (rows: readonly Transaction[]) => keptRecordChoices(rows),
  };
}
