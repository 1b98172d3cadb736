// The in-memory portfolio: every payable the user keeps, grouped by kind.
// Lists may be absent, which means empty. Amounts are Money (integer minor
// units), dates IsoDate texts, rates monthly basis points. The engine reads
// these values and never changes them.

import type { CustomHoliday } from './business-days';
import type { IsoDate } from './dates';
import type { BasisPoints, ForeignUnit, Money, Unit } from './money';
import type { Payment } from './payments';
import type { TaxProfile } from './rules';
import type { EnteredBy } from './status';

export type Frequency = 'weekly' | 'monthly' | 'quarterly' | 'yearly';

export interface Owner {
  id: string;
  name: string;
  color: string | null;
  archived?: boolean;
  silindi?: IsoDate; // day the profile was deleted into the trash
}

// A contract interest rate; `valid_from` null applies from the start.
export interface RateRow {
  rate_monthly_bp: BasisPoints;
  valid_from: IsoDate | null;
}

// A debt or balance reported on a day.
export interface BalanceSnapshot {
  as_of: IsoDate;
  amount: Money;
  entered_by: EnteredBy;
}

// ---- Cards ----

export type DueRule = 'offset_days' | 'fixed_day';

export interface CardTerms {
  statement_day: number; // 1-31, lowered to the month's length
  due_rule: DueRule | null;
  due_value: number | null; // days after the cut, or the day of the month
  valid_from: IsoDate | null; // null: in force from the start
}

export interface Statement {
  id: string;
  period_start: IsoDate | null;
  period_end: IsoDate | null; // the cut date; null for an import without one
  statement_amount: Money;
  minimum_amount: Money | null;
  due_date: IsoDate | null; // as printed on the statement
  entered_by: EnteredBy;
}

// An installment purchase still being billed on the card.
export interface CardInstallment {
  obligation_id: string;
  installment_amount: Money;
  count: number;
  first_date: IsoDate;
  billed_count: number | null;
}

export interface CardAccount {
  source_id: string;
  limit: Money | null;
  parent_card_id?: string | null; // set on a supplementary card: its main card
  tax_profile?: TaxProfile; // absent: "individual"
  min_payment_bp?: BasisPoints; // the card's own minimum share, 1-10000
  inactive?: boolean;
  terms: readonly CardTerms[];
  statements: readonly Statement[];
  installments?: readonly CardInstallment[];
  balance_snapshots?: readonly BalanceSnapshot[];
}

export interface CardEntry {
  owner_id?: string;
  account: CardAccount;
  rates?: readonly RateRow[];
}

// ---- Overdraft accounts ----

export type ChargeFrequency = 'monthly' | 'quarterly' | 'yearly';

export interface OverdraftTerms {
  charge_frequency: ChargeFrequency;
  charge_day: number; // 1-31, lowered to the month's length
  anchor_month: number | null; // quarterly: any month of the cycle; yearly: the month (null = 12)
  valid_from: IsoDate;
}

export interface OverdraftCharge {
  charge_date: IsoDate;
  computed_amount: Money | null;
  charged_amount: Money | null; // what the bank actually charged
  capitalized: boolean; // added to the drawn balance
  paid_from: string | null;
}

// A charge period as the bank stated it.
export interface OverdraftPeriod {
  charge_date: IsoDate;
  period_start: IsoDate | null;
  days: number | null;
}

export interface OverdraftAccount {
  source_id: string;
  tax_profile: TaxProfile;
  balance: Money; // the amount drawn, never negative
  terms: readonly OverdraftTerms[];
  balance_snapshots?: readonly BalanceSnapshot[];
  rates: readonly RateRow[];
  charges?: readonly OverdraftCharge[];
}

export interface OverdraftEntry {
  owner_id?: string;
  account: OverdraftAccount;
  periods?: readonly OverdraftPeriod[];
}

// ---- Loans ----

export interface LoanRateRow {
  rate_monthly_bp: BasisPoints;
  valid_from: IsoDate;
  installment_amount: Money | null; // the installment the bank set with that rate
}

export interface Loan {
  id: string;
  owner_id?: string;
  principal: Money | null;
  installment_amount: Money | null;
  count: number;
  first_date: IsoDate | null;
  frequency?: Frequency; // absent: "monthly"
  drawn_on: IsoDate | null;
  tax_profile?: TaxProfile; // absent: "individual"
  rates: readonly LoanRateRow[];
  balance_snapshots: readonly BalanceSnapshot[];
  early_close_fee_bp: BasisPoints | null;
  paid_count?: number; // memory only: derived from mark-paid records after a load
}

// ---- Exchange rates ----

export interface FxRate {
  unit: ForeignUnit;
  rate_try: Money; // kuruş per dollar or euro, per gram of gold
  as_of: IsoDate;
  source: 'user' | 'auto';
  source_ref?: string;
}

// ---- Scheduled obligations ----

export type ObligationKind = 'installment' | 'recurring' | 'cheque' | 'note';

export interface Obligation {
  id: string;
  owner_id?: string;
  kind: ObligationKind;
  name?: string;
  source_id: string | null; // a card's source_id when charged to that card; "bank", "cash" or null otherwise
  amount: Money | null; // one occurrence
  first_date: IsoDate | null; // before any business-day shift
  frequency?: Frequency; // absent: "monthly"
  count: number | null;
  end_date: IsoDate | null;
  billed_count: number | null;
  variable_amount?: boolean; // memory only: set from the item's label
}

// ---- Personal debts ----

export interface PersonalDebt {
  id: string;
  unit: Unit;
  principal: Money; // in the unit's minor units
  open_ended: boolean;
  installment_amount?: Money;
  count?: number;
  first_date?: IsoDate;
  frequency?: 'monthly';
  interest_rate_bp?: BasisPoints;
  counterparty?: string;
}

export interface DebtPayment {
  id?: string;
  paid_on: IsoDate;
  amount: Money; // in the debt's unit
  item_number?: number; // absent: paid on the debt as a whole
}

export interface PersonalDebtEntry {
  owner_id?: string;
  debt: PersonalDebt;
  payments: readonly DebtPayment[];
}

// ---- The whole ----

export interface Portfolio {
  owners?: readonly Owner[];
  cards?: readonly CardEntry[];
  overdrafts?: readonly OverdraftEntry[];
  loans?: readonly Loan[];
  obligations?: readonly Obligation[];
  personal_debts?: readonly PersonalDebtEntry[];
  payments?: readonly Payment[];
  fx_rates?: readonly FxRate[];
  custom_holidays?: readonly CustomHoliday[];
}
