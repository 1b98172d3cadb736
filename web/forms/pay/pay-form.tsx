// "Ödendi" for one dated item: how much was paid, and on which day.

import { useMemo, useState } from 'preact/hooks';
import { useAppActions, useAppNavigation, useAppState } from '../../state/app-context';
import { CancelButton, QuickFormFrame } from '../../ui/modal';
import { useLeave } from '../../ui/modal-guard';
import type { PayTarget } from '../../views/pay-target';
import { unitThenLiraText } from '../../text/display-texts';
import { fullAmountText } from './full-amount-text';
import { AmountField, PaidOnField, PayError, usePayEntry } from './pay-fields';
import { PayHead } from './pay-head';
import { overpaymentNote, payFormModel, submitPay, type PayChoice } from './pay-form-model';
import type { Gomulu, OnSaved } from './pay-frame';
import { PayOption } from './pay-option';
import { useSaveOnce } from './save-once';

export interface PayFormProps {
  kalem: PayTarget;
  onSaved?: OnSaved | undefined;
  gomulu?: Gomulu | undefined;
}

/** "Ekstreyi gir ›": statement entry in the dialog's place, once a typed amount is let go. */
function StatementButton({ onPress }: { onPress: () => void }) {
  const leave = useLeave();
  return (
    <button type="button" class="ghost od-ekstre" onClick={() => leave(onPress)}>
      Ekstreyi gir ›
    </button>
  );
}

export function PayForm({ kalem, onSaved, gomulu }: PayFormProps) {
  const { ctx } = useAppState();
  const { open, close } = useAppNavigation();
  const { update } = useAppActions();
  const model = useMemo(() => payFormModel(kalem, ctx.today), [kalem, ctx.today]);
  const [secim, setSecim] = useState<PayChoice>(model.initial);
  const { amountText, date, error, typed, setAmountText, setDate, setError } = usePayEntry(ctx.today);
  const overpaid = secim === 'other' ? overpaymentNote(kalem, amountText) : null;
  const save = useSaveOnce();

  const finish = gomulu ? gomulu.onBitti : close;
  const foreign = model.foreignNote !== null;

  const onSubmit = async (e: Event) => {
    e.preventDefault();
    if (foreign) return;
    const result = submitPay(kalem, { choice: secim, amountText, date }, ctx.today, crypto.randomUUID());
    if (!result.ok) {
      setError(result.message);
      return;
    }
    if (!save.start()) return;
    // The form goes in the update that shows the payment: the figures behind
    // it and its closing are drawn in one frame, not after the vault has
    // answered. A refused or failed save is told by the banner.
    const saving = update(result.change);
    finish();
    // After a refused or failed save a toast would offer to undo nothing.
    if (await saving) onSaved?.(result.record, result.debtId);
  };

  const option = (spec: { value: PayChoice; title: string; amount: string; kapali?: string }) => (
    <PayOption key={spec.value} {...spec} secim={secim} onPick={setSecim} />
  );

  return (
    <QuickFormFrame
      title="Ödendi"
      gomulu={gomulu}
      dirty={typed}
      footer={
        <>
          <CancelButton onCancel={gomulu ? gomulu.onGeri : finish} />
          {!foreign && (
            <button type="submit" class="btn-primary" form="od-pay-form">
              {secim === 'isaret' ? 'Ödendi olarak işaretle' : 'Ödemeyi kaydet'}
            </button>
          )}
        </>
      }
    >
      <form id="od-pay-form" class="od-form" noValidate onSubmit={onSubmit}>
        <PayHead
          kind={kalem.kind}
          label={kalem.label}
          name={kalem.name}
          sub={model.subtitle}
          caption="Kalan"
          amount={unitThenLiraText(kalem.unitText, fullAmountText(kalem.remaining, kalem.status))}
          missing={kalem.remaining === null}
        />
        {model.earlyNote && <p class="od-note">{model.earlyNote}</p>}
        {foreign ? (
          <p class="od-note">{model.foreignNote}</p>
        ) : (
          <>
            <fieldset class="od-options">
              <legend>Ne kadar ödedin?</legend>
              {model.amountOptions.map(option)}
              {model.offersStatement && <StatementButton onPress={() => open({ type: 'statement', ref: kalem.ref })} />}
              {model.chequeNote && <p class="od-note">Çek ve senet bölünmez; tamamı ödenir.</p>}
              {model.other && option(model.other)}
              {secim === 'other' && (
                <AmountField
                  caption="Tutar"
                  value={amountText}
                  onValue={setAmountText}
                />
              )}
              {secim === 'other' && overpaid && <p class="od-note od-fazla">{overpaid}</p>}
              {model.markPaid && option(model.markPaid)}
            </fieldset>
            <PaidOnField
              value={date}
              today={ctx.today}
              onValue={setDate}
            />
            <PayError message={error} />
          </>
        )}
      </form>
    </QuickFormFrame>
  );
}
