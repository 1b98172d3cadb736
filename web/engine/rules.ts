// The shape of a rules package and the two lookups that pick a dated row.
// A rule change is a new row with a later `valid_from`; older rows stay, so
// figures for past periods never move when the rules change.

import type { BasisPoints, Money } from './money';
import type { IsoDate } from './dates';
import { parseIsoDate } from './dates';

export type TaxProfile = 'individual' | 'commercial';
export type TaxProduct = 'loan' | 'card' | 'overdraft';

export interface HolidayRow {
  date: IsoDate;
  name: string;
  half_day: boolean; // an eve: the banks close in the afternoon, still a business day
  source: string;
  checked: IsoDate;
}

export interface InterestTaxRow {
  profile: TaxProfile;
  product?: TaxProduct; // absent: every product of the profile
  valid_from: IsoDate;
  kkdf_bp: BasisPoints;
  bsmv_bp: BasisPoints;
  verified: boolean;
  source: string;
  checked: IsoDate;
  note: string;
}

export interface CardMinRateRow {
  valid_from: IsoDate; // compared with the statement's cut date
  threshold: Money; // card limit in kuruş
  low_bp: BasisPoints; // share for a limit at most the threshold
  high_bp: BasisPoints; // share above it
  source: string;
  checked: IsoDate;
  note: string;
}

export interface RulesPackage {
  id: string;
  version: number;
  note: string;
  assumptions: readonly string[];
  holidays_until: IsoDate;
  weekend: readonly number[]; // weekday numbers, 0 = Sunday
  holidays: readonly HolidayRow[];
  interest_tax: readonly InterestTaxRow[];
  card_min_rate: readonly CardMinRateRow[];
  heavy_month_threshold_x100: number;
  fx_stale_days: number;
  gram_per_troy_ounce_x10000: number;
  sources: Readonly<Record<string, string>>;
}

export interface TaxMultiplier {
  multiplier_bp: BasisPoints;
  verified: boolean;
}

// The row in force on a date: the greatest `valid_from` not after it, the
// first of equal dates winning. The list need not be sorted.
export function latestValidRow<T extends { valid_from: IsoDate }>(rows: readonly T[], date: IsoDate): T | undefined {
  let kept: T | undefined;
  for (const row of rows) {
    if (typeof row.valid_from !== 'string' || row.valid_from > date) continue;
    if (kept === undefined || row.valid_from > kept.valid_from) kept = row;
  }
  return kept;
}

// Interest is multiplied by multiplier_bp / 10000 to include KKDF and BSMV.
export function taxMultiplier(
  rules: Pick<RulesPackage, 'interest_tax'>,
  profile: TaxProfile,
  date: IsoDate,
  product?: TaxProduct,
): TaxMultiplier {
  parseIsoDate(date);
  const ofProfile = rules.interest_tax.filter((row) => row.profile === profile);
  const forProduct = product === undefined ? [] : ofProfile.filter((row) => row.product === product);
  const candidates = forProduct.length > 0 ? forProduct : ofProfile.filter((row) => row.product === undefined);
  const row = latestValidRow(candidates, date);
  if (!row) throw new RangeError(`vergi kuralı yok: ${profile} @ ${date}`);
  return { multiplier_bp: 10000 + row.kkdf_bp + row.bsmv_bp, verified: row.verified };
}
