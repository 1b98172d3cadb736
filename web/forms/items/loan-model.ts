// The loan form's texts and what its submission makes of them. The rate shown
// and edited is the one the loan started with; later changes stay as they are.

import type { VisibleState } from '../../state/shown-state';
import type { LoanDraft } from '../../state/item-builders';
import { amountToInputText, minorToInputText } from '../fields/edit-text';
import { collectFieldResults } from '../fields/form-errors';
import { checkAmountField, checkCountField, checkDateField, checkRateField, requireAmountField, requireBank, requireDateField } from '../fields/validators';
import type { Checked } from './item-form';
import { storedLabel, storedLoan } from './stored-item';

export const LOAN_START = { bank: '', name: '', amount: '', first: '', count: '', rate: '', principal: '', drawn: '' };

export type LoanValues = typeof LOAN_START;

export const LOAN_MORE_INFO_KEYS: readonly string[] = ['rate', 'principal', 'drawn'];

export function loanFormValues(data: VisibleState, id: string): LoanValues {
  const loan = storedLoan(data, id);
  const label = storedLabel(data, id);
  return {
    bank: label.bank_id ?? '',
    name: label.name ?? '',
    amount: amountToInputText(loan?.installment_amount),
    first: loan?.first_date ?? '',
    count: loan?.count != null ? String(loan.count) : '',
    rate: minorToInputText(loan?.rates[0]?.rate_monthly_bp),
    principal: amountToInputText(loan?.principal),
    drawn: loan?.drawn_on ?? '',
  };
}

export function checkLoan(v: LoanValues): Checked<Omit<LoanDraft, 'id'>> {
  const c = collectFieldResults({
    bank: requireBank(v.bank),
    amount: requireAmountField(v.amount),
    first: requireDateField(v.first),
    count: checkCountField(v.count, 480),
    rate: checkRateField(v.rate),
    principal: checkAmountField(v.principal),
    drawn: checkDateField(v.drawn),
  });
  if (!c.ok) return c;
  return {
    ok: true,
    draft: {
      banka: c.v.bank,
      name: v.name.trim() || `${c.v.bank.name} kredisi`,
      installment_amount: c.v.amount,
      first_date: c.v.first,
      count: c.v.count,
      rate_bp: c.v.rate,
      principal: c.v.principal,
      drawn_on: c.v.drawn,
    },
  };
}
