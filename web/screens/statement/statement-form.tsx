// "Ekstre gir" for one card: cut and due date, the statement amount and
// minimum, optionally a new rate; a preview on the card's own colours.

import { useMemo, useRef, useState } from 'preact/hooks';
import { parseIsoDate, type IsoDate } from '../../engine';
import { recordStatement } from '../../state/mutations';
import { useAppActions, useAppNavigation, useAppState } from '../../state/app-context';
import { parseAmountInput } from '../../text/amount-input';
import { amountText, shortDateText } from '../../text/display-texts';
import { AmountReadBack, readsTwoWays } from '../../ui/amount-read-back';
import { KindBadge } from '../../ui/badges';
import { cardBackground } from '../../ui/css-values';
import { CancelButton, Modal } from '../../ui/modal';
import { renderEstimated } from '../../ui/render-estimated';
import { cardInk } from '../../ui/text-color';
import {
  dueDateForStatement,
  hasStatementFor,
  suggestedMinimum,
  type StatementEntryContext,
} from '../../views/statement-entry';
import { CardRateForm } from './card-rate-form';
import { MoneyInput } from '../../forms/pay/money-input';
import { useSaveOnce } from '../../forms/pay/save-once';
import { OdField } from './od-field';
import {
  firstFieldInError,
  STATEMENT_INPUT_IDS,
  submitStatement,
  type StatementErrors,
  type StatementField,
} from './statement-draft';

/** A complete date from a date input; anything else reads as none. */
function dateOf(text: string): IsoDate | null {
  try {
    parseIsoDate(text);
    return text;
  } catch {
    return null;
  }
}

