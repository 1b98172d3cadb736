// Adding or editing an overdraft account (KMH): its limit, what is drawn
// today, the monthly rate and how often interest is charged.

import { addOverdraft } from '../../state/item-builders';
import { useAppState } from '../../state/app-context';
import { FormField, SegmentedControl } from '../kit/fields';
import { FormSheet } from '../kit/form-sheet';
import { AmountField, BankAndNameFields, RateInput } from './form-inputs';
import { useItemForm } from './item-form';
import { checkOverdraft, OVERDRAFT_START, overdraftFormValues } from './overdraft-model';

const FREQUENCY_OPTIONS = [
  { value: 'monthly', label: 'Aylık' },
  { value: 'quarterly', label: '3 aylık' },
  { value: 'yearly', label: 'Yıllık' },
];

const FREQUENCY_NOTES: Readonly<Record<string, string>> = {
  quarterly: 'Çeyrekler: Ocak-Mart, Nisan-Haziran, Temmuz-Eylül, Ekim-Aralık. Faiz her çeyreğin son günü tahsil edilir.',
  yearly: "Faiz 1 Ocak'ta işlemeye başlar, 31 Aralık'ta tahsil edilir.",
  monthly: "Faiz ayın 1'inden işler, ayın son günü tahsil edilir.",
};

export function OverdraftForm({ duzenle }: { duzenle?: string }) {
  const { ctx } = useAppState();
  const item = useItemForm({
    duzenle,
    addStart: OVERDRAFT_START,
    load: overdraftFormValues,
    texts: { addTitle: 'Hesap (KMH) ekle', editTitle: 'Hesap (KMH) düzenle', addSubmit: 'Hesabı ekle' },
    check: (values) => checkOverdraft(values, ctx.today),
    build: addOverdraft,
  });
  const { form } = item;
  const { values: v, errors } = form;
  return (
    <FormSheet {...item.sheet}>
      <BankAndNameFields form={form} label="Hesap adı" suffix=" KMH" placeholder="Örn. Maaş hesabı" />
      <div class="ek-row">
        <AmountField form={form} k="limit" label="Limit" />
        <AmountField form={form} k="used" label="Kullanılan tutar" hint="Bugün eksideki tutar" />
      </div>
      <FormField k="rate" label="Aylık faiz oranı" error={errors.rate}>
        <RateInput form={form} k="rate" placeholder="4,25" />
      </FormField>
      <SegmentedControl k="freq" label="Faiz dönemi" value={v.freq} options={FREQUENCY_OPTIONS} onChange={(f) => form.set('freq', f)} />
      <p class="ek-note">{`${FREQUENCY_NOTES[v.freq] ?? FREQUENCY_NOTES.monthly} Ana paradan ayrı ödenir.`}</p>
    </FormSheet>
  );
}
