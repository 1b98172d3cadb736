// The "pay" layer's dialog for one item key: a dated item's "Ödendi" form, or
// the open-ended dialog for an overdraft balance ("kmh:") or a personal debt
// without a schedule ("kisi:").

import { overdraftPseudoRef, personPseudoRef } from '../../views/payables';
import { ItemPayDialog } from './item-pay-dialog';
import { OpenEndedPayDialog } from './open-ended-pay-dialog';
import type { Gomulu, OnSaved } from './pay-frame';
import './pay-forms.css';

export interface PayDialogProps {
  item_ref: string;
  onSaved?: OnSaved | undefined;
  gomulu?: Gomulu | undefined;
}

export function PayDialog({ item_ref, onSaved, gomulu }: PayDialogProps) {
  const account = overdraftPseudoRef(item_ref);
  if (account !== null) return <OpenEndedPayDialog tur="kmh" refId={account} gomulu={gomulu} />;
  const debt = personPseudoRef(item_ref);
  if (debt !== null) return <OpenEndedPayDialog tur="kisi" refId={debt} gomulu={gomulu} />;
  return <ItemPayDialog item_ref={item_ref} onSaved={onSaved} gomulu={gomulu} />;
}
