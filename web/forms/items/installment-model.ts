// The installment purchase form's texts and what its submission makes of them.

import type { VisibleState } from '../../state/shown-state';
import type { InstallmentDraft } from '../../state/item-builders';
import { amountToInputText } from '../fields/edit-text';
import { collectFieldResults } from '../fields/form-errors';
import { checkCountField, requireAmountField, requireDateField, requireFieldText } from '../fields/validators';
import type { Checked } from './item-form';
import { storedLabel, storedObligation } from './stored-item';

export const INSTALLMENT_START = { name: '', amount: '', count: '', first: '', source: 'bank' };

export type InstallmentValues = typeof INSTALLMENT_START;

export function installmentFormValues(data: VisibleState, id: string): InstallmentValues {
  const o = storedObligation(data, id);
  return {
    name: storedLabel(data, id).name || o?.name || '',
    amount: amountToInputText(o?.amount),
    count: o?.count != null ? String(o.count) : '',
    first: o?.first_date ?? '',
    source: o?.source_id ?? 'bank',
  };
}

export function checkInstallment(v: InstallmentValues): Checked<Omit<InstallmentDraft, 'id'>> {
  const c = collectFieldResults({
    name: requireFieldText(v.name),
    amount: requireAmountField(v.amount),
    count: checkCountField(v.count, 120),
    first: requireDateField(v.first),
  });
  if (!c.ok) return c;
  return { ok: true, draft: { name: c.v.name, amount: c.v.amount, count: c.v.count, first_date: c.v.first, source_id: v.source } };
}
