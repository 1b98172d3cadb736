// The recurring payment form's texts and what its submission makes of them.

import type { VisibleState } from '../../state/shown-state';
import type { RecurringDraft } from '../../state/item-builders';
import { errorResult } from '../fields/field-result';
import { amountToInputText } from '../fields/edit-text';
import { collectFieldResults } from '../fields/form-errors';
import { checkDateField, requireAmountField, requireDateField, requireFieldText } from '../fields/validators';
import type { Checked } from './item-form';
import { storedLabel, storedObligation } from './stored-item';

export const RECURRING_START = { tur: '', name: '', amount: '', degisken: '', freq: 'monthly', first: '', end: '', source: 'bank' };

export type RecurringValues = typeof RECURRING_START;

export const RECURRING_MORE_INFO_KEYS: readonly string[] = ['end'];

export function frequencyOf(text: string | undefined): 'monthly' | 'quarterly' | 'yearly' {
  return text === 'quarterly' || text === 'yearly' ? text : 'monthly';
}

export function recurringFormValues(data: VisibleState, id: string): RecurringValues {
  const o = storedObligation(data, id);
  const label = storedLabel(data, id);
  return {
    tur: label.category ?? '',
    name: label.name || o?.name || '',
    amount: amountToInputText(o?.amount),
    degisken: label.degisken === true ? '1' : '',
    freq: frequencyOf(o?.frequency),
    first: o?.first_date ?? '',
    end: o?.end_date ?? '',
    source: o?.source_id ?? 'bank',
  };
}

export function checkRecurring(v: RecurringValues): Checked<Omit<RecurringDraft, 'id'>> {
  const first = requireDateField(v.first);
  let end = checkDateField(v.end);
  if (first.ok && end.ok && end.value !== null && end.value < first.value) end = errorResult('Bitiş ilk tarihten önce olamaz');
  const c = collectFieldResults({ name: requireFieldText(v.name), amount: requireAmountField(v.amount), first, end });
  if (!c.ok) return c;
  return {
    ok: true,
    draft: {
      name: c.v.name,
      amount: c.v.amount,
      frequency: frequencyOf(v.freq),
      first_date: c.v.first,
      end_date: c.v.end,
      source_id: v.source,
      category: v.tur || null,
      degisken: v.degisken === '1',
    },
  };
}
