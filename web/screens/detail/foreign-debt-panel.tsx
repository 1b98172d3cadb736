// A debt kept in dollars, euros or gram gold: its lira figures need a rate,
// and its payments are counted in its own unit. The panel shows the rate in
// use and takes today's rate or a payment in the unit.

import { useEffect, useRef, useState } from 'preact/hooks';
import type { ForeignUnit } from '../../engine';
import { addDebtPayment, setUserFxRate } from '../../state/mutations';
import { useAppState } from '../../storage/app-context';
import { decimalToMinorOrNull, parseDecimalText, unitDecimals } from '../../text/decimal-text';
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
}

export function ForeignDebtPanel({ refId, f, mode, onMode, canRate, canPay }: ForeignDebtPanelProps) {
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
      {mode === 'pay' && <UnitPaymentForm refId={refId} f={f} onDone={done} />}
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
  const form = useDrawerForm(onDone);
  const [text, setText] = useState('');
  const field = useRef<HTMLInputElement>(null);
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

function UnitPaymentForm({ refId, f, onDone }: { refId: string; f: ForeignDebt; onDone: () => void }) {
  const { ctx } = useAppState();
  const form = useDrawerForm(onDone);
  const [text, setText] = useState('');
  const [date, setDate] = useState<string>(ctx.today);
  const amountField = useRef<HTMLInputElement>(null);
  const dateField = useRef<HTMLInputElement>(null);
  useEffect(() => amountField.current?.focus(), []);
  const { code } = unitWords(f.unit);

  const submit = (e: Event) => {
    e.preventDefault();
    const dec = parseDecimalText(text.replace(new RegExp(`\\b${code}\\b`, 'i'), '').trim());
    const amount = dec === null || dec.neg ? null : decimalToMinorOrNull(dec, unitDecimals(f.unit));
    if (amount === null || amount === 0) return form.refuse(amountField.current, `Ödediğin tutarı ${code} olarak yaz`);
    if (!date) return form.refuse(dateField.current, 'Ödeme gününü seç');
    if (date > ctx.today) return form.refuse(dateField.current, 'Ödeme günü bugünden sonra olamaz');
    const payment = {
      id: crypto.randomUUID(),
      paid_on: date,
      amount,
      ...(f.itemNumber !== null ? { item_number: f.itemNumber } : {}),
    };
    void form.save((state) => addDebtPayment(state, refId, payment));
  };

  return (
    <form class="ay-form" noValidate onSubmit={submit}>
      <DrawerField
        label={`Ödediğin tutar (${code})`}
        inputRef={amountField}
        placeholder={code}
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
      <FormFoot refusal={form.refusal} hint={`Borcun biriminde sayılır; kalan ${code} olarak düşer.`} noteId={PAY_NOTE} onCancel={onDone} />
    </form>
  );
}
