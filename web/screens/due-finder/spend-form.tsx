// The four inputs both due-finder panels share, each panel with its own
// values: the amount as typed, the profile, the tax profile and the day.

import { useMemo, useState } from 'preact/hooks';
import { useAppState } from '../../state/app-context';
import { AmountReadBack } from '../../ui/amount-read-back';
import { dueFinderFigures, isoDateOrNull, parseSpendAmount, type SpendOptions } from './spend-options';

export interface SpendInputs {
  text: string;
  date: string;
  owner: string;
  tax: string;
}

export interface SpendPanelState {
  inputs: SpendInputs;
  set(change: Partial<SpendInputs>): void;
  /** The amount read from the box: kuruş, or null when it cannot be read. */
  amount: number | null;
  model: SpendOptions;
}

/**
 * The panel's inputs and the ranking, worked out again only when a reading
 * changes; `top`: the panel shows only that many options, and only those are
 * written out.
 */
export function useSpendPanel(top?: number): SpendPanelState {
  const { aktif, ctx } = useAppState();
  const [inputs, setInputs] = useState<SpendInputs>({ text: '', date: ctx.today, owner: '', tax: '' });
  const amount = parseSpendAmount(inputs.text);
  const date = isoDateOrNull(inputs.date) ?? ctx.today;
  const { owner, tax } = inputs;
  const model = useMemo(() => {
    return dueFinderFigures({ aktif, ctx }, { amount: amount ?? 0, date, owner, tax }, top);
  }, [aktif, ctx, amount, date, owner, tax, top]);
  return { inputs, set: (change) => setInputs((old) => ({ ...old, ...change })), amount, model };
}

export function SpendForm({ panel, className }: { panel: SpendPanelState; className: string }) {
  const { inputs, set, amount, model } = panel;
  const value = (event: Event) => (event.currentTarget as HTMLInputElement | HTMLSelectElement).value;
  return (
    <div class={className}>
      <label>
        <span>Tutar</span>
        <input
          inputMode="decimal"
          placeholder="₺ ör. 50.000"
          value={inputs.text}
          aria-invalid={inputs.text !== '' && amount === null}
          onInput={(event) => set({ text: value(event) })}
        />
        <AmountReadBack text={inputs.text} />
      </label>
      <label>
        <span>Profil</span>
        <select value={inputs.owner} onChange={(event) => set({ owner: value(event) })}>
          <option value="">Tümü</option>
          {model.owners.map((owner) => (
            <option key={owner.id} value={owner.id}>
              {owner.name}
            </option>
          ))}
        </select>
      </label>
      <label>
        <span>Tür</span>
        <select value={inputs.tax} onChange={(event) => set({ tax: value(event) })}>
          <option value="">Kişisel + Ticari</option>
          <option value="individual">Kişisel</option>
          <option value="commercial">Ticari</option>
        </select>
      </label>
      <label>
        <span>Harcama günü</span>
        <input type="date" value={inputs.date} onInput={(event) => set({ date: value(event) })} />
      </label>
    </div>
  );
}
