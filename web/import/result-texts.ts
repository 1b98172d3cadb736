// The lines the import sheet shows once an import has been applied.

export function importResultText(counts: { eklenen: number; atlanan: number }): string {
  const skipped = counts.atlanan > 0 ? `, ${counts.atlanan} kayıt (KMH ya da karta bağlı olmayan taksit) elle eklenmeli` : '';
  return `${counts.eklenen} kayıt eklendi${skipped}.`;
}

export interface LegacyCounts {
  /** Profiles added. */
  sahip: number;
  /** Cards added. */
  kart: number;
  /** Known cards whose current debt was refreshed. */
  guncellenen: number;
  /** Cards skipped for a missing or unusable statement or due day (or id). */
  atlanan: number;
  /** Supplementary cards skipped because their main card is nowhere. */
  anaKartsiz: number;
  /** Logged card transactions in the export, never imported. */
  hareket: number;
}

export function legacyResultText(c: LegacyCounts): string {
  let text = `${c.kart} kart ve ${c.sahip} profil eklendi`;
  if (c.guncellenen !== 0) text += `, ${c.guncellenen} kartın güncel borcu yenilendi`;
  if (c.atlanan !== 0) text += `, ${c.atlanan} kart atlandı (kesim/son ödeme günü eksik)`;
  if (c.anaKartsiz !== 0) text += `, ${c.anaKartsiz} ek kart atlandı (ana kartı yok)`;
  if (c.hareket !== 0) text += `. ${c.hareket} hareket (harcama/ödeme günlüğü) aktarılmadı; yeni uygulama ödemeleri ekstreye bağlar`;
  return `${text}.`;
}
