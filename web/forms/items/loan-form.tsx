// Adding or editing a bank loan paid in monthly installments.

import { addLoan } from '../../state/item-builders';
import { FormField, MoreInfoSection } from '../kit/fields';
import { FormSheet } from '../kit/form-sheet';
import { AmountField, BankAndNameFields, CountInput, DateInput, RateInput } from './form-inputs';
import { useItemForm } from './item-form';
import { PaidInstallmentsField } from './paid-installments-field';
import { checkLoan, LOAN_MORE_INFO_KEYS, LOAN_START, loanFormValues } from './loan-model';

export function LoanForm({ duzenle }: { duzenle?: string }) {
  const item = useItemForm({
    duzenle,
    addStart: LOAN_START,
    load: loanFormValues,
    texts: { addTitle: 'Kredi ekle', editTitle: 'Kredi düzenle', addSubmit: 'Krediyi ekle' },
    moreKeys: LOAN_MORE_INFO_KEYS,
    check: checkLoan,
    schedule: (v) => ({ first: v.first, count: v.count }),
    build: addLoan,
  });
  const { form } = item;
  const { errors } = form;
  return (
    <FormSheet {...item.sheet}>
      <BankAndNameFields form={form} label="Kredi adı" suffix=" kredisi" placeholder="Örn. İhtiyaç kredisi" />
      <AmountField form={form} k="amount" label="Taksit tutarı" />
      <div class="ek-row">
        <FormField k="first" label="İlk taksit tarihi" error={errors.first}>
          <DateInput form={form} k="first" />
        </FormField>
        <FormField k="count" label="Taksit sayısı" error={errors.count}>
          <CountInput form={form} k="count" placeholder="12" />
        </FormField>
      </div>
      <PaidInstallmentsField {...item.paid} />
      <MoreInfoSection open={item.more} onToggle={item.toggleMore} filled={item.moreFilled} summary="faiz, çekilen tutar, kullanım tarihi">
        <FormField k="rate" label="Aylık faiz oranı" error={errors.rate} hint="Kalan borç bununla bulunur">
          <RateInput form={form} k="rate" placeholder="3,25" />
        </FormField>
        <div class="ek-row">
          <AmountField form={form} k="principal" label="Çekilen tutar" />
          <FormField k="drawn" label="Kullanım tarihi" error={errors.drawn}>
            <DateInput form={form} k="drawn" />
          </FormField>
        </div>
      </MoreInfoSection>
    </FormSheet>
  );
}
