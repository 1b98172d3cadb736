// Dates as people type them or as spreadsheets export them: "2026-12-15",
// "15.12.26", "15/12/2026", "15 Aralık 2026".

import { foldTurkishWords, formatIsoDate, parseIsoDate, type IsoDate } from '../engine';

const MONTHS_FOLDED = [
  'ocak',
  'subat',
  'mart',
  'nisan',
  'mayis',
  'haziran',
  'temmuz',
  'agustos',
  'eylul',
  'ekim',
  'kasim',
  'aralik',
];

const ISO_FORM = /^(\d{4})-(\d{1,2})-(\d{1,2})(?:[T ][\s\S]*)?$/;
const DAY_FIRST_FORM = /^(\d{1,2})[./-](\d{1,2})[./-](\d{2}|\d{4})$/;
const LONG_FORM = new RegExp(`^(\\d{1,2}) (${MONTHS_FOLDED.join('|')}) (\\d{4})$`);

export function parseDateText(text: string): IsoDate | null {
  const s = text.trim();
  let m = ISO_FORM.exec(s);
  if (m) return existingDate(Number(m[1]), Number(m[2]), Number(m[3]));
  m = DAY_FIRST_FORM.exec(s);
  if (m) {
    const year = m[3]!.length === 2 ? 2000 + Number(m[3]) : Number(m[3]);
    return existingDate(year, Number(m[2]), Number(m[1]));
  }
  m = LONG_FORM.exec(foldTurkishWords(s));
  if (m) return existingDate(Number(m[3]), MONTHS_FOLDED.indexOf(m[2]!) + 1, Number(m[1]));
  return null;
}

function existingDate(y: number, m: number, d: number): IsoDate | null {
  if (y < 2000 || y > 2100) return null;
  const iso = formatIsoDate(y, m, d);
  try {
    parseIsoDate(iso);
    return iso;
  } catch {
    return null;
  }
}
