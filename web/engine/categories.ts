// Categories of recurring payments: a fixed list, then whatever else the
// user typed on their labels.

import type { Labels } from './label';
import { turkishCollator } from './turkish-text';

export const fixedCategories: readonly string[] = Object.freeze([
  'Kira',
  'Aidat',
  'Elektrik',
  'Su',
  'Doğalgaz',
  'İnternet',
  'Cep telefonu',
  'Sabit telefon',
  'TV / dijital yayın',
  'Müzik aboneliği',
  'Bulut / yazılım',
  'Sigorta',
  'Okul / kurs',
  'Spor salonu',
  'Personel maaşı',
  'Muhasebe',
]);

const fixedSet = new Set(fixedCategories);

export function recurringCategories(labels: Labels): string[] {
  const own = new Set<string>();
  for (const label of labels.values()) {
    const category = label.category;
    if (typeof category === 'string' && category !== '' && !fixedSet.has(category)) own.add(category);
  }
  return [...fixedCategories, ...[...own].sort(turkishCollator.compare)];
}
