// How many records of each kind the state holds, as the delete-all page names
// them before the user confirms. Trashed and archived items count: they go too.

import type { AppState } from '../../state/store';

export interface RecordCounts {
  kart: number;
  kmh: number;
  kredi: number;
  odemePlani: number;
  kisiBorcu: number;
  odeme: number;
}

export function countRecords(state: AppState): RecordCounts {
  const p = state.portfolio;
  return {
    kart: p.cards?.length ?? 0,
    kmh: p.overdrafts?.length ?? 0,
    kredi: p.loans?.length ?? 0,
    odemePlani: p.obligations?.length ?? 0,
    kisiBorcu: p.personal_debts?.length ?? 0,
    odeme: p.payments?.length ?? 0,
  };
}

const WORDS: readonly (readonly [keyof RecordCounts, string])[] = [
  ['kart', 'kart'],
  ['kmh', 'KMH'],
  ['kredi', 'kredi'],
  ['odemePlani', 'ödeme planı'],
  ['kisiBorcu', 'kişiye borç'],
  ['odeme', 'ödeme kaydı'],
];

/** "3 kart, 1 kredi, 12 ödeme kaydı"; "kayıt yok" when every count is 0. */
export function recordCountText(counts: RecordCounts): string {
  const parts = WORDS.filter(([key]) => counts[key] > 0).map(([key, word]) => `${counts[key]} ${word}`);
  return parts.length > 0 ? parts.join(', ') : 'kayıt yok';
}
