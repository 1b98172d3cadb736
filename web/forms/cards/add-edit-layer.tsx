// The add sheet and the add and edit forms, by the open layer.

import type { FunctionComponent } from 'preact';
import { useAppNavigation } from '../../state/app-context';
import { ChequeNoteForm } from '../items/cheque-note-form';
import { InstallmentForm } from '../items/installment-form';
import { LoanForm } from '../items/loan-form';
import { OverdraftForm } from '../items/overdraft-form';
import { PersonalDebtForm } from '../items/personal-debt-form';
import { RecurringForm } from '../items/recurring-form';
import { AddSheet } from './add-sheet';
import { CardForm } from './card-form';
import { EditCardForm } from './edit-card-form';

/** The form of each kind of item other than cards; each adds and edits. */
const ITEM_FORMS: Readonly<Record<string, FunctionComponent<{ duzenle?: string }>>> = {
  overdraft: OverdraftForm,
  loan: LoanForm,
  cheque: ChequeNoteForm,
  recurring: RecurringForm,
  personal_debt: PersonalDebtForm,
  installment: InstallmentForm,
};

function itemForm(kind: string): FunctionComponent<{ duzenle?: string }> | null {
  return Object.hasOwn(ITEM_FORMS, kind) ? ITEM_FORMS[kind]! : null;
}

export function AddEditLayer() {
  const { katman } = useAppNavigation();
  if (katman?.type === 'add') return <AddSheet />;
  if (katman?.type === 'add-form') {
    if (katman.kind === 'card') return <CardForm />;
    const Form = itemForm(katman.kind);
    return Form && <Form key={katman.kind} />;
  }
  if (katman?.type === 'edit') {
    const Form = itemForm(katman.kind);
    // A fresh form for each edited item.
    return Form && <Form key={`${katman.kind}:${katman.ref}`} duzenle={katman.ref} />;
  }
  return null;
}

export function EditCardLayer() {
  const { katman } = useAppNavigation();
  if (katman?.type !== 'edit-card') return null;
  // A fresh form for each card.
  return <EditCardForm key={katman.ref} refId={katman.ref} />;
}
