// What a pass tells the user of what another device did to this device's
// own changes, naming the item and the field: "Kira: adı diğer cihazda
// 'Kira (N)' olarak değişti". Members the program keeps up on its own (the
// label's date of change) are not told of.

import type { RecordData, Unit } from '../engine';
import { unitAmountText } from '../text/display-texts';
import type { Settled } from './sent-changes';

// A field by its member name, as a possessive: "Kira: adı …".
const fieldNames: Record<string, string> = {
  name: 'adı',
  limit: 'limiti',
  kmh_limit: 'KMH limiti',
  amount: 'tutarı',
  installment_amount: 'taksit tutarı',
  principal: 'anaparası',
  balance: 'bakiyesi',
  statement_amount: 'ekstre tutarı',
  minimum_amount: 'asgari ödeme tutarı',
  count: 'taksit sayısı',
  first_date: 'ilk ödeme tarihi',
  end_date: 'bitiş tarihi',
  due_date: 'son ödeme tarihi',
  drawn_on: 'kullanım tarihi',
  statement_day: 'hesap kesim günü',
  due_rule: 'son ödeme kuralı',
  due_value: 'son ödeme günü',
  frequency: 'ödeme sıklığı',
  category: 'kategorisi',
  degisken: 'tutarın değişkenliği',
  bank: 'bankası',
  bank_id: 'bankası',
  color: 'rengi',
  gradient: 'kart görünümü',
  last4: 'son dört hanesi',
  program: 'kart programı',
  network: 'kart ağı',
  counterparty: 'karşı tarafı',
  tax_profile: 'vergi profili',
  inactive: 'kullanım durumu',
  rate_monthly_bp: 'faiz oranı',
  min_payment_bp: 'asgari ödeme oranı',
  early_close_fee_bp: 'erken kapama ücreti',
  owner_id: 'profili',
  ekstreler: 'ekstre kayıtları',
};

// Kept up by the program with every edit, or told through another member.
const unsaid = new Set(['updated_at', 'silindiIle', 'unit_id']);

const moneyMembers = new Set(['limit', 'kmh_limit', 'amount', 'installment_amount', 'principal', 'balance', 'statement_amount', 'minimum_amount']);
const units = new Set<string>(['TRY', 'USD', 'EUR', 'XAU_G']);

/** The value as the notice quotes it; null when it says none (a flag, a list, an object). */
function shownValue(name: string, value: unknown, record: RecordData | null): string | null {
  if (typeof value === 'string') return value;
  if (typeof value !== 'number' || !Number.isFinite(value)) return null;
  if (moneyMembers.has(name) && Number.isSafeInteger(value)) {
    const unit = typeof record?.unit === 'string' && units.has(record.unit) ? (record.unit as Unit) : 'TRY';
    return unitAmountText(value, unit);
  }
  return String(value);
}

function memberNotice(item: string, name: string, value: unknown, incoming: RecordData | null): string | null {
  if (unsaid.has(name)) return null;
  if (name === 'silindi') {
    return value === undefined ? `${item} diğer cihazda çöp kutusundan geri alındı` : `${item} diğer cihazda çöp kutusuna taşındı`;
  }
  if (name === 'archived') return value === true ? `${item} diğer cihazda arşivlendi` : `${item} diğer cihazda arşivden çıkarıldı`;
  const field = fieldNames[name] ?? 'bir bilgisi';
  if (value === undefined || value === null) return `${item}: ${field} diğer cihazda kaldırıldı`;
  const shown = shownValue(name, value, incoming);
  return shown === null ? `${item}: ${field} diğer cihazda değişti` : `${item}: ${field} diğer cihazda '${shown}' olarak değişti`;
}

/** An edit made here that a deletion on the other device undid: it was made before the deletion was seen. */
export const deletedOverEditNotice = (item: string) => `${item} diğer cihazda silindi; bu cihazdaki değişikliğin uygulanmadı`;

/**
 * The notices of a change sent from here that a version from another device
 * settled; `item` names the item as this device shows it. An item this
 * device renamed is named as it was before, unless the other device gave
 * it that name.
 */
export function settledNotices(item: string, settled: Settled, incoming: RecordData | null): string[] {
  switch (settled.kind) {
    case 'deleted':
      return [deletedOverEditNotice(item)];
    case 'restored':
      return [`${item} diğer cihazda geri getirildi; bu cihazdaki silme geçmedi`];
    case 'members': {
      const renamed = settled.members.find((m) => m.name === 'name' && typeof m.once === 'string' && m.once !== m.value);
      const named = renamed ? (renamed.once as string) : item;
      return settled.members.flatMap(({ name, value }) => memberNotice(named, name, value, incoming) ?? []);
    }
  }
}

/** An edit made here on an item the other device put in the trash before it saw the edit. */
export const trashedOverEditNotice = (item: string) =>
  `${item} diğer cihazda çöp kutusuna taşındı; bu cihazdaki değişikliğin de onunla çöp kutusunda`;
