// The overdraft account form's texts and what its submission makes of them.

import type { VisibleState } from '../../state/shown-state';
import type { IsoDate } from '../../engine';
import type { OverdraftDraft } from '../../state/item-builders';
import { errorResult, type FieldResult } from '../fields/field-result';
import { amountToInputText, minorToInputText } from '../fields/edit-text';
import { collectFieldResults } from '../fields/form-errors';
import { checkAmountField, NEGATIVE_MESSAGE, requireAmountField, requireBank, requireRateField } from '../fields/validators';
import type { Checked } from './item-form';
import { frequencyOf } from './recurring-model';
import { storedLabel, storedOverdraft } from './stored-item';

export const OVERDRAFT_START = { bank: '', name: '', limit: '', used: '', rate: '', freq: 'monthly' };

export type OverdraftValues = typeof OVERDRAFT_START;

export function overdraftFormValues(data: VisibleState, id: string): OverdraftValues {
  const account = storedOverdraft(data, id)?.account;
  const label = storedLabel(data, id);
  return {
    bank: label.bank_id ?? '',
    name: label.name ?? '',
    limit: amountToInputText(label.kmh_limit),
    used: amountToInputText(account?.balance),
    rate: minorToInputText(account?.rates.at(-1)?.rate_monthly_bp),
    freq: frequencyOf(account?.terms.at(-1)?.charge_frequency),
  };
}

/**
 * The bank shows what is drawn as a negative balance, and people copy it so:
 * a negative amount is refused with the amount to type instead.
 */
function withoutSign<T>(text: string, checked: FieldResult<T>): FieldResult<T> {
  if (checked.ok || checked.error !== NEGATIVE_MESSAGE) return checked;
  return errorResult(`Eksi işareti olmadan yaz: ${text.trim().replace(/^\(\s*|\s*\)$/g, '').replace(/^[-−]\s*/, '')}`);
}

export function checkOverdraft(v: OverdraftValues, today: IsoDate): Checked<Omit<OverdraftDraft, 'id'>> {
  const used = checkAmountField(v.used);
  const c = collectFieldResults({
    bank: requireBank(v.bank),
    limit: requireAmountField(v.limit),
    used: used.ok && used.value === null ? errorResult<number>('Kullanmıyorsan 0 yaz') : withoutSign(v.used, used),
    rate: requireRateField(v.rate),
  });
  if (!c.ok) return c;
  return {
    ok: true,
    draft: {
      banka: c.v.bank,
      name: v.name.trim() || `${c.v.bank.name} KMH`,
      limit: c.v.limit,
      used: c.v.used!,
      rate_bp: c.v.rate,
      charge_frequency: frequencyOf(v.freq),
      today,
    },
  };
}
