// The kind name of every item and the archive list of the settings screen,
// read from the raw state so that archived items show.

import { turkishCollator, type IsoDate, type Portfolio } from '../engine';
import type { AppState } from './store';

const OBLIGATION_KIND_NAMES = new Map([
  ['installment', 'Taksit'],
  ['recurring', 'Düzenli ödeme'],
  ['cheque', 'Çek'],
  ['note', 'Senet'],
]);

/** Item id → Turkish kind name; a later list wins for an id found twice. */
export function itemKindNames(portfolio: Portfolio): Map<string, string> {
  const names = new Map<string, string>();
  for (const c of portfolio.cards ?? []) names.set(c.account.source_id, c.account.parent_card_id ? 'Ek kart' : 'Kart');
  for (const o of portfolio.overdrafts ?? []) names.set(o.account.source_id, 'Hesap (KMH)');
  for (const l of portfolio.loans ?? []) names.set(l.id, 'Kredi');
  for (const o of portfolio.obligations ?? []) names.set(o.id, OBLIGATION_KIND_NAMES.get(o.kind) ?? 'Ödeme');
  for (const d of portfolio.personal_debts ?? []) names.set(d.debt.id, 'Kişiye borç');
  return names;
}

export interface ArchiveRow {
  ref: string;
  ad: string;
  tur: string;
  tarih: IsoDate | null;
}

export const collator = turkishCollator;

export function archiveList(state: AppState): ArchiveRow[] {
  const kinds = itemKindNames(state.portfolio);
  const rows: ArchiveRow[] = [];
  for (const [ref, label] of state.labels) {
    const tur = kinds.get(ref);
    if (label.archived !== true || label.silindi || tur === undefined) continue;
    rows.push({ ref, ad: label.name || ref, tur, tarih: label.updated_at ?? null });
  }
  return rows.sort((a, b) => descending(a.tarih ?? '', b.tarih ?? '') || collator.compare(a.ad, b.ad));
}

export function descending(a: string, b: string): number {
  return a < b ? 1 : a > b ? -1 : 0;
}
