// A new contract rate from a given day, kept beside the old one so that the
// days before it are still computed at the old rate. A loan may take the new
// installment its bank announced with it. No upper bound on the rate here: a
// penalty or overdraft rate can be what the contract says.

import { useEffect, useRef, useState } from 'preact/hooks';
import { addRateChange } from '../../state/mutations';
import { useAppState } from '../../state/app-context';
import { parseRateCell } from '../../text/money-cell';
import { DrawerField, FormFoot, readLiraText, useDrawerForm } from './drawer-form';

export interface RateChangeFormProps {
  refId: string;
  isLoan: boolean;
  onDone: () => void;
}

const NOTE_ID = 'ay-oran-not';

export function RateChangeForm({ refId, isLoan, onDone }: RateChangeFormProps) {
  const { ctx } = useAppState();
  const [rate, setRate] = useState('');
  const [validFrom, setValidFrom] = useState<string>(ctx.today);
  const [installment, setInstallment] = useState('');
  const rateField = useRef<HTMLInputElement>(null);
  const dateField = useRef<HTMLInputElement>(null);
  const installmentField = useRef<HTMLInputElement>(null);
  const form = useDrawerForm(onDone, rate.trim() !== '' || validFrom !== ctx.today || installment.trim() !== '');

  useEffect(() => rateField.current?.focus(), []);

  const submit = (e: Event) => {
    e.preventDefault();
    const rateBp = parseRateCell(rate.trim());
    if (rateBp === null) return form.refuse(rateField.current, 'Aylık oranı yaz, ör. 4,25');
    if (!validFrom) return form.refuse(dateField.current, 'Geçerlilik tarihini seç');
    let amount: number | null = null;
    if (isLoan && installment.trim() !== '') {
      amount = readLiraText(installment);
      if (amount === null) return form.refuse(installmentField.current, 'Taksit tutarını sayı olarak yaz');
      if (amount === 0) return form.refuse(installmentField.current, 'Taksit tutarı sıfır olamaz');
    }
    const change = { ref: refId, rate_monthly_bp: rateBp, valid_from: validFrom, installment_amount: amount };
    void form.save((state) => addRateChange(state, change, ctx.today));
  };

  return (
    <form class="ay-form" noValidate onSubmit={submit}>
      <DrawerField
        label="Yeni oran (aylık %)"
        inputRef={rateField}
        placeholder="4,25"
        value={rate}
        onValue={setRate}
        invalid={form.invalid(rateField.current)}
        noteId={NOTE_ID}
      />
      <DrawerField
        label="Geçerli olduğu gün"
        type="date"
        inputRef={dateField}
        value={validFrom}
        onValue={setValidFrom}
        invalid={form.invalid(dateField.current)}
        noteId={NOTE_ID}
      />
      {isLoan && (
        <DrawerField
          label="Bankanın bildirdiği yeni taksit (değişmediyse boş bırak)"
          unit="TRY"
          inputRef={installmentField}
          placeholder="₺"
          value={installment}
          onValue={setInstallment}
          invalid={form.invalid(installmentField.current)}
          noteId={NOTE_ID}
        />
      )}
      <FormFoot
        refusal={form.refusal}
        hint="Eski oran saklanır; o güne kadarki hesaplar eski oranla yapılır."
        noteId={NOTE_ID}
        onCancel={onDone}
      />
    </form>
  );
}
