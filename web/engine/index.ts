// What the rest of the page uses of the finance engine: its only door.

export type { AmountStatus } from './status';
export { MoneyError } from './errors';
export type { Money, BasisPoints, Unit, ForeignUnit } from './money';
export { divRound, minorUnitsOf, toSafeNumber } from './money';
export type { IsoDate, IsoMonth } from './dates';
export {
  addDays,
  addMonths,
  addMonthsToDate,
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
export type { ItemRef } from './item-ref';
export { formatItemRef, parseItemRef } from './item-ref';
export { itemIdOf, itemIdOfPassing, targetTypeOf, uuidV5 } from './item-id';
export { formatMoney, estimatedSuffix } from './format-money';
export type { RulesPackage, TaxProfile } from './rules';
export { defaultRules, trRules } from './tr-rules';
export type { AppContext, CalcContext } from './context';
export type { Payment, PaymentKind, TargetType } from './payments';
export { dedupePayments, makeMarkPaid, makePayment, makeReversal, reconcilePayments } from './payments';
export type {
  BalanceSnapshot,
  CardAccount,
  CardEntry,
  CardTerms,
  ChargeFrequency,
  DebtPayment,
  DueRule,
  Frequency,
  FxRate,
  Loan,
  Obligation,
  OverdraftAccount,
  OverdraftEntry,
  OverdraftTerms,
  Owner,
  PersonalDebt,
  PersonalDebtEntry,
  Portfolio,
  RateRow,
  Statement,
} from './portfolio';
export type { Label, Labels, StatementEntry } from './label';
export { bankById, bankChip, banks, cardNetworks, cardPrograms, popularBanks, programsOf, searchBanks } from './banks';
export type { Bank, BrandMark } from './banks';
export { foldTurkish, foldTurkishWords, initialOf, prepareTurkishCollator, turkishCollator, turkishLower } from './turkish-text';
export { recurringCategories } from './categories';
export {
  cardPeriodItemId,
  datedStatements,
  isSupplementaryCard,
  latestStatement,
  statementTargetId,
  statementsInPeriod,
} from './card-statements';
export {
  dueDateByRule,
  dueDateFor,
  dueRuleForMonth,
  nextStatementDate,
  nextStatementPeriod,
  periodOnDate,
  rollToBusinessDay,
  statementDateForMonth,
  statementDateInMonth,
  termsForMonth,
} from './card-dates';
export { computedMinimum, minimumOptions } from './card-minimum';
export type { MinimumResult } from './card-minimum';
export type { CardPeriodItem } from './card-period';
export { addTally, aggregateTotals, copyTally, emptyTally, swapInTally, tallyOf, totalsOfTally } from './totals';
export type { Tally, Totals, TotalsItem, TotalsPart } from './totals';
export { remainingInstallments } from './card-debt';
export { addLimitUsage, cardLimitUsage, emptyLimitSums, limitSummaryOf, limitSummaryOfSums, limitUsageOf } from './limits';
export type { LimitSums, LimitUsage } from './limits';
export { rankCardsForSpending } from './due-finder';
export type { DueExclusion, DueExclusionReason, DueFinderResult } from './due-finder';
export { cardInstallmentSpec, effectiveCard } from './effective-card';
export type { DatedRate } from './rate-rows';
export { rateOnDate } from './rate-rows';
export { chargeDatesBetween, defaultOverdraftTerms } from './overdraft-terms';
export { accruedOverdraftInterest, overdraftBalanceOn } from './overdraft';
export { scheduleDate } from './schedule';
export { loanState, paidCountFromPayments } from './loans';
export { deviatesOverOnePercent } from './annuity';
export type { LoanState } from './loans';
export { convertToTry, fxRateOn } from './fx';
export type { PersonalDebtView } from './personal-debts';
export { personalDebtInstallmentAmounts, personalDebtItems } from './personal-debts';
export type { Occurrence } from './obligations';
export { obligationOccurrences, obligationOccurrencesFrom } from './obligations';
export type { DatedRow, RecordData, RecordTable, SetAsideRecord } from './records';
export { checkStoredPayment } from './record-checks';
export { isRecordData, compareRecordIds, datedRowOf, portfolioToTables, readPortfolio, recordEntities } from './records';
export { cardOwner, filterByOwner, ownerInherited, ownerLists, ownerLookup, ownerOfItem, sameOwnerFields } from './owners';
export type { OwnerLookup } from './owners';
export { calcContext, isCardSource, paymentsOf } from './calc-context';
export type { MonthPart, PaymentsFor } from './month-parts';
export { occurrenceHorizon, overdraftMonthPart, partSettled } from './month-parts';
export type { FiguresPass } from './figures-pass';
export { cardFiguresOf, furthestHorizon, isCardSourceIn, loanFiguresOf, Pass, personalDebtFiguresOf } from './figures-pass';
export type { CardFigures, ItemFigures, LoanItemFigures, ObligationFigures, PersonalDebtFigures } from './item-figures';
export { figuresOfItem } from './item-figures';
export type { PortfolioItem } from './item-inputs';
export { itemInputs, itemLists, PortfolioLinks, portfolioItemId, portfolioLinks, sameInputs } from './item-inputs';
export { paymentsByTargetOf, samePayments } from './payments';
export type { MonthPiece, MonthTotals } from './month-totals';
export { monthPieceOf, monthTallies, monthTotals, monthTotalsFrom, summedMonthTotals } from './month-totals';
export type { CurrentDebt, DebtPart, DebtPiece } from './current-debt';
export { currentDebtFrom, currentDebtTotals, debtPieceOf, debtPiecesOf, itemDebtParts } from './current-debt';
export type { CostEntry, CostRanking, CostReason } from './cost-ranking';
export { compareCostEntries, costRanking, costRankingFrom, itemCostEntries } from './cost-ranking';
export type { Projection } from './projection';
export { projectionMonths, projectionOf, projectMonths } from './projection';
export type { CardMonthDue, DueItem, StatementGap } from './due-gaps';
export { cardMonthDue, dueAndGaps, partsDue } from './due-gaps';
