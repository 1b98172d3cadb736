// The card edit sheet. Every way out of it (Escape, ×, the backdrop,
// "Vazgeç") and a save lead back to the card's detail drawer.

import { useMemo, useState } from 'preact/hooks';
import { bankById } from '../../engine';
import { editCard } from '../../state/card-edit';
import type { Label } from '../../state/item-label';
import { setItemOwner } from '../../state/profiles';
import { useAppActions, useAppNavigation, useAppState } from '../../state/app-context';
import { CardFace } from '../../ui/card-face';
import { Modal } from '../../ui/modal';
import { BankPicker } from '../kit/bank-picker';
import { DayStepper, FormField, lengthHint, SegmentedControl, SuffixInput } from '../kit/fields';
import { AmountField } from '../items/form-inputs';
import { FormElement } from '../kit/form-sheet';
import { ProfilePickerField } from '../kit/profile-picker';
import { useFormState } from '../kit/use-form-state';
import { useOwnerState } from '../kit/use-owner-state';
import { useSingleSubmit } from '../kit/use-single-submit';
import { CardKindFields, chosenProgram, ColorSwatches, DueDayField, NetworkControl, ProgramRow, RULE_OPTIONS, TAX_OPTIONS } from './card-fields';
import { mainCards } from './card-form-model';
import { editCardGradient, editCardValues, submitEditCard, type EditCardValues } from './edit-card-model';

const EDIT_FORM_ID = 'kd-form';

export function EditCardForm({ refId }: { refId: string }) {
  const { data, ctx } = useAppState();
  // Read once: a change of the stored card while the sheet is open does not reach it.
  const [start] = useState(() => editCardValues(data, refId, ctx.today));
  if (start === null) return null;
  return <EditCardSheet refId={refId} start={start} label={data.labels.get(refId)} />;
}

function EditCardSheet({ refId, start, label }: { refId: string; start: EditCardValues; label: Label | undefined }) {
  const { data, ctx } = useAppState();
  const { open, katman } = useAppNavigation();
  const { update } = useAppActions();
  const form = useFormState(start);
  const { values: v, errors } = form;
  const [sahip, setSahip] = useOwnerState(refId);
  const submitOnce = useSingleSubmit();
  // Back to the drawer it was opened from, which may carry a way back of its own.
  const drawer = katman?.geri?.type === 'detail' && katman.geri.ref === refId ? katman.geri : null;
  const toDetail = () => open(drawer ?? { type: 'detail', ref: refId });
  const dirty = (Object.keys(start) as (keyof EditCardValues)[]).some((k) => v[k] !== start[k]);

  const bank = bankById(v.bank);
  const gradient = editCardGradient(v.color, label);
  const mains = useMemo(() => mainCards(data.portfolio, data.labels, refId), [data.portfolio, data.labels, refId]);

  const onSubmit = () =>
    submitOnce(async () => {
      const result = submitEditCard(form.values, label, gradient);
      if (!result.ok) {
        form.setErrors(result.errors);
        return;
      }
      await update((state) => setItemOwner(editCard(state, refId, result.edit, ctx.today), refId, sahip));
      toDetail();
    });

  const footer = (
    <>
      <button type="button" class="btn-plain ek-back" onClick={toDetail}>
        Vazgeç
      </button>
      <button type="submit" class="btn-primary ek-submit" form={EDIT_FORM_ID}>
        Kaydet
      </button>
    </>
  );

  return (
    <Modal variant="sheet" title="Kartı düzenle" onClose={toDetail} footer={footer} dirty={dirty}>
      <FormElement id={EDIT_FORM_ID} onSubmit={onSubmit}>
        <div class="ek-preview-wrap">
          <div class="ek-preview-card">
            <CardFace
              gradient={gradient}
              bank={bank?.chip || label?.bank || 'Banka'}
              program={chosenProgram(v) || null}
              name={v.name || 'Kart adı'}
              last4={/^\d{4}$/.test(v.last4) ? v.last4 : null}
              network={v.network || null}
              inactive={v.use === 'inactive'}
            />
          </div>
        </div>
        <ProfilePickerField value={sahip} onChange={setSahip} kartta={v.kind === 'extra' && v.parent !== ''} />
        <SegmentedControl
          k="use"
          label="Kullanım"
          value={v.use}
          options={[
            { value: 'active', label: 'Aktif' },
            { value: 'inactive', label: 'Pasif (elimde, kullanmıyorum)' },
          ]}
          onChange={(u) => form.set('use', u)}
        />
        <BankPicker
          k="bank"
          value={v.bank}
          onChange={(id) => {
            form.set('bank', id);
            form.set('program', '');
          }}
        />
        <ProgramRow form={form} firstOption="Seç (isteğe bağlı)" />
        <NetworkControl form={form} />
        <ColorSwatches gradient={gradient} onPick={(id) => form.set('color', id)} />
        <div class="ek-row">
          <FormField k="name" label="Kart adı" error={errors.name} hint={lengthHint(form.values.name, 40)}>
            <SuffixInput {...form.bind('name')} maxLength={40} />
          </FormField>
          <FormField k="last4" label="Son 4 hane" error={errors.last4}>
            <SuffixInput {...form.bind('last4')} inputMode="numeric" maxLength={4} class="num" />
          </FormField>
        </div>
        <div class="ek-row">
          <AmountField form={form} k="limit" label="Limit" />
          <FormField k="min" label="Asgari ödeme oranı" error={errors.min}>
            <SuffixInput {...form.bind('min')} inputMode="decimal" suffix="%" />
          </FormField>
        </div>
        <FormField k="day" label="Hesap kesim günü" error={errors.day} hint="Değişirse eski kesim günü önceki dönemler için saklanır">
          <DayStepper k="day" value={v.day} onChange={(t) => form.set('day', t)} invalid={errors.day !== undefined} />
        </FormField>
        <SegmentedControl k="rule" label="Son ödeme" value={v.rule} options={RULE_OPTIONS} onChange={(r) => form.set('rule', r)} />
        <DueDayField form={form} errorKey="due" />
        <SegmentedControl k="tax" label="Kişisel / ticari" value={v.tax} options={TAX_OPTIONS} onChange={(t) => form.set('tax', t)} />
        <CardKindFields form={form} mains={mains} />
      </FormElement>
    </Modal>
  );
}
