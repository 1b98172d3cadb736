// Adding or editing a recurring payment: rent, bills, subscriptions.

import { useMemo } from 'preact/hooks';
import { recurringCategories, turkishLower } from '../../engine';
import { addRecurring } from '../../state/item-builders';
import { useAppState } from '../../state/app-context';
import { FormField, lengthHint, MoreInfoSection, SegmentedControl, SuffixInput } from '../kit/fields';
import { FormSheet } from '../kit/form-sheet';
import { CategoryChooser } from './category-chooser';
import { AmountField, DateInput } from './form-inputs';
import { offeredCards, useItemForm } from './item-form';
import { checkRecurring, RECURRING_MORE_INFO_KEYS, RECURRING_START, recurringFormValues } from './recurring-model';

const FREQUENCY_OPTIONS = [
  { value: 'monthly', label: 'Her ay' },
  { value: 'quarterly', label: '3 ayda bir' },
  { value: 'yearly', label: 'Her yıl' },
];

export function RecurringForm({ duzenle }: { duzenle?: string }) {
  const { data, aktif } = useAppState();
  const item = useItemForm({
    duzenle,
    addStart: RECURRING_START,
    load: recurringFormValues,
    texts: { addTitle: 'Düzenli ödeme ekle', editTitle: 'Düzenli ödeme düzenle', addSubmit: 'Ödemeyi ekle' },
    moreKeys: RECURRING_MORE_INFO_KEYS,
    check: checkRecurring,
    build: addRecurring,
  });
  const { form } = item;
  const { values: v, errors } = form;
  const categories = useMemo(() => recurringCategories(data.labels), [data.labels]);
  const cards = useMemo(() => offeredCards(aktif), [aktif]);
  const byCard = cards.some((c) => c.id === v.source);
  const variable = v.degisken === '1';

  const choose = (category: string) => {
    if (v.name.trim() === '' || v.name === v.tur) form.set('name', category);
    form.set('tur', category);
  };

  return (
    <FormSheet {...item.sheet} sahipKartta={byCard}>
      <CategoryChooser categories={categories} value={v.tur} onChoose={choose} />
      <FormField
        k="name"
        label="Ad"
        error={errors.name}
        hint={lengthHint(v.name, 40, 'Aynı türden birden fazla olabilir: Ev elektriği, İş elektriği, Depo elektriği')}
      >
        <SuffixInput {...form.bind('name')} placeholder={v.tur ? `Örn. Ev ${turkishLower(v.tur)}` : 'Örn. Ofis kirası'} maxLength={40} />
      </FormField>
      <AmountField
        form={form}
        k="amount"
        label={variable ? 'Yaklaşık tutar' : 'Tutar'}
        hint={
          variable
            ? 'İlk tahmin. Ödedikçe son 3 faturanın ortalaması kullanılır, tutar yaklaşık görünür.'
            : 'Fatura gibi her ay değişiyorsa aşağıdan işaretle'
        }
      />
      <label class="ek-degisken">
        <input
          type="checkbox"
          id="ek-degisken"
          checked={variable}
          onChange={(e) => form.set('degisken', e.currentTarget.checked ? '1' : '')}
        />
        <span>
          Tutar her ay değişir
          <small>Elektrik, su, doğalgaz gibi faturalar</small>
        </span>
      </label>
      <SegmentedControl k="freq" label="Ne sıklıkla" value={v.freq} options={FREQUENCY_OPTIONS} onChange={(f) => form.set('freq', f)} />
      <FormField k="first" label="İlk ödeme tarihi" error={errors.first}>
        <DateInput form={form} k="first" />
      </FormField>
      <MoreInfoSection open={item.more} onToggle={item.toggleMore} filled={item.moreFilled} summary="bitiş, nereden ödendiği">
        <FormField k="end" label="Bitiş tarihi" error={errors.end} hint="Boşsa süresiz">
          <DateInput form={form} k="end" />
        </FormField>
        <FormField
          k="source"
          label="Nereden ödeniyor"
          hint={byCard ? 'Karta yansır: tutar kartın ekstresinde sayılır, ayrıca ödenecek gibi görünmez' : undefined}
        >
          <select class="ek-select" {...form.bind('source')}>
            <option value="bank">Banka hesabı (otomatik ödeme / havale)</option>
            <option value="cash">Nakit / gişe (elden ödüyorum)</option>
            {cards.map((c) => (
              <option key={c.id} value={c.id}>{`${c.name} (kart)`}</option>
            ))}
          </select>
        </FormField>
      </MoreInfoSection>
    </FormSheet>
  );
}
