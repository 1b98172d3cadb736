// An amount as the pay dialogs show it: always with its kuruş.

import { formatMoney, estimatedSuffix, type AmountStatus } from '../../engine';

export function fullAmountText(amount: number | null, status: AmountStatus): string {
  if (amount === null) return 'Tutar eksik';
  const text = formatMoney(amount, { style: 'full' });
  return status === 'estimated' || status === 'unverified' ? text + estimatedSuffix : text;
}
