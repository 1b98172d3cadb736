// The frame of every add and edit form: a modal whose footer holds "Geri" and
// the submit button, and whose body is the form, the profile field first.

import type { ComponentChildren } from 'preact';
import type { Layer } from '../../state/layer';
import { useAppNavigation } from '../../state/app-context';
import type { ModalVariant } from '../../ui/modal';
import { Modal } from '../../ui/modal';
import { useLeave } from '../../ui/modal-guard';
import { SmallIcon } from './icons';
import { ProfilePickerField } from './profile-picker';

export const FORM_ID = 'ek-form';

export interface FormSheetProps {
  title: string;
  submitLabel: string;
  onSubmit(): void;
  variant?: ModalVariant;
  sahip?: string | undefined;
  onSahip?: ((ownerId: string) => void) | undefined;
  sahipKartta?: boolean | undefined;
  /** Where "Geri" goes; the add sheet when not given. */
  geri?: Layer | undefined;
  /** Something was typed and not saved. */
  dirty?: boolean | undefined;
  children?: ComponentChildren;
}

/** "Geri": to the form's return target, or the add sheet; it leaves typed input behind only once the user confirms. */
function BackButton({ geri }: { geri: Layer | undefined }) {
  const { open } = useAppNavigation();
  const leave = useLeave();
  return (
    <button type="button" class="btn-plain ek-back" onClick={() => leave(() => open(geri ?? { type: 'add' }))}>
      <SmallIcon ad="left" size={14} /> Geri
    </button>
  );
}

export function FormSheet({ title, submitLabel, onSubmit, variant = 'dialog', sahip, onSahip, sahipKartta, geri, dirty, children }: FormSheetProps) {
  const { close } = useAppNavigation();
  const footer = (
    <>
      <BackButton geri={geri} />
      <button type="submit" class="btn-primary ek-submit" form={FORM_ID}>
        {submitLabel}
      </button>
    </>
  );
  return (
    <Modal variant={variant} title={title} onClose={close} footer={footer} dirty={dirty === true}>
      <FormElement id={FORM_ID} onSubmit={onSubmit}>
        {sahip !== undefined && onSahip && <ProfilePickerField value={sahip} onChange={onSahip} kartta={sahipKartta} />}
        {children}
      </FormElement>
    </Modal>
  );
}

/** The form of a sheet, without the browser's own validation; submitting it (Enter too) calls `onSubmit`. */
export function FormElement({ id, onSubmit, children }: { id: string; onSubmit(): void; children?: ComponentChildren }) {
  return (
    <form
      id={id}
      class="ek-form"
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        onSubmit();
      }}
    >
      {children}
    </form>
  );
}
