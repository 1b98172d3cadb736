// The fields the add and edit card sheets share: the program row, the network,
// the colour swatches and the select of the due rule's day.

import type { ComponentChildren } from 'preact';
import { cardNetworks, programsOf } from '../../engine';
import { safeBackground } from '../../ui/css-values';
import { FormField, SegmentedControl, SuffixInput } from '../kit/fields';
import type { FormState } from '../kit/use-form-state';
import { gradientChoices } from '../../state/label-gradients';

export const OTHER_PROGRAM = '__other';

export const DAY_OPTIONS: readonly string[] = Array.from({ length: 31 }, (_, i) => String(i + 1));

export const NETWORK_OPTIONS = cardNetworks.map((n) => ({ value: n.id, label: n.name }));

export const RULE_OPTIONS = [
  { value: 'offset_days', label: 'Kesimden sonra' },
  { value: 'fixed_day', label: 'Ayın sabit günü' },
];

export const TAX_OPTIONS = [
  { value: 'individual', label: 'Kişisel' },
  { value: 'commercial', label: 'Ticari' },
];

export const PARENT_MISSING = 'Hangi kartın ek kartı?';

/** The fields of a card sheet that these pieces read. */
export type CardFieldValues = {
  bank: string;
  program: string;
  programOther: string;
  network: string;
  color: string;
  rule: string;
  offset: string;
  fixed: string;
};

/** The program as stored: the chosen one, or the typed name for "Diğer…"; empty for none. */
export function chosenProgram(values: Pick<CardFieldValues, 'program' | 'programOther'>): string {
  return values.program === OTHER_PROGRAM ? values.programOther.trim() : values.program;
}

export function ProgramRow<V extends CardFieldValues & Record<string, string>>({
  form,
  firstOption,
  disabled,
  otherPlaceholder,
}: {
  form: FormState<V>;
  firstOption: string;
  disabled?: boolean;
  otherPlaceholder?: string;
}) {
  const { values } = form;
  return (
    <div class="ek-row">
      <FormField k="program" label="Kart programı" error={form.errors.program}>
        <select class="ek-select" {...form.bind('program')} disabled={disabled}>
          <option value="">{firstOption}</option>
          {programsOf(values.bank).map((p) => (
            <option key={p} value={p}>
              {p}
            </option>
          ))}
          <option value={OTHER_PROGRAM}>Diğer…</option>
        </select>
      </FormField>
      {values.program === OTHER_PROGRAM ? (
        <FormField k="programOther" label="Program adı">
          <SuffixInput {...form.bind('programOther')} placeholder={otherPlaceholder} maxLength={32} />
        </FormField>
      ) : (
        <div />
      )}
    </div>
  );
}

export function NetworkControl<V extends CardFieldValues & Record<string, string>>({ form }: { form: FormState<V> }) {
  return (
    <SegmentedControl k="network" label="Kart ağı" value={form.values.network} options={NETWORK_OPTIONS} onChange={(v) => form.set('network', v)} />
  );
}

export function ColorSwatches({ gradient, onPick }: { gradient: string; onPick(presetId: string): void }) {
  return (
    <fieldset class="ek-field">
      <legend class="ek-label">Kartın rengi</legend>
      <div class="ek-colors" role="group">
        {gradientChoices.map((preset) => (
          <button
            key={preset.id}
            type="button"
            class="ek-color"
            style={{ background: safeBackground(preset.css, undefined) }}
            aria-label={preset.name}
            aria-pressed={gradient === preset.css}
            onClick={() => onPick(preset.id)}
          />
        ))}
      </div>
      <p class="ek-note" />
    </fieldset>
  );
}

/**
 * The day select of the chosen due rule. Its message is the one under
 * `errorKey` (the edit sheet keeps it under "due"); choosing a day clears it.
 */
export function DueDayField<V extends CardFieldValues & Record<string, string>>({
  form,
  errorKey,
  hint,
}: {
  form: FormState<V>;
  errorKey?: string;
  hint?: ComponentChildren;
}) {
  const key = form.values.rule === 'fixed_day' ? 'fixed' : 'offset';
  const shownKey = errorKey ?? key;
  const error = form.errors[shownKey];
  const binding = {
    ...form.bind(key),
    'aria-invalid': error ? true : undefined,
    onInput: (e: Event) => {
      form.set(key, (e.currentTarget as HTMLSelectElement).value);
      if (shownKey !== key) form.setErrors(({ [shownKey]: _gone, ...rest }) => rest);
    },
  };
  if (key === 'fixed') {
    return (
      <FormField k="fixed" label="Ayın kaçında" error={error} hint={hint}>
        <select class="ek-select" {...binding}>
          <option value="">Gün seç</option>
          {DAY_OPTIONS.map((d) => (
            <option key={d} value={d}>{`Ayın ${d}. günü`}</option>
          ))}
        </select>
      </FormField>
    );
  }
  return (
    <FormField k="offset" label="Kesimden kaç gün sonra" error={error} hint={hint}>
      <select class="ek-select" {...binding}>
        {DAY_OPTIONS.map((d) => (
          <option key={d} value={d}>{`${d} gün sonra`}</option>
        ))}
      </select>
    </FormField>
  );
}

/** "Kart türü" and, for a supplementary card, the select of its main card. */
export function CardKindFields<V extends Record<string, string> & { kind: string; parent: string }>({
  form,
  mains,
  parentHint,
}: {
  form: FormState<V>;
  mains: readonly { id: string; name: string }[];
  parentHint?: string;
}) {
  return (
    <>
      <SegmentedControl
        k="kind"
        label="Kart türü"
        value={form.values.kind}
        options={[
          { value: 'main', label: 'Ana kart' },
          { value: 'extra', label: 'Ek kart', disabled: mains.length === 0 },
        ]}
        onChange={(k) => form.set('kind', k)}
      />
      {form.values.kind === 'extra' && (
        <FormField k="parent" label="Hangi kartın ek kartı" error={form.errors.parent} hint={parentHint}>
          <select class="ek-select" {...form.bind('parent')}>
            <option value="">Kart seç</option>
            {mains.map((c) => (
              <option key={c.id} value={c.id}>
                {c.name}
              </option>
            ))}
          </select>
        </FormField>
      )}
    </>
  );
}
