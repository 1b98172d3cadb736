// The loan an imported row becomes: a bank named or the catalog's fallback,
// the row's name or the bank's, the monthly rate from the drawing day left
// unknown. The preview reads the same loan as the import adds.

import type { LoanDraft } from '../state/item-builders';
import { resolveBank } from './resolve-bank';
import type { ImportObligation } from './types';

/** The text when it holds more than blanks, else null. */
export const nonBlank = (text: string | null | undefined): string | null => (text && text.trim() !== '' ? text : null);

/** The draft `addLoan` is given for an imported loan, or null when the row lacks what a loan needs. */
export function importedLoanDraft(o: ImportObligation, id: string): LoanDraft | null {
  if (o.installment_amount === null || o.first_date === null || o.count === null) return null;
  const banka = resolveBank(o.bank_name);
  return {
    id,
    banka,
    name: nonBlank(o.name) ?? banka.name,
    installment_amount: o.installment_amount,
    first_date: o.first_date,
    count: o.count,
    rate_bp: o.rate_monthly_bp,
    principal: o.principal,
    drawn_on: null,
  };
}
