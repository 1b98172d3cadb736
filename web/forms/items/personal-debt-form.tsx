// Adding or editing a debt to a person, in lira, dollars, euros or gram gold:
// on one date, in monthly installments, or open-ended.

import { addPersonalDebt } from '../../state/item-builders';
import { useAppState } from '../../state/app-context';
import { FormField, lengthHint, MoreInfoSection, SegmentedControl, SuffixInput } from '../kit/fields';
import { FormSheet } from '../kit/form-sheet';
import { AmountField, DateInput, MonthlyInstallmentFields, RateInput } from './form-inputs';
import { useItemForm } from './item-form';
import { PaidInstallmentsField } from './paid-installments-field';
import { checkPersonalDebt, DEBT_MORE_INFO_KEYS, DEBT_START, DEBT_UNITS, debtUnit, personalDebtFormValues } from './personal-debt-model';

const VADE_OPTIONS = [
  { value: 'single', label: 'Tek tarih' },
  { value: 'installments', label: 'Taksitli' },
  { value: 'open', label: 'Vadesiz' },
];

export function PersonalDebtForm({ duzenle }: { duzenle?: string }) {
  const { ctx } = useAppState();
  const item = useItemForm({
    duzenle,
    addStart: DEBT_START,
    load: personalDebtFormValues,
    texts: { addTitle: 'Kişiye borç ekle', editTitle: 'Kişiye borç düzenle', addSubmit: 'Borcu ekle' },
    moreKeys: DEBT_MORE_INFO_KEYS,
    check: (values) => checkPersonalDebt(values, ctx),
    schedule: (v) => (v.vade === 'installments' ? { first: v.first, count: v.count } : null),
    build: addPersonalDebt,
  });
  const { form } = item;
  const { values: v, errors } = form;
  const unit = debtUnit(v.unit);
  const suffix = DEBT_UNITS.find((u) => u.value === unit)!.suffix;
  return (
    <FormSheet {...item.sheet}>
      <FormField k="person" label="Kime" error={errors.person} hint={lengthHint(v.person, 60)}>
        <SuffixInput {...form.bind('person')} placeholder="Kişinin adı" maxLength={60} />
      </FormField>
      <div class="ek-row ek-row-amount">
        <AmountField form={form} k="amount" label="Tutar" unit={unit} suffix={suffix} />
        <FormField k="unit" label="Birim">
          <select class="ek-select" {...form.bind('unit')}>
            {DEBT_UNITS.map((u) => (
              <option key={u.value} value={u.value}>
                {u.label}
              </option>
            ))}
          </select>
        </FormField>
      </div>
      <SegmentedControl k="vade" label="Ne zaman ödenecek" value={v.vade} options={VADE_OPTIONS} onChange={(k) => form.set('vade', k)} />
      {v.vade === 'single' && (
        <FormField k="date" label="Vade" error={errors.date}>
          <DateInput form={form} k="date" />
        </FormField>
      )}
      {v.vade === 'installments' && (
        <>
          <MonthlyInstallmentFields form={form} amountKey="inst" unit={unit} suffix={suffix} />
          <PaidInstallmentsField {...item.paid} />
        </>
      )}
      {v.vade === 'open' && <p class="ek-info">Vadesiz borç takvimde ve "Bu ay en az"da görünmez, toplam borçta görünür.</p>}
      <MoreInfoSection open={item.more} onToggle={item.toggleMore} filled={item.moreFilled} summary="faiz oranı">
        <FormField k="rate" label="Aylık faiz oranı" error={errors.rate} hint="İsteğe bağlı">
          <RateInput form={form} k="rate" placeholder="0" />
        </FormField>
      </MoreInfoSection>
    </FormSheet>
  );
}
