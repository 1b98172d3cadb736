// Paying any amount at any time into an overdraft (KMH) account or towards a
// personal debt without a schedule.

import { useState } from 'preact/hooks';
import { formatMoney } from '../../engine';
import { useAppActions, useAppNavigation, useAppState } from '../../state/app-context';
import { parseAmountInput } from '../../text/amount-input';
import { CancelButton, QuickFormFrame } from '../../ui/modal';
import { currentText, fillText, openEndedTarget, submitOpenEnded, type OpenEndedKind } from './open-ended-model';
import { NotFoundFrame } from './not-found-frame';
import { foreignDebtNote } from './paid-input';
import type { Gomulu } from './pay-frame';
import { AmountField, PaidOnField, PayError, usePayEntry } from './pay-fields';
import { PayHead } from './pay-head';
import { useSaveOnce } from './save-once';

export interface OpenEndedPayDialogProps {
  tur: OpenEndedKind;
  refId: string;
  gomulu?: Gomulu | undefined;
}

export function OpenEndedPayDialog({ tur, refId, gomulu }: OpenEndedPayDialogProps) {
  const { aktif, ctx } = useAppState();
  const { close } = useAppNavigation();
  const { update } = useAppActions();
  // Looked up once: the amounts shown stay those the user started from.
  const [target] = useState(() => openEndedTarget(aktif, ctx, tur, refId));
  const entry = usePayEntry(ctx.today);
  const { amountText, date, error, setAmountText, setDate, setError } = entry;
  const save = useSaveOnce();

  const finish = gomulu ? gomulu.onBitti : close;
  const back = gomulu ? gomulu.onGeri : finish;
  const title = tur === 'kmh' ? "KMH'ye ödeme" : 'Kişiye borç ödemesi';

  if (!target) return <NotFoundFrame title={title} note="Kayıt bulunamadı." gomulu={gomulu} />;

  const lira = target.unit === 'TRY';
  const onSubmit = async (e: Event) => {
    e.preventDefault();
    if (!lira) return;
    const result = submitOpenEnded(target, { amountText, date }, ctx, crypto.randomUUID());
    if (!result.ok) {
      setError(result.message);
      return;
    }
    if (!save.start()) return;
    // Closed in the update that shows the payment (see the "Ödendi" form).
    void update(result.value);
    finish();
  };

  const typed = parseAmountInput(amountText);
  const after = typed.ok === true ? Math.max(0, target.current - typed.value) : null;

  return (
    <QuickFormFrame
      title={title}
      gomulu={gomulu}
      dirty={entry.typed}
      footer={
        <>
          <CancelButton onCancel={back} />
          {lira && (
            <button type="submit" class="btn-primary" form="od-vadesiz-form">
              Ödemeyi kaydet
            </button>
          )}
        </>
      }
    >
      <form id="od-vadesiz-form" class="od-form" noValidate onSubmit={onSubmit}>
        <PayHead
          kind={tur === 'kmh' ? 'overdraft' : 'personal_debt'}
          label={target.label}
          name={target.name}
          sub={`${tur === 'kmh' ? 'KMH' : 'Kişiye borç'} · vadesiz; istediğin zaman, istediğin kadar`}
          caption={tur === 'kmh' ? 'Güncel bakiye' : 'Kalan borç'}
          amount={currentText(target)}
        />
        {!lira ? (
          <p class="od-note">{foreignDebtNote(target.unit)}</p>
        ) : (
          <>
            <AmountField
              caption="Ne kadar ödedin?"
              value={amountText}
              onValue={setAmountText}
            />
            <p class="od-note">
              {after !== null && (
                <>
                  Ödemeden sonra {tur === 'kmh' ? 'bakiye' : 'kalan'}{' '}
                  <b class="num">{formatMoney(after, { style: 'full' })}</b>.{' '}
                </>
              )}
              <button
                type="button"
                class="ghost"
                onClick={() => setAmountText(fillText(target.current))}
              >
                Tamamını kapat
              </button>
            </p>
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
