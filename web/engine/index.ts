// What the screens, forms and services use of the finance engine.

export type { AmountStatus, TotalsStatus, EnteredBy } from './status';
export { MoneyError, TotalsError } from './errors';
export type { MoneyErrorCode, TotalsErrorCode } from './errors';
export type { Money, BasisPoints, Unit, ForeignUnit } from './money';
export type { IsoDate, IsoMonth } from './dates';
export {
  addDays,
  addMonths,
  clampedDate,
  compareText,
  daysBetween,
  daysInMonth,
  formatIsoDate,
  monthOf,
  parseIsoDate,
  parseIsoMonth,
  weekdayOf,
} from './dates';
export type { CustomHoliday } from './business-days';
export type { ItemRef, ItemKind } from './item-ref';
export type { ItemId } from './item-id';
export { formatMoney, estimatedSuffix } from './format-money';
export type { FormatMoneyOptions, MoneyStyle } from './format-money';
export type { RulesPackage, HolidayRow, InterestTaxRow, CardMinRateRow, TaxProfile, TaxProduct } from './rules';
export type { AppContext, CalcContext } from './context';
export type { Payment, PaymentKind, TargetType, PaymentBase } from './payments';
export { makeMarkPaid, makePayment, makeReversal } from './payments';
export type * from './portfolio';
export type { Label, Labels, StatementEntry } from './label';
export { bankById, bankChip, banks, cardNetworks, popularBanks, programsOf, searchBanks } from './banks';
export type { Bank, CardNetwork } from './banks';
export { bankGradient, bankGradients, cardGradient, gradientChoices, itemGradient, migrateLabelGradients } from './gradients';
export type { GradientPreset } from './gradients';
export { textColorOn } from './colors';
export { initialOf } from './turkish-text';
export { recurringCategories } from './categories';
