// The personal debt form's texts and what its submission makes of them. Only
// the fields of the chosen due kind are read; the others keep their texts.

import type { VisibleState } from '../../state/shown-state';
import { personalDebtItems, type AppContext, type Unit } from '../../engine';
import { personalDebtFromDraft, type DebtTerm, type PersonalDebtDraft } from '../../state/item-builders';
import { okResult, type FieldResult } from '../fields/field-result';
import { amountToInputText, minorToInputText } from '../fields/edit-text';
import { collectFieldResults } from '../fields/form-errors';
import { checkCountField, checkRateField, requireAmountField, requireDateField, requireFieldText } from '../fields/validators';
import type { Checked } from './item-form';
import { storedDebt, storedLabel } from './stored-item';

export const DEBT_UNITS: readonly { value: Unit; label: string; suffix: string }[] = [
  { value: 'TRY', label: 'TL', suffix: '₺' },
  { value: 'USD', label: 'Dolar', suffix: '$' },
  { value: 'EUR', label: 'Euro', suffix: '€' },
  { value: 'XAU_G', label: 'Gram altın', suffix: 'gr' },
];

export const DEBT_FIELD_ORDER = ['person', 'amount', 'date', 'inst', 'count', 'first', 'rate'] as const;

export const DEBT_MORE_INFO_KEYS: readonly string[] = ['rate'];

export const DEBT_START = { person: '', amount: '', unit: 'TRY', vade: 'single', date: '', inst: '', count: '', first: '', rate: '' };

export type DebtValues = typeof DEBT_START;

export const INSTALLMENTS_EXCEED = 'Taksitler toplam borcu aşıyor; taksit tutarını ya da sayısını düzelt';

export function debtUnit(text: string | undefined): Unit {
  return DEBT_UNITS.find((u) => u.value === text)?.value ?? 'TRY';
}

export function personalDebtFormValues(data: VisibleState, id: string): DebtValues {
  const entry = storedDebt(data, id);
  const debt = entry?.debt;
  const unit = debtUnit(debt?.unit);
  const vade = !debt || debt.open_ended ? (debt ? 'open' : 'single') : debt.count === 1 && debt.installment_amount === debt.principal ? 'single' : 'installments';
  const schedule = vade === 'installments';
  return {
    person: debt?.counterparty || storedLabel(data, id).name || '',
    amount: amountToInputText(debt?.principal, unit),
    unit,
    vade,
    date: vade === 'single' ? (debt?.first_date ?? '') : '',
    inst: schedule ? amountToInputText(debt?.installment_amount, unit) : '',
    count: schedule && debt?.count != null ? String(debt.count) : '',
    first: schedule ? (debt?.first_date ?? '') : '',
    rate: minorToInputText(debt?.interest_rate_bp),
  };
}

/** A field of a hidden due kind: never read. */
const unread = okResult(null) as FieldResult<never>;

export function checkPersonalDebt(v: DebtValues, context: Pick<AppContext, 'today' | 'rules'>): Checked<Omit<PersonalDebtDraft, 'id'>> {
  const unit = debtUnit(v.unit);
  const single = v.vade === 'single';
  const inParts = v.vade === 'installments';
  const results = {
    person: requireFieldText(v.person),
    amount: requireAmountField(v.amount, unit),
    date: single ? requireDateField(v.date) : unread,
    inst: inParts ? requireAmountField(v.inst, unit) : unread,
    count: inParts ? checkCountField(v.count, 240) : unread,
    first: inParts ? requireDateField(v.first) : unread,
    rate: checkRateField(v.rate),
  } satisfies Record<(typeof DEBT_FIELD_ORDER)[number], FieldResult<unknown>>;
  const c = collectFieldResults(results);
  if (!c.ok) return c;
  const vade: DebtTerm = single
    ? { kind: 'single', date: c.v.date }
    : inParts
      ? { kind: 'installments', installment_amount: c.v.inst, count: c.v.count, first_date: c.v.first }
      : { kind: 'open' };
  const draft = { person: c.v.person, principal: c.v.amount, unit, vade, rate_bp: c.v.rate };
  try {
    personalDebtItems(personalDebtFromDraft({ ...draft, id: 'denetim' }).debt, [], [], context);
  } catch {
    return { ok: false, errors: { inst: INSTALLMENTS_EXCEED } };
  }
  return { ok: true, draft };
}
