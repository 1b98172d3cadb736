// The inputs the item forms are made of: an amount with its unit, a date
// (the browser's date picker, which yields an ISO date or nothing), a count
// of installments and a monthly rate.

import type { ComponentChildren } from 'preact';
import { bankById, type Unit } from '../../engine';
import { AmountReadBack, readsTwoWays } from '../../ui/amount-read-back';
import { BankPicker } from '../kit/bank-picker';
import { FormField, lengthHint, SuffixInput } from '../kit/fields';
import type { FormState, FormValues } from '../kit/use-form-state';

interface InputProps<V extends FormValues> {
  form: FormState<V>;
  k: keyof V & string;
}

export function AmountInput<V extends FormValues>({ form, k, suffix = '₺' }: InputProps<V> & { suffix?: string }) {
  return <SuffixInput {...form.bind(k)} inputMode="decimal" placeholder="0" suffix={suffix} />;
}

/**
 * A labelled amount field of `unit`. While the text could be read as another
 * number, the note under it says what it reads, in place of the hint.
 */
export function AmountField<V extends FormValues>({
  form,
  k,
  label,
  unit = 'TRY',
  suffix,
  hint,
}: InputProps<V> & { label: string; unit?: Unit; suffix?: string; hint?: ComponentChildren }) {
  const text = form.values[k] ?? '';
  return (
    <FormField k={k} label={label} error={form.errors[k]} hint={readsTwoWays(text, unit) ? <AmountReadBack text={text} unit={unit} /> : hint}>
      <AmountInput form={form} k={k} suffix={suffix} />
    </FormField>
  );
}

export function DateInput<V extends FormValues>({ form, k }: InputProps<V>) {
  return <SuffixInput {...form.bind(k)} type="date" />;
}

export function CountInput<V extends FormValues>({ form, k, placeholder }: InputProps<V> & { placeholder: string }) {
  return <SuffixInput {...form.bind(k)} inputMode="numeric" placeholder={placeholder} suffix="taksit" />;
}

export function RateInput<V extends FormValues>({ form, k, placeholder }: InputProps<V> & { placeholder: string }) {
  return <SuffixInput {...form.bind(k)} inputMode="decimal" placeholder={placeholder} suffix="%" />;
}

/** "Aylık taksit" and "Taksit sayısı" in a row, "İlk taksit tarihi" below: an installment plan. */
export function MonthlyInstallmentFields<V extends FormValues & { count: string; first: string }>({
  form,
  amountKey,
  unit,
  suffix,
}: {
  form: FormState<V>;
  amountKey: keyof V & string;
  unit?: Unit;
  suffix?: string;
}) {
  const { errors } = form;
  return (
    <>
      <div class="ek-row">
        <AmountField form={form} k={amountKey} label="Aylık taksit" unit={unit} suffix={suffix} />
        <FormField k="count" label="Taksit sayısı" error={errors.count}>
          <CountInput form={form} k="count" placeholder="6" />
        </FormField>
      </div>
      <FormField k="first" label="İlk taksit tarihi" error={errors.first}>
        <DateInput form={form} k="first" />
      </FormField>
    </>
  );
}

/**
 * The bank (required) and the account's name, whose placeholder shows the
 * name it gets when left empty: the bank's name followed by `suffix`.
 */
export function BankAndNameFields<V extends FormValues & { bank: string; name: string }>({
  form,
  label,
  suffix,
  placeholder,
}: {
  form: FormState<V>;
  label: string;
  suffix: string;
  placeholder: string;
}) {
  const { values, errors } = form;
  const bank = bankById(values.bank);
  return (
    <>
      <BankPicker k="bank" value={values.bank} error={errors.bank} onChange={(id) => form.set('bank', id)} />
      <FormField k="name" label={label} error={errors.name} hint={lengthHint(values.name, 40, 'Boş bırakırsan banka adı')}>
        <SuffixInput {...form.bind('name')} placeholder={bank ? `${bank.name}${suffix}` : placeholder} maxLength={40} />
      </FormField>
    </>
  );
}
