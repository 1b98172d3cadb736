// The tiles of the add sheet, in order, and the layer each opens.

import type { Layer } from '../../state/layer';
import type { KindTileIconName } from '../kit/icons';

export interface AddTile {
  kind: string;
  title: string;
  sub: string;
  renk: KindTileIconName;
  opens: Layer;
}

const formTile = (kind: string, title: string, sub: string, renk: KindTileIconName): AddTile => ({
  kind,
  title,
  sub,
  renk,
  opens: { type: 'add-form', kind },
});

export const ADD_TILES: readonly AddTile[] = [
  formTile('card', 'Kart', 'Kredi kartı', 'card'),
  formTile('overdraft', 'Hesap (KMH)', 'Ek hesap, faiz tahsili', 'overdraft'),
  formTile('loan', 'Kredi', 'Taksitli banka kredisi', 'loan'),
  formTile('installment', 'Taksit', 'Taksitli alışveriş', 'installment'),
  formTile('cheque', 'Çek / Senet', 'Verilen çek ve senetler', 'cheque'),
  formTile('recurring', 'Düzenli ödeme', 'Kira, fatura, abonelik', 'recurring'),
  formTile('personal_debt', 'Kişiye borç', 'TL, döviz ya da altın', 'personal_debt'),
  { kind: 'excel', title: "Excel'den aktar", sub: 'Listeni toplu taşı', renk: 'excel', opens: { type: 'import' } },
];
