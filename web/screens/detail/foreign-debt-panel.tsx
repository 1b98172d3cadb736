// A debt kept in dollars, euros or gram gold: its lira figures need a rate,
// and its payments are counted in its own unit. The panel shows the rate in
// use and takes today's rate or a payment in the unit; a payment beyond what
// is left is kept, and the form says so before it is saved.

import { useEffect, useRef, useState } from 'preact/hooks';
import { itemIdOf, makePayment, type ForeignUnit, type Payment } from '../../engine';
import { checkAmountField } from '../../forms/fields/validators';
import { addDebtPayment, setUserFxRate } from '../../state/mutations';
import { useAppState } from '../../state/app-context';
import { unitAmountText } from '../../text/display-texts';
import type { ForeignDebt } from '../../views/detail';
import { DrawerField, FormFoot, readLiraText, useDrawerForm } from './drawer-form';

export type ForeignDebtMode = 'rate' | 'pay' | null;

const UNIT_WORDS: Readonly<Record<string, { one: string; code: string }>> = {
  USD: { one: '1 USD', code: 'USD' },
  EUR: { one: '1 EUR', code: 'EUR' },
  XAU_G: { one: '1 gr altın', code: 'gr' },
};

export function unitWords(unit: ForeignUnit): { one: string; code: string } {
  return UNIT_WORDS[unit] ?? { one: `1 ${unit}`, code: unit };
}

export interface ForeignDebtPanelProps {
  refId: string;
  f: ForeignDebt;
  mode: ForeignDebtMode;
  onMode: (mode: ForeignDebtMode) => void;
  canRate: boolean;
  canPay: boolean;
  /** A payment stored here: the drawer offers to take it back. */
  onPaid: (payment: Payment) => void;
}

export function ForeignDebtPanel({ refId, f, mode, onMode, canRate, canPay, onPaid }: ForeignDebtPanelProps) {
  const done = () => onMode(null);
  const gold = f.unit === 'XAU_G';
  return (
    <section class="ay-section ay-fx">
      <h3>{gold ? 'Gram fiyatı' : 'Kur'}</h3>
      <p class="ay-fx-line">
        <span class="ay-muted">{`${f.rateLabel}: `}</span>
        {f.rateText}
      </p>
      {mode === 'rate' && <FxRateForm unit={f.unit} onDone={done} />}
      {mode === 'pay' && <UnitPaymentForm refId={refId} f={f} onDone={done} onPaid={onPaid} />}
      {mode === null && (canRate || canPay) && (
        <div class="ay-form-actions">
          {canRate && (
            <button type="button" class="btn-plain" onClick={() => onMode('rate')}>
              {gold ? 'Bugünün gram fiyatını gir' : 'Bugünün kurunu gir'}
            </button>
          )}
          {canPay && (
            <button type="button" class="btn-plain" onClick={() => onMode('pay')}>
              {`Ödeme gir (${unitWords(f.unit).code})`}
            </button>
          )}
        </div>
      )}
    </section>
  );
}

const RATE_NOTE = 'ay-kur-not';

function FxRateForm({ unit, onDone }: { unit: ForeignUnit; onDone: () => void }) {
  const { ctx } = useAppState();
  const [text, setText] = useState('');
  const field = useRef<HTMLInputElement>(null);
  const form = useDrawerForm(onDone, text.trim() !== '');
  useEffect(() => field.current?.focus(), []);

  const submit = (e: Event) => {
    e.preventDefault();
    const rate = readLiraText(text);
    if (rate === null || rate === 0) return form.refuse(field.current, 'Kuru TL olarak yaz, ör. 41,50');
    void form.save((state) => setUserFxRate(state, { unit, rate_try: rate, as_of: ctx.today }));
  };

  return (
    <form class="ay-form" noValidate onSubmit={submit}>
      <DrawerField
        label={`${unitWords(unit).one} bugün kaç TL?`}
        inputRef={field}
        placeholder="₺"
        unit="TRY"
        value={text}
        onValue={setText}
        invalid={form.invalid(field.current)}
        noteId={RATE_NOTE}
      />
      <FormFoot refusal={form.refusal} hint="Bugünün kuru olarak saklanır; TL karşılıkları bununla bulunur." noteId={RATE_NOTE} onCancel={onDone} />
    </form>
  );
}

const PAY_NOTE = 'ay-birim-not';

/** The amount typed, in the unit's minor units; null when it is not one. */
function typedAmount(text: string, unit: ForeignUnit): number | null {
  const read = checkAmountField(text, unit);
  return read.ok ? read.value : null;
}

function UnitPaymentForm({ refId, f, onDone, onPaid }: { refId: string; f: ForeignDebt; onDone: () => void; onPaid: (payment: Payment) => void }) {
  const { ctx } = useAppState();
  const [text, setText] = useState('');
  const [date, setDate] = useState<string>(ctx.today);
  const amountField = useRef<HTMLInputElement>(null);
  const dateField = useRef<HTMLInputElement>(null);
  const form = useDrawerForm(onDone, text.trim() !== '' || date !== ctx.today);
  useEffect(() => amountField.current?.focus(), []);
  const { code } = unitWords(f.unit);
  const typed = typedAmount(text, f.unit);
  // A payment beyond what is left is kept: the rest is owed back, and shown so.
  const excess = typed !== null && typed > f.remaining ? typed - f.remaining : 0;

  const submit = (e: Event) => {
    e.preventDefault();
    const amount = typedAmount(text, f.unit);
    if (amount === null || amount === 0) return form.refuse(amountField.current, `Ödediğin tutarı ${code} olarak yaz`);
    if (!date) return form.refuse(dateField.current, 'Ödeme gününü seç');
    if (date > ctx.today) return form.refuse(dateField.current, 'Ödeme günü bugünden sonra olamaz');
    const number = f.itemNumber;
    // The record the undo reverses: aimed at the installment paid, or at an open-ended debt itself.
    const made = makePayment(
      {
        id: crypto.randomUUID(),
        target_type: 'obligation_item',
        target_id: number !== null ? itemIdOf({ kind: 'installment', obligation_id: refId, number }) : refId,
        paid_on: date,
      },
      amount,
    );
    if (!made.ok) return form.refuse(amountField.current, `Ödediğin tutarı ${code} olarak yaz`);
    const payment = { id: made.value.id, paid_on: date, amount, ...(number !== null ? { item_number: number } : {}) };
    // The state shows the payment at once; its undo is offered as it does.
    void form.save((state) => addDebtPayment(state, refId, payment));
    onPaid(made.value);
  };

  return (
    <form class="ay-form" noValidate onSubmit={submit}>
      <DrawerField
        label={`Ödediğin tutar (${code})`}
        inputRef={amountField}
        placeholder={code}
        unit={f.unit}
        value={text}
        onValue={setText}
        invalid={form.invalid(amountField.current)}
        noteId={PAY_NOTE}
      />
      <DrawerField
        label="Ödeme günü"
        type="date"
        inputRef={dateField}
        value={date}
        onValue={setDate}
        invalid={form.invalid(dateField.current)}
        noteId={PAY_NOTE}
      />
      {excess > 0 && (
        <p class="ay-hint ay-fazla" role="status">
          {`Kalan ${unitAmountText(f.remaining, f.unit)}; fazlası (${unitAmountText(excess, f.unit)}) alacak olarak görünür.`}
        </p>
      )}
      <FormFoot refusal={form.refusal} hint={`Borcun biriminde sayılır; kalan ${code} olarak düşer.`} noteId={PAY_NOTE} onCancel={onDone} />
    </form>
  );
}
