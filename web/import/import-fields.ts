// What the import sheet calls each import field, and the kind choice of its
// "Tür" select.

import type { ImportField, ImportKind } from './types';

export interface ImportFieldLabel {
  field: ImportField;
  label: string;
}

/** The import fields in matching order, each with the label of the column list and of "eksik: " lines. */
export const IMPORT_FIELDS: readonly ImportFieldLabel[] = [
  { field: 'kind', label: 'Tür' },
  { field: 'bank', label: 'Banka' },
  { field: 'name', label: 'Ad' },
  { field: 'last4', label: 'Son 4 hane' },
  { field: 'limit', label: 'Limit' },
  { field: 'amount', label: 'Tutar / dönem borcu' },
  { field: 'minimum', label: 'Asgari' },
  { field: 'statement_day', label: 'Kesim günü' },
  { field: 'due_value', label: 'Son ödeme' },
  { field: 'principal', label: 'Anapara' },
  { field: 'installment_amount', label: 'Taksit tutarı' },
  { field: 'count', label: 'Taksit sayısı' },
  { field: 'first_date', label: 'İlk tarih / vade' },
  { field: 'interest_rate', label: 'Faiz oranı' },
  { field: 'counterparty', label: 'Kişi / firma' },
  { field: 'currency', label: 'Para birimi' },
];

const LABELS: ReadonlyMap<ImportField, string> = new Map(IMPORT_FIELDS.map((f) => [f.field, f.label]));

export function importFieldLabel(field: ImportField): string {
  return LABELS.get(field) ?? field;
}

export interface ImportKindOption {
  /** The empty value: each row's own kind. */
  value: ImportKind | '';
  text: string;
}

export const IMPORT_KIND_OPTIONS: readonly ImportKindOption[] = [
  { value: '', text: 'Satırdaki türe göre' },
  { value: 'card', text: 'Hepsi kart' },
  { value: 'loan', text: 'Hepsi kredi' },
  { value: 'cheque', text: 'Hepsi çek' },
  { value: 'recurring', text: 'Hepsi düzenli ödeme' },
  { value: 'personal_debt', text: 'Hepsi kişiye borç' },
];
