// A card's figures typed in the drawer. Mode "limit": the card's limit, so
// that the available limit and the minimum payment can be estimated (a
// supplementary card's own limit field is set too; its figures follow its
// main card's). Mode "debt": the current debt as the bank shows it on a day,
// unbilled spending included, on which the available limit then rests and
// from which later payments are taken off.

import { useEffect, useRef, useState } from 'preact/hooks';
import { setCardBalance, setCardLimit } from '../../state/mutations';
import { useAppState } from '../../state/app-context';
import { DrawerField, FormFoot, readLiraText, useDrawerForm } from './drawer-form';

export type CurrentDebtMode = 'limit' | 'debt';

export interface CurrentDebtFormProps {
  refId: string;
  mode: CurrentDebtMode;
  onDone: () => void;
}

/** The heading of the drawer's section that holds the form. */
export const CURRENT_DEBT_TITLES: Record<CurrentDebtMode, string> = { limit: 'Limitini ekle', debt: 'Güncel borcu gir' };

const NOTE_ID = 'ay-limit-not';

export function CurrentDebtForm({ refId, mode, onDone }: CurrentDebtFormProps) {
  const { ctx } = useAppState();
  const [text, setText] = useState('');
  const [asOf, setAsOf] = useState<string>(ctx.today);
  const amountField = useRef<HTMLInputElement>(null);
  const dateField = useRef<HTMLInputElement>(null);
  const form = useDrawerForm(onDone, text.trim() !== '' || asOf !== ctx.today);

  useEffect(() => amountField.current?.focus(), []);

  const submitLimit = () => {
    const limit = readLiraText(text);
    if (limit === null) return form.refuse(amountField.current, 'Kart limitini yaz, ör. 150.000');
    if (limit === 0) return form.refuse(amountField.current, 'Limit sıfır olamaz');
    void form.save((state) => setCardLimit(state, refId, limit, ctx.today));
  };

  // A debt of 0 is a card paid off: it is taken as it is.
  const submitDebt = () => {
    const debt = readLiraText(text);
    if (debt === null) return form.refuse(amountField.current, 'Bankanın gösterdiği güncel borcu yaz, ör. 12.450,30');
    if (!asOf) return form.refuse(dateField.current, 'Günü seç');
    if (asOf > ctx.today) return form.refuse(dateField.current, 'İleri bir tarih olamaz');
    void form.save((state) => setCardBalance(state, refId, asOf, debt, ctx.today));
  };

  const submit = (e: Event) => {
    e.preventDefault();
    if (mode === 'limit') submitLimit();
    else submitDebt();
  };

  return (
    <form class="ay-form" noValidate onSubmit={submit}>
      <DrawerField
        label={mode === 'limit' ? 'Kart limiti' : 'Güncel borç'}
        unit="TRY"
        inputRef={amountField}
        placeholder="₺"
        value={text}
        onValue={setText}
        invalid={form.invalid(amountField.current)}
        noteId={NOTE_ID}
      />
      {mode === 'debt' && (
        <DrawerField
          label="Hangi günün borcu"
          type="date"
          max={ctx.today}
          inputRef={dateField}
          value={asOf}
          onValue={setAsOf}
          invalid={form.invalid(dateField.current)}
          noteId={NOTE_ID}
        />
      )}
      <FormFoot
        refusal={form.refusal}
        hint={
          mode === 'limit'
            ? 'Kullanılabilir limit ve asgari ödeme tahmini için gerekir.'
            : 'Banka uygulamasında yazan güncel (dönem içi) borç. Kullanılabilir limit buna göre kesinleşir; sonraki ödemelerin düşülür.'
        }
        noteId={NOTE_ID}
        onCancel={onDone}
      />
    </form>
  );
}
