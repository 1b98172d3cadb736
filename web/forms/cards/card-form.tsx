// The add-card sheet: the card drawn as it will look, the bank, program,
// network and colour, the cut day and due rule with a preview of the next
// due date, and the optional details in "Diğer bilgiler".

import { useMemo, useState } from 'preact/hooks';
import { bankById } from '../../engine';
import { addCard, datedAsAdded } from '../../state/item-builders';
import { newItemId } from '../../state/item-ids';
import { setItemOwner } from '../../state/profiles';
import { useAppActions, useAppNavigation, useAppState } from '../../state/app-context';
import { focusFirstError } from '../fields/form-errors';
import { checkDayField } from '../fields/validators';
import { BankPicker } from '../kit/bank-picker';
import { DayStepper, FormField, lengthHint, MoreInfoSection, SegmentedControl, SuffixInput } from '../kit/fields';
import { AmountField } from '../items/form-inputs';
import { FormSheet } from '../kit/form-sheet';
import { useFormState } from '../kit/use-form-state';
import { useOwnerState } from '../kit/use-owner-state';
import { useSingleSubmit } from '../kit/use-single-submit';
import { CardKindFields, chosenProgram, ColorSwatches, DueDayField, NetworkControl, ProgramRow, RULE_OPTIONS, TAX_OPTIONS } from './card-fields';
import { addCardGradient, CARD_FORM_START, filterLast4, mainCards, submitCardForm } from './card-form-model';
import { CardPreview } from './card-preview';
import { nextDueHint, previewNextDue } from './next-due';

function validDay(text: string): number | null {
  const checked = checkDayField(text);
  return checked.ok ? checked.value : null;
}

export function CardForm() {
  const { aktif, ctx } = useAppState();
  const { open } = useAppNavigation();
  const { update } = useAppActions();
  const form = useFormState(CARD_FORM_START);
  const { values: v, errors } = form;
  const [more, setMore] = useState(false);
  const [trimmedLast4, setTrimmedLast4] = useState(false);
  const [sahip, setSahip] = useOwnerState();
  const submitOnce = useSingleSubmit();

  const bank = bankById(v.bank);
  const gradient = useMemo(() => addCardGradient(v.color, v.bank, aktif.labels), [v.color, v.bank, aktif.labels]);
  const mains = useMemo(() => mainCards(aktif.portfolio, aktif.labels), [aktif.portfolio, aktif.labels]);

  const rule = v.rule === 'fixed_day' ? 'fixed_day' : 'offset_days';
  const day = validDay(v.day);
  const dueValue = validDay(rule === 'fixed_day' ? v.fixed : v.offset);
  const preview = useMemo(
    () => (day !== null && dueValue !== null ? previewNextDue(aktif.portfolio, ctx, day, rule, dueValue) : null),
    [aktif.portfolio, ctx, day, rule, dueValue],
  );
  const hint = preview ? nextDueHint(preview, ctx.today) : undefined;

  const onSubmit = () =>
    submitOnce(async () => {
      const result = submitCardForm(form.values, gradient);
      if (!result.ok) {
        form.setErrors(result.errors);
        if (result.openMore) setMore(true);
        focusFirstError(result.errors);
        return;
      }
      const id = newItemId();
      // One change, so one save: the card never lands in the vault without its profile.
      await update((state) => setItemOwner(datedAsAdded(addCard(state, { id, ...result.draft }), id, ctx.today), id, sahip));
      open({ type: 'detail', ref: id });
    });

  const onLast4 = (e: Event) => {
    const input = e.currentTarget as HTMLInputElement;
    const filtered = filterLast4(input.value);
    input.value = filtered.text;
    form.set('last4', filtered.text);
    setTrimmedLast4(filtered.trimmed);
    if (filtered.error !== null) form.setErrors((old) => ({ ...old, last4: filtered.error! }));
  };

  return (
    <FormSheet
      variant="sheet"
      title="Kart ekle"
      submitLabel="Kartı ekle"
      onSubmit={onSubmit}
      sahip={sahip}
      onSahip={setSahip}
      sahipKartta={v.kind === 'extra' && v.parent !== ''}
      dirty={(Object.keys(CARD_FORM_START) as (keyof typeof CARD_FORM_START)[]).some((k) => v[k] !== CARD_FORM_START[k])}
    >
      <CardPreview
        gradient={gradient}
        name={v.name.trim() || bank?.name || ''}
        bank={bank?.chip}
        program={chosenProgram(v) || null}
        network={v.network || null}
        last4={/^\d{4}$/.test(v.last4) ? v.last4 : null}
        statementDay={day}
        due={preview?.due}
        today={ctx.today}
      />
      <BankPicker
        k="bank"
        value={v.bank}
        error={errors.bank}
        onChange={(id) => {
          form.set('bank', id);
          form.set('program', '');
        }}
      />
      <ProgramRow form={form} firstOption={bank ? 'Seç (isteğe bağlı)' : 'Önce banka'} disabled={!bank} otherPlaceholder="Örn. Bonus Platinum" />
      <NetworkControl form={form} />
      <ColorSwatches gradient={gradient} onPick={(id) => form.set('color', id)} />
      <FormField k="name" label="Kart adı" error={errors.name} hint={lengthHint(v.name, 40, 'Boş bırakırsan banka adı')}>
        <SuffixInput {...form.bind('name')} placeholder={bank?.name ?? 'Örn. Bonus Kart'} maxLength={40} />
      </FormField>
      <FormField k="day" label="Hesap kesim günü" error={errors.day}>
        <DayStepper k="day" value={v.day} onChange={(t) => form.set('day', t)} invalid={errors.day !== undefined} />
      </FormField>
      <SegmentedControl k="rule" label="Son ödeme" value={v.rule} options={RULE_OPTIONS} onChange={(r) => form.set('rule', r)} />
      <DueDayField form={form} hint={hint} />
      <MoreInfoSection
        open={more}
        onToggle={() => setMore(!more)}
        filled={(['limit', 'last4', 'rate', 'min'] as const).some((k) => v[k] !== CARD_FORM_START[k])}
        summary="limit, son 4 hane, faiz, asgari oranı"
      >
        <div class="ek-row">
          <AmountField form={form} k="limit" label="Limit" />
          <FormField
            k="last4"
            label="Son 4 hane"
            error={errors.last4}
            hint={trimmedLast4 ? 'Yalnız son 4 haneyi aldık' : 'Tam kart numarası istemiyoruz'}
          >
            <SuffixInput {...form.bind('last4')} onInput={onLast4} inputMode="numeric" placeholder="1234" class="num" />
          </FormField>
        </div>
        <div class="ek-row">
          <FormField k="rate" label="Faiz oranı (aylık)" error={errors.rate}>
            <SuffixInput {...form.bind('rate')} inputMode="decimal" placeholder="4,25" suffix="%" />
          </FormField>
          <FormField
            k="min"
            label="Asgari ödeme oranı"
            error={errors.min}
            hint={v.tax === 'commercial' ? 'Ticari kartta eklemeni öneririz' : 'Boşsa yasal oran kullanılır'}
          >
            <SuffixInput {...form.bind('min')} inputMode="decimal" placeholder="20" suffix="%" />
          </FormField>
        </div>
        <CardKindFields form={form} mains={mains} parentHint="Harcamaları ana kartın ekstresinde sayılır" />
        <SegmentedControl k="tax" label="Kart kimin adına" value={v.tax} options={TAX_OPTIONS} onChange={(t) => form.set('tax', t)} />
      </MoreInfoSection>
    </FormSheet>
  );
}
