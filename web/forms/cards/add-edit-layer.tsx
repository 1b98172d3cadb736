// The add sheet and the add and edit forms, by the open layer.

import { useApp } from '../../storage/app-context';
import { AddSheet } from './add-sheet';
import { CardForm } from './card-form';
import { EditCardForm } from './edit-card-form';

export function AddEditLayer() {
  const { katman } = useApp();
  if (katman?.type === 'add') return <AddSheet />;
  if (katman?.type === 'add-form' && katman.kind === 'card') return <CardForm />;
  return null;
}

export function EditCardLayer() {
  const { katman } = useApp();
  if (katman?.type !== 'edit-card') return null;
  // A fresh form for each card.
  return <EditCardForm key={katman.ref} refId={katman.ref} />;
}
