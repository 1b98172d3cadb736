// The card's limit typed in the drawer, so that the available limit and the
// minimum payment can be estimated. A supplementary card's own limit field is
// set too; its figures follow its main card's.

import { useEffect, useRef, useState } from 'preact/hooks';
import { setCardLimit } from '../../state/mutations';
import { useAppState } from '../../state/app-context';
import { useUnsavedInput } from '../../ui/modal-guard';
import { DrawerField, FormFoot, readLiraText, useDrawerForm } from './drawer-form';

export interface CardLimitFormProps {
  refId: string;
  onDone: () => void;
}

const NOTE_ID = 'ay-limit-not';

export function CardLimitForm({ refId, onDone }: CardLimitFormProps) {
  const { ctx } = useAppState();
  const form = useDrawerForm(onDone);
  const [text, setText] = useState('');
  const field = useRef<HTMLInputElement>(null);
  useUnsavedInput(text.trim() !== '');

  useEffect(() => field.current?.focus(), []);

  const submit = (e: Event) => {
    e.preventDefault();
    const limit = readLiraText(text);
    if (limit === null) return form.refuse(field.current, 'Kart limitini yaz, ör. 150.000');
    if (limit === 0) return form.refuse(field.current, 'Limit sıfır olamaz');
    void form.save((state) => setCardLimit(state, refId, limit, ctx.today));
  };

  return (
    <form class="ay-form" noValidate onSubmit={submit}>
      <DrawerField
        label="Kart limiti"
        unit="TRY"
        inputRef={field}
        placeholder="₺"
        value={text}
        onValue={setText}
        invalid={form.refusal !== null}
        noteId={NOTE_ID}
      />
      <FormFoot
        refusal={form.refusal}
        hint="Kullanılabilir limit ve asgari ödeme tahmini için gerekir."
        noteId={NOTE_ID}
        onCancel={onDone}
      />
    </form>
  );
}
