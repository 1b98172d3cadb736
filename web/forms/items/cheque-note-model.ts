// The cheque and note form's texts and what its submission makes of them.

import type { VisibleState } from '../../state/shown-state';
import type { ChequeOrNoteDraft } from '../../state/item-builders';
import { amountToInputText } from '../fields/edit-text';
import { collectFieldResults } from '../fields/form-errors';
import { optionalBank, requireAmountField, requireDateField, requireFieldText } from '../fields/validators';
import type { Checked } from './item-form';
import { storedLabel, storedObligation } from './stored-item';

export const CHEQUE_START = { kind: 'cheque', amount: '', due: '', party: '', number: '', bank: '' };

export type ChequeValues = typeof CHEQUE_START;

/**
 * The number is kept on the label, and an edit replaces the label's fields as
 * a group: the form starts from the stored number, or every edit would drop it.
 */
export function chequeFormValues(data: VisibleState, id: string): ChequeValues {
  const o = storedObligation(data, id);
  const label = storedLabel(data, id);
  return {
    kind: o?.kind === 'note' ? 'note' : 'cheque',
    amount: amountToInputText(o?.amount),
    due: o?.first_date ?? '',
    party: label.name || o?.name || '',
    number: label.number ?? '',
    bank: label.bank_id ?? '',
  };
}

export function checkCheque(v: ChequeValues): Checked<Omit<ChequeOrNoteDraft, 'id'>> {
  const c = collectFieldResults({
    amount: requireAmountField(v.amount),
    due: requireDateField(v.due),
    party: requireFieldText(v.party),
    bank: optionalBank(v.bank),
  });
  if (!c.ok) return c;
  return {
    ok: true,
    draft: {
      kind: v.kind === 'note' ? 'note' : 'cheque',
      amount: c.v.amount,
      due: c.v.due,
      counterparty: c.v.party,
      number: v.number.trim() || null,
      banka: c.v.bank,
    },
  };
}
