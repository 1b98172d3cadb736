// What every add and edit form of the non-card items shares: start texts from
// the add table or the edit loader, the profile, the "Diğer bilgiler" state,
// and the submission — validate, show every message and focus the first, or
// save the item (an edit keeps its place, profile and history), give it the
// form's profile and open its drawer.

import type { ActiveState, VisibleState } from '../../state/shown-state';
import { useState } from 'preact/hooks';
import type { AppState } from '../../state/store';
import { asEdit, type StateOperation } from '../../state/edit-merge';
import { datedAsAdded } from '../../state/item-builders';
import { newItemId } from '../../state/item-ids';
import { paidInstallmentCount, releaseCardPlanPayments, settlePaidInstallments } from '../../state/paid-installments';
import { setItemOwner } from '../../state/profiles';
import { useAppActions, useAppNavigation, useAppState } from '../../state/app-context';
import type { Layer } from '../../state/layer';
import { focusFirstError, type FieldErrors } from '../fields/form-errors';
import { useFormState, type FormState, type FormValues } from '../kit/use-form-state';
import { useOwnerState } from '../kit/use-owner-state';
import { useSingleSubmit } from '../kit/use-single-submit';
import { pastScheduleOf, readPaidInstallments, type PaidInstallmentsProps, type TypedSchedule } from './paid-installments-field';

/** The outcome of checking a form: its messages in focus order, or the draft without its id. */
export type Checked<D> = { ok: false; errors: FieldErrors } | { ok: true; draft: D };

export type EditLoader<V> = (data: VisibleState, id: string) => V;

export interface ItemFormTexts {
  addTitle: string;
  editTitle: string;
  addSubmit: string;
}

export interface ItemForm<V extends FormValues> {
  form: FormState<V>;
  more: boolean;
  toggleMore(): void;
  /** A field of "Diğer bilgiler" holds other than its empty start. */
  moreFilled: boolean;
  sahip: string;
  setSahip(ownerId: string): void;
  /** "Ödenmiş taksit", shown while the form describes a schedule that started before today. */
  paid: PaidInstallmentsProps;
  /** The props of the form's `FormSheet`, but for the card note and the children. */
  sheet: { title: string; submitLabel: string; onSubmit(): void; geri: Layer | undefined; sahip: string; onSahip(id: string): void; dirty: boolean };
}

export interface ItemFormOptions<V extends FormValues, D> {
  duzenle: string | undefined;
  addStart: V;
  load: EditLoader<V>;
  texts: ItemFormTexts;
  /** The keys of the fields inside "Diğer bilgiler". */
  moreKeys?: readonly string[];
  check(values: V): Checked<D>;
  /** The schedule the values describe when its past installments can be paid from outside a card, else null. */
  schedule?(values: V): TypedSchedule | null;
  /** The builder applied to the draft with the item's id. */
  build(state: AppState, draft: D & { id: string }): AppState;
}

export function useItemForm<V extends FormValues, D>(options: ItemFormOptions<V, D>): ItemForm<V> {
  const { duzenle, texts, moreKeys = [] } = options;
  const { data, ctx } = useAppState();
  const { open, katman } = useAppNavigation();
  // An edit goes back to the item's drawer, as it was opened (with a way back of its own).
  const drawer = duzenle && katman?.geri?.type === 'detail' && katman.geri.ref === duzenle ? katman.geri : null;
  const { update } = useAppActions();
  const form = useFormState<V>(() => (duzenle ? options.load(data, duzenle) : options.addStart));
  const [start] = useState(() => form.values);
  const [sahip, setSahip] = useOwnerState(duzenle);
  const [more, setMore] = useState(false);
  const submitOnce = useSingleSubmit();
  // Null while the user has typed nothing: the field then shows the installments due before today.
  const [paidTyped, setPaidTyped] = useState<string | null>(() => {
    const count = duzenle && options.schedule ? paidInstallmentCount(data, duzenle, ctx) : null;
    return count === null ? null : String(count);
  });
  const [startPaid] = useState(paidTyped);
  const past = pastScheduleOf(options.schedule?.(form.values) ?? null, ctx.today);

  const onSubmit = () =>
    submitOnce(async () => {
      const result = options.check(form.values);
      const paid = past ? readPaidInstallments(paidTyped, past) : null;
      if (!result.ok || (paid && !paid.ok)) {
        const errors = { ...(result.ok ? {} : result.errors), ...(paid && !paid.ok ? { paid: paid.error } : {}) };
        form.setErrors(errors);
        if (moreKeys.some((k) => Object.hasOwn(errors, k))) setMore(true);
        focusFirstError(errors);
        return;
      }
      const id = duzenle ?? newItemId();
      const add: StateOperation = (state) => options.build(state, { ...result.draft, id });
      const edit: StateOperation = duzenle ? asEdit(duzenle, add, ctx.today) : (state) => datedAsAdded(add(state), id, ctx.today);
      // One change, so one save: the item never lands in the vault without its profile
      // or the installments already paid, nor a plan on a card with payments of its own.
      await update((state) => {
        const owned = setItemOwner(edit(state), id, sahip);
        const newId = () => crypto.randomUUID();
        return paid?.ok ? settlePaidInstallments(owned, id, paid.value, ctx, newId) : releaseCardPlanPayments(owned, id, ctx, newId);
      });
      open({ type: 'detail', ref: id });
    });

  return {
    form,
    more,
    toggleMore: () => setMore(!more),
    moreFilled: moreKeys.some((k) => form.values[k] !== options.addStart[k]),
    paid: {
      past,
      typed: paidTyped,
      error: form.errors.paid,
      onInput: (text) => {
        setPaidTyped(text);
        form.setErrors((old) => {
          if (!Object.hasOwn(old, 'paid')) return old;
          const { paid: _gone, ...rest } = old;
          return rest;
        });
      },
    },
    sahip,
    setSahip,
    sheet: {
      title: duzenle ? texts.editTitle : texts.addTitle,
      submitLabel: duzenle ? 'Kaydet' : texts.addSubmit,
      onSubmit,
      geri: duzenle ? (drawer ?? { type: 'detail', ref: duzenle }) : undefined,
      sahip,
      onSahip: setSahip,
      dirty: Object.keys(form.values).some((k) => form.values[k] !== start[k]) || paidTyped !== startPaid,
    },
  };
}

/** The cards a form offers as a source: every shown card, supplementary ones too, by name. */
export function offeredCards(aktif: ActiveState): { id: string; name: string }[] {
  return (aktif.portfolio.cards ?? []).map((c) => ({
    id: c.account.source_id,
    name: aktif.labels.get(c.account.source_id)?.name || 'Kart',
  }));
}
