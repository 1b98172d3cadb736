// Adding or editing a given cheque or promissory note.

import { addChequeOrNote } from '../../state/item-builders';
import { BankPicker } from '../kit/bank-picker';
import { FormField, lengthHint, MoreInfoSection, SegmentedControl, SuffixInput } from '../kit/fields';
import { FormSheet } from '../kit/form-sheet';
import { checkCheque, CHEQUE_START, chequeFormValues } from './cheque-note-model';
import { AmountField, DateInput } from './form-inputs';
import { useItemForm } from './item-form';

const KIND_OPTIONS = [
  { value: 'cheque', label: 'Çek' },
  { value: 'note', label: 'Senet' },
];

export function ChequeNoteForm({ duzenle }: { duzenle?: string }) {
  const item = useItemForm({
    duzenle,
    addStart: CHEQUE_START,
    load: chequeFormValues,
    texts: { addTitle: 'Çek / Senet ekle', editTitle: 'Çek / Senet düzenle', addSubmit: 'Çeki ekle' },
    check: checkCheque,
    build: addChequeOrNote,
  });
  const { form } = item;
  const { values: v, errors } = form;
  const note = v.kind === 'note';
  return (
    <FormSheet {...item.sheet} submitLabel={duzenle ? 'Kaydet' : note ? 'Senedi ekle' : 'Çeki ekle'}>
      <SegmentedControl k="kind" label="Tür" value={v.kind} options={KIND_OPTIONS} onChange={(k) => form.set('kind', k)} />
      <div class="ek-row">
        <AmountField form={form} k="amount" label="Tutar" />
        <FormField k="due" label="Vade" error={errors.due}>
          <DateInput form={form} k="due" />
        </FormField>
      </div>
      <FormField k="party" label={note ? 'Alacaklı' : 'Kime verildi'} error={errors.party} hint={lengthHint(form.values.party, 60)}>
        <SuffixInput {...form.bind('party')} placeholder="Kişi ya da firma adı" maxLength={60} />
      </FormField>
      <MoreInfoSection open={item.more} onToggle={item.toggleMore} filled={item.moreFilled} summary={note ? 'senet numarası, banka' : 'çek numarası, banka'}>
        <FormField k="number" label={note ? 'Senet numarası' : 'Çek numarası'} hint={lengthHint(form.values.number, 30)}>
          <SuffixInput {...form.bind('number')} maxLength={30} />
        </FormField>
        <BankPicker k="bank" label="Banka" optional value={v.bank} onChange={(id) => form.set('bank', id)} />
      </MoreInfoSection>
    </FormSheet>
  );
}
