// The shapes that the reading half of the spreadsheet import passes around:
// the sheet of text cells, the sixteen import fields, the column mapping, what
// one row says and what a complete row becomes.

import type { BasisPoints, IsoDate, Money, Unit } from '../engine';
import type { Cell } from '../text/money-cell';

/** One row of a sheet: one cell per CSV field; blank text counts as an empty cell. */
export type ImportRow = readonly Cell[];
export type ImportSheet = readonly ImportRow[];

/** The import fields, in the fixed order of matching and of the dialog's column list. */
export const IMPORT_FIELD_KEYS = [
  'kind',
  'bank',
  'name',
  'last4',
  'limit',
  'amount',
  'minimum',
  'statement_day',
  'due_value',
  'principal',
  'installment_amount',
  'count',
  'first_date',
  'interest_rate',
  'counterparty',
  'currency',
] as const;
export type ImportField = (typeof IMPORT_FIELD_KEYS)[number];

/** The fields that hold amounts, in the order they are read. */
export const AMOUNT_FIELDS = ['limit', 'amount', 'minimum', 'principal', 'installment_amount'] as const;
export type AmountField = (typeof AMOUNT_FIELDS)[number];

/** Import field to 0-based column index; an unmapped field has no entry. */
export type ColumnMapping = Partial<Record<ImportField, number>>;

export type ImportKind = 'card' | 'overdraft' | 'cheque' | 'note' | 'personal_debt' | 'recurring' | 'installment' | 'loan';

export type DueRule = 'fixed_day' | 'offset_days';

/** What one data row says; every field is null until a cell supplies it. */
export interface RowValues {
  kind: ImportKind | null;
  bank: string | null;
  name: string | null;
  counterparty: string | null;
  last4: string | null;
  limit: Money | null;
  amount: Money | null;
  minimum: Money | null;
  principal: Money | null;
  installment_amount: Money | null;
  statement_day: number | null;
  due_rule: DueRule | null;
  due_value: number | null;
  due_date: IsoDate | null;
  first_date: IsoDate | null;
  count: number | null;
  rate_monthly_bp: BasisPoints | null;
  /** "TRY" when nothing in the row says otherwise. */
  unit: Unit;
}

export type RowIssueCode =
  | 'mixed_cell'
  | 'invalid'
  | 'suspicious_card_number'
  | 'negative'
  | 'unit_conflict'
  | 'suspicious_over_limit';

export interface RowIssue {
  field: ImportField;
  code: RowIssueCode;
}

export interface ImportOptions {
  /** Index of the header row; the data rows are those after it. */
  header_row: number;
  /** The row of the file each sheet row stands on; without it, the row's position in the sheet. */
  lines?: readonly number[];
  /** The kind of rows that name none, or null. */
  kind: ImportKind | null;
  /** The owner written into every draft. */
  unit_id: string;
  today: IsoDate;
}

export interface ImportSource {
  type: 'card' | 'overdraft';
  bank_name: string | null;
  name: string | null;
  last4: string | null;
  limit: Money | null;
}

export interface ImportBalance {
  amount: Money;
  as_of: IsoDate;
  entered_by: 'import';
  status: 'unverified';
}

export interface ImportStatement {
  period_end: IsoDate;
  statement_amount: Money;
  minimum_amount: Money | null;
  due_date: IsoDate | null;
  entered_by: 'import';
  status: 'exact';
}

export interface ImportObligation {
  kind: Exclude<ImportKind, 'card' | 'overdraft'>;
  name: string | null;
  bank_name: string | null;
  counterparty: string | null;
  unit: Unit;
  principal: Money | null;
  installment_amount: Money | null;
  count: number | null;
  first_date: IsoDate | null;
  frequency: 'monthly';
  end_date: null;
  open_ended: boolean;
  rate_monthly_bp: BasisPoints | null;
  drawn_on: null;
}

export type ImportDraft =
  | {
      kind: 'card';
      unit_id: string;
      source: ImportSource;
      terms: { statement_day: number; due_rule: DueRule | null; due_value: number | null; valid_from: null };
      statement: ImportStatement | null;
    }
  | { kind: 'overdraft'; unit_id: string; source: ImportSource; balance: ImportBalance | null }
  | {
      kind: Exclude<ImportKind, 'card' | 'overdraft'>;
      unit_id: string;
      obligation: ImportObligation;
      balance: ImportBalance | null;
    };

interface RowEntry {
  /** The row of the file, 1-based, as the user sees it in the spreadsheet. */
  row: number;
  values: RowValues;
}

export interface ReadyRow extends RowEntry {
  draft: ImportDraft;
}

export interface IncompleteRow extends RowEntry {
  missing: ImportField[];
  issues: RowIssue[];
  /** True when an earlier row has the same key. */
  duplicate: boolean;
}

export type UnreadableReason = 'total_row' | 'no_identity' | 'unsupported_currency';

export interface UnreadableRow extends RowEntry {
  reason: UnreadableReason;
}

/** The kinds the import leaves to the forms (an overdraft account, an installment plan). */
export type ManualKind = Extract<ImportKind, 'overdraft' | 'installment'>;

/** A row of a kind the import leaves to the forms, whatever it holds. */
export interface ManualRow extends RowEntry {
  kind: ManualKind;
}

export interface DuplicateRow extends RowEntry {
  draft: ImportDraft;
  duplicate_of: { row: number };
}

export interface SortedImport {
  ready: ReadyRow[];
  incomplete: IncompleteRow[];
  unreadable: UnreadableRow[];
  duplicates: DuplicateRow[];
  /** Rows to add by hand: never ready, never added. */
  manual: ManualRow[];
}