export function StatementForm({ m }: { m: StatementEntryContext }) {
  const { data, ctx } = useAppState();
  const { close } = useAppNavigation();
  const { update } = useAppActions();
  // The due rule's holidays are read from the state as it was when the layer opened.
  const [opened] = useState(data);
  const suggestDue = (cut: string): IsoDate | null => {
    const date = dateOf(cut);
    return date === null ? null : dueDateForStatement(opened, ctx, m.card, date);
  };

  const [cut, setCut] = useState(m.suggestedCut ?? '');
  const [due, setDue] = useState(() => (m.suggestedCut ? (suggestDue(m.suggestedCut) ?? '') : ''));
  const [dueEdited, setDueEdited] = useState(false);
  const [amountTyped, setAmountText] = useState('');
  const [minText, setMinText] = useState('');
  const [rateText, setRateText] = useState<string | null>(null);
  const [errors, setErrors] = useState<StatementErrors>({});

  const form = useRef<HTMLFormElement>(null);
  const save = useSaveOnce();

  const suggestedDue = useMemo(() => suggestDue(cut), [cut]);
  const cutDate = dateOf(cut);
  const amount = parseAmountInput(amountTyped);
  const amountValue = amount.ok === true ? amount.value : null;
  const minimum = useMemo(
    () => (cutDate !== null && amountValue !== null ? suggestedMinimum(m.card, ctx, amountValue, cutDate) : null),
    [cutDate, amountValue],
  );
  const replaces = useMemo(() => cutDate !== null && hasStatementFor(m.card, cutDate), [cutDate]);
  // Something typed that leaving the form would throw away.
  const typed =
    cut !== (m.suggestedCut ?? '') || dueEdited || [amountTyped, minText, rateText ?? ''].some((text) => text.trim() !== '');

  const clear = (...fields: StatementField[]) =>
    setErrors((old) => {
      if (!fields.some((field) => old[field] !== undefined)) return old;
      const next = { ...old };
      for (const field of fields) delete next[field];
      return next;
    });

  const onCut = (text: string) => {
    setCut(text);
    clear('cut', 'due');
    if (!dueEdited) setDue(suggestDue(text) ?? '');
  };

  const onSubmit = async (e: Event) => {
    e.preventDefault();
    const result = submitStatement(
      m,
      { cut, due, amountText: amountTyped, minText, rateText },
      suggestedDue,
      crypto.randomUUID(),
      ctx.today,
    );
    if (!result.ok) {
      setErrors(result.errors);
      const first = firstFieldInError(result.errors);
      if (first) form.current?.querySelector<HTMLElement>(`#${STATEMENT_INPUT_IDS[first]}`)?.focus();
      return;
    }
    if (!save.start()) return;
    await update((state) => recordStatement(state, m.sourceId, result.statement, result.rate, ctx.today));
    if (save.shown()) close();
  };

  const invalid = (field: StatementField) => (errors[field] !== undefined ? 'true' : undefined);
  const minimumHint =
    minText.trim() === '' && minimum?.amount != null
      ? renderEstimated(`Boş bırakırsan tahmini ${amountText(minimum.amount, 'estimated')} kullanılır`)
      : 'İsteğe bağlı';

  return (
    <Modal
      title="Ekstre gir"
      onClose={close}
      dirty={typed}
      footer={
        <>
          <CancelButton onCancel={close} />
          <button type="submit" class="btn-primary" form="od-stmt-form">
            Kaydet
          </button>
        </>
      }
    >
      <form ref={form} id="od-stmt-form" class="od-form" noValidate onSubmit={onSubmit}>
        <div class={cardInk(m.label?.gradient) === 'dark' ? 'od-preview koyu' : 'od-preview'} style={{ background: cardBackground(m.label?.gradient) }}>
          <div class="od-preview-top">
            <KindBadge kind="card" label={m.label} />
            <b title={m.name}>{m.name}</b>
            {m.label?.last4 && <span>•••• {m.label.last4}</span>}
          </div>
          <div class="od-preview-foot">
            <div>
              <small>Kesim</small>
              <b>{cutDate ? shortDateText(cutDate, ctx.today) : '—'}</b>
            </div>
            <div>
              <small>Dönem borcu</small>
              <b class="num">{amountValue !== null ? amountText(amountValue, 'exact') : '—'}</b>
            </div>
            <div>
              <small>Son ödeme</small>
              <b>{dateOf(due) ? shortDateText(due, ctx.today) : '—'}</b>
            </div>
          </div>
        </div>

        <div class="od-grid">
          <OdField id="od-cut" label="Kesim tarihi" error={errors.cut}>
            <input
              id="od-cut"
              type="date"
              value={cut}
              aria-invalid={invalid('cut')}
              onInput={(e) => onCut(e.currentTarget.value)}
            />
          </OdField>
          <OdField
            id="od-due"
            label="Son ödeme"
            error={errors.due}
            hint={due !== '' && due === suggestedDue ? 'Kartın kuralından önerildi; tatil ve hafta sonu kaydırıldı' : undefined}
          >
            <input
              id="od-due"
              type="date"
              value={due}
              min={cutDate ?? undefined}
              aria-invalid={invalid('due')}
              onInput={(e) => {
                setDue(e.currentTarget.value);
                setDueEdited(true);
                clear('due');
              }}
            />
          </OdField>
          <OdField id="od-amount" label="Dönem borcu" error={errors.amount} hint={readsTwoWays(amountTyped) ? <AmountReadBack text={amountTyped} /> : undefined}>
            <MoneyInput
              id="od-amount"
              sign="₺"
              placeholder="0,00"
              focusOnAppear
              value={amountTyped}
              invalid={errors.amount !== undefined}
              onValue={(text) => {
                setAmountText(text);
                clear('amount');
              }}
            />
          </OdField>
          <OdField id="od-min" label="Asgari ödeme" error={errors.min} hint={readsTwoWays(minText) ? <AmountReadBack text={minText} /> : minimumHint}>
            <MoneyInput
              id="od-min"
              sign="₺"
              placeholder="0,00"
              value={minText}
              invalid={errors.min !== undefined}
              onValue={(text) => {
                setMinText(text);
                clear('min');
              }}
            />
          </OdField>
        </div>

        <CardRateForm
          rate_bp={m.rate_bp}
          text={rateText}
          error={errors.rate}
          onText={(text) => {
            setRateText(text);
            clear('rate');
          }}
        />

        {replaces && <p class="od-note">Bu dönemin ekstresi zaten girilmiş; kaydedersen yenisiyle değişir.</p>}
      </form>
    </Modal>
  );
}
