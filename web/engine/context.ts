// What every calculation is told about the world: today (the calendar date in
// Europe/Istanbul, computed by the caller; the engine has no clock), the
// rules package and the user's own holidays.

import type { CustomHoliday } from './business-days';
import type { IsoDate } from './dates';
import type { RulesPackage } from './rules';

export interface AppContext {
  today: IsoDate;
  rules: RulesPackage;
}

export interface CalcContext extends AppContext {
  custom_holidays: readonly CustomHoliday[];
}
