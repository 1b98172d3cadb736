// The pay dialog of one dated item: its target is looked up once, when the
// dialog opens for that key, and kept while it stays open.

import { useState } from 'preact/hooks';
import { useAppState } from '../../state/app-context';
import { payTargetOf } from '../../views/pay-target';
import { NotFoundFrame } from './not-found-frame';
import { PayForm } from './pay-form';
import type { Gomulu, OnSaved } from './pay-frame';

export interface ItemPayDialogProps {
  item_ref: string;
  onSaved?: OnSaved | undefined;
  gomulu?: Gomulu | undefined;
}

export function ItemPayDialog({ item_ref, onSaved, gomulu }: ItemPayDialogProps) {
  const { aktif, ctx } = useAppState();
  const [kalem] = useState(() => payTargetOf(aktif, ctx, item_ref));
  if (kalem) return <PayForm kalem={kalem} onSaved={onSaved} gomulu={gomulu} />;
  return <NotFoundFrame title="Ödendi" note="Bu ödeme bulunamadı. Kayıt değişmiş ya da silinmiş olabilir." gomulu={gomulu} />;
}
