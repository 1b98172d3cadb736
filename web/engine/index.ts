// What the rest of the page uses of the finance engine: its only door.

export type { AmountStatus, TotalsStatus, EnteredBy } from './status';
export { MoneyError, TotalsError } from './errors';
export type { MoneyErrorCode, TotalsErrorCode } from './errors';
export type { Money, BasisPoints, Unit, ForeignUnit } from './money';
export { divRound, toSafeNumber } from './money';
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
export type { ItemRef, ItemKind } from './item-ref';
export { formatItemRef, parseItemRef } from './item-ref';
export type { ItemId } from './item-id';
export { itemIdOf, itemIdOfPassing, targetTypeOf, uuidV5 } from './item-id';
export { formatMoney, estimatedSuffix } from './format-money';
export type { FormatMoneyOptions, MoneyStyle } from './format-money';
export type { RulesPackage, HolidayRow, InterestTaxRow, CardMinRateRow, TaxProfile, TaxProduct } from './rules';
export { defaultRules, trRules } from './tr-rules';
export type { AppContext, CalcContext } from './context';
export type { Payment, PaymentKind, TargetType, PaymentBase } from './payments';
export { dedupePayments, makeMarkPaid, makePayment, makeReversal, reconcilePayments } from './payments';
export type * from './portfolio';
export type { Label, Labels, StatementEntry } from './label';
export { bankById, bankChip, banks, cardNetworks, cardPrograms, popularBanks, programsOf, searchBanks } from './banks';
export type { Bank, BrandMark, CardNetwork, CardProgram } from './banks';
export { foldTurkish, foldTurkishWords, initialOf, prepareTurkishCollator, turkishCollator, turkishLower } from './turkish-text';
export { recurringCategories } from './categories';
export {
  cardPeriodItemId,
  datedStatements,
  isSupplementaryCard,
  latestStatement,
  latestUndatedStatement,
  sortedStatements,
  statementBefore,
  statementStatus,
  statementTargetId,
  statementsInPeriod,
} from './card-statements';
export type { DatedStatement } from './card-statements';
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
  statementDueDate,
  termsForMonth,
} from './card-dates';
export type { CardDueRule, DueBase } from './card-dates';
export { computedMinimum, minimumOptions, statementMinimum } from './card-minimum';
export type { MinimumOptions, MinimumResult, MinimumSource } from './card-minimum';
export { creditForPeriod, openCredit, overpaymentCredits } from './card-credits';
export type { OverpaymentCredit } from './card-credits';
export { statementView } from './statement-view';
export type { StatementView } from './statement-view';
export { cardPeriodItem, minimumDueInMonth } from './card-period';
export type { CardItemBasis, CardPeriodItem, MinimumDue } from './card-period';
export { addTally, aggregateTotals, copyTally, emptyTally, heavyMonths, swapInTally, tallyOf, totalsOfTally } from './totals';
export type { HeavyMonthsRequest, HeavyMonthsResult, Tally, Totals, TotalsBucket, TotalsItem, TotalsPart } from './totals';
export { cardDebt, remainingInstallments } from './card-debt';
export type { CardDebt, CardDebtBasis } from './card-debt';
export { addLimitUsage, cardLimitUsage, cardsLimitSummary, emptyLimitSums, latestCardSnapshot, limitSummaryOf, limitSummaryOfSums, limitUsageIn, limitUsageOf } from './limits';
export type { LimitBasis, LimitSummary, LimitSums, LimitUsage } from './limits';
export { rankCardsForSpending } from './due-finder';
export type { DueExclusion, DueExclusionReason, DueFinderRequest, DueFinderResult, DueOption } from './due-finder';
export { cardInstallmentSpec, cardLinkedObligations, effectiveCard, inferredTerms, supplementaryCards } from './effective-card';
export type { Fraction } from './fraction';
export type { DatedRate, RateSegment } from './rate-rows';
export { rateOnDate, rateSegments } from './rate-rows';
export {
  chargeDateInMonth,
  chargeDatesBetween,
  chargeDatesInWindow,
  checkOverdraftTerms,
  defaultOverdraftTerms,
  isChargeMonth,
  previousChargeDate,
} from './overdraft-terms';
export type {
  AccruedInterest,
  BalanceOn,
  ChargeInput,
  OverdraftChargeResult,
  OverdraftMonthCharge,
  OverdraftMonthItem,
} from './overdraft';
export {
  accruedOverdraftInterest,
  overdraftBalanceOn,
  overdraftCharge,
  overdraftChargeItem,
  overdraftMonthCharge,
  overdraftMonthItem,
} from './overdraft';
export type { EarlyClose, EffectiveRate } from './annuity';
export { annuityInstallment, deviatesOverOnePercent, earlyClose, effectiveRate, interestOnAmount } from './annuity';
export type { ScheduleItem, ScheduleRequest } from './schedule';
export { installmentSchedule, scheduleDate } from './schedule';
export type { AmortizationRow, LoanSegment, LoanState, RemainingPrincipal } from './loans';
export { loanSchedule, loanState, paidCountFromPayments, withPaidCount } from './loans';
export type { Conversion } from './fx';
export { convertToTry, firstRateAfter, fxRateOn, isForeignUnit, isFxStale } from './fx';
export type { PersonalDebtItem, PersonalDebtView } from './personal-debts';
export {
  checkPersonalDebt,
  personalDebtInstallmentAmounts,
  personalDebtItems,
  personalDebtState,
  personalDebtView,
} from './personal-debts';
export type { Occurrence } from './obligations';
export { obligationOccurrences, obligationOccurrencesFrom, occurrenceCount } from './obligations';
export { occurrenceRemaining, variablePaidAmount } from './variable-bills';
export type { PortfolioRead, RecordData, RecordEntity, RecordTable, RecordTables, SetAsideRecord } from './records';
export { checkStoredPayment } from './record-checks';
export {
  isRecordData,
  compareRecordIds,
  keyedWithSuffix,
  optionalNumber,
  optionalText,
  portfolioToTables,
  readPortfolio,
  recordEntities,
  requireNumber,
  requireText,
  tablesToPortfolio,
} from './records';
export { cardOwner, defaultOwnerId, filterByOwner, ownerInherited, ownerLists, ownerLookup, ownerOfItem, sameOwnerFields } from './owners';
export type { OwnerLookup } from './owners';
export { calcContext, isCardSource, paymentsOf } from './calc-context';
export type { MonthPart, MonthPartKind, PartNote, PaymentsFor } from './month-parts';
export {
  cardMonthParts,
  loanMonthParts,
  obligationMonthParts,
  occurrenceHorizon,
  overdraftMonthPart,
  partSettled,
  personalDebtMonthParts,
} from './month-parts';
export type { FiguresPass } from './figures-pass';
export {
  allFiguresOf,
  cardFiguresOf,
  furthestHorizon,
  isCardSourceIn,
  loanFiguresOf,
  obligationFiguresOf,
  overdraftFiguresOf,
  Pass,
  personalDebtFiguresOf,
} from './figures-pass';
export type { CardFigures, ItemFigures, LoanFigures, LoanItemFigures, ObligationFigures, PersonalDebtFigures } from './item-figures';
export { figuresOfItem } from './item-figures';
export type { PortfolioItem, PortfolioItemKind } from './item-inputs';
export { itemInputs, itemLists, PortfolioLinks, portfolioItemId, portfolioLinks, sameInputs } from './item-inputs';
export { paymentsByTargetOf, samePayments } from './payments';
export type { MonthPiece, MonthTotals } from './month-totals';
export { monthPieceOf, monthTallies, monthTotals, monthTotalsFrom, monthTotalsOf, sumByRef, totalsItem } from './month-totals';
export type { CurrentDebt, DebtPart, DebtPiece } from './current-debt';
export { currentDebtFrom, currentDebtOf, currentDebtTotals, debtPieceOf, debtPiecesOf, itemDebtParts } from './current-debt';
export type { CostEntry, CostKind, CostRanking, CostReason } from './cost-ranking';
export { compareCostEntries, costItems, costItemsOf, costRanking, costRankingFrom, costRankingOf, itemCostEntries } from './cost-ranking';
export type { Projection, ProjectionAssumption, ProjectionOptions } from './projection';
export { projectionMonths, projectionOf, projectMonths } from './projection';
export type { CardMonthDue, DueAndGaps, DueItem, StatementGap } from './due-gaps';
export { cardMonthDue, dueAndGaps, dueAndGapsOf, partsDue } from './due-gaps';
