// Why a row of the preview will not be added, in the words of its row: what
// it lacks, what is wrong with its cells, or that it is added by hand.

import { importFieldLabel } from './import-fields';
import type { ImportField, IncompleteRow, ManualKind, RowIssueCode } from './types';

const ISSUE_WORDS: Record<RowIssueCode, string> = {
  invalid: 'geçersiz',
  mixed_cell: 'tam kart numarası var',
  suspicious_card_number: 'kart numarasına benziyor',
  negative: 'eksi tutar',
  unit_conflict: 'birden çok para birimi',
  suspicious_over_limit: 'limitin 1,5 katından fazla',
};

const MANUAL_WORDS: Record<ManualKind, string> = {
  overdraft: 'KMH',
  installment: 'karta bağlı olmayan taksit',
};

const labels = (fields: readonly ImportField[]): string => [...new Set(fields)].map(importFieldLabel).join(', ');

/**
 * "eksik: " and the fields the row lacks, then each kind of problem its cells
 * have with the fields that have it, in the order first met; "; " between. A
 * field whose cell could not be taken is named for its problem only.
 */
export function incompleteReasonText(row: Pick<IncompleteRow, 'missing' | 'issues'>): string {
  const parts: string[] = [];
  const withIssue = new Set(row.issues.map((issue) => issue.field));
  const lacking = row.missing.filter((field) => !withIssue.has(field));
  if (lacking.length > 0) parts.push(`eksik: ${labels(lacking)}`);
  const byCode = new Map<RowIssueCode, ImportField[]>();
  for (const { code, field } of row.issues) byCode.set(code, [...(byCode.get(code) ?? []), field]);
  for (const [code, fields] of byCode) parts.push(`${ISSUE_WORDS[code]}: ${labels(fields)}`);
  return parts.join('; ');
}

export function manualReasonText(kind: ManualKind): string {
  return `elle eklenmeli: ${MANUAL_WORDS[kind]}`;
}
