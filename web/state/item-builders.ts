// The one place where a new item enters the portfolio. Every way of adding an
// item (the add and edit forms, the setup wizard, the imports) goes through
// these builders, so the defaults they hold are the product's defaults.
//
// A builder appends the item's entry to its list and sets its label. It never
// reads the clock, never saves and never sets the profile: the caller passes
// the result to `update` and sets the profile afterwards.

import {
  defaultOverdraftTerms,
  type Bank,
  type CardEntry,
  type IsoDate,
  type Loan,
  type Obligation,
  type OverdraftEntry,
  type PersonalDebtEntry,
  type Portfolio,
  type Unit,
} from '../engine';
import { touchLabel, type Label, type Labels } from './item-label';
import type { AppState } from './store';
import { bankGradient, bankGradients } from './label-gradients';

/** The portfolio lists an item can be appended to. */
export interface NewEntries {
  cards?: CardEntry[];
  overdrafts?: OverdraftEntry[];
  loans?: Loan[];
  obligations?: Obligation[];
  personal_debts?: PersonalDebtEntry[];
}

/** A bank as the forms hand it over: a catalog row, or one an import made up. */
export type BankRow = Pick<Bank, 'id' | 'name' | 'chip' | 'color'>;

export interface CardDraft {
  id: string;
  banka: BankRow | null;
  name: string;
  statement_day: number;
  due_rule: 'offset_days' | 'fixed_day';
  due_value: number;
  limit: number | null;
  last4: string | null;
  rate_bp: number | null;
  min_payment_bp: number | null;
  parent_card_id: string | null;
  tax_profile: 'individual' | 'commercial';
  program: string | null;
  network: string | null;
  gradient?: string;
}

export interface OverdraftDraft {
  id: string;
  banka: BankRow | null;
  name: string;
  limit: number;
  /** Today's drawn balance, 0 or more. */
  used: number;
  rate_bp: number;
  charge_frequency: 'monthly' | 'quarterly' | 'yearly';
  today: IsoDate;
}

export interface LoanDraft {
  id: string;
  banka: BankRow | null;
  name: string;
  installment_amount: number;
  first_date: IsoDate;
  count: number;
  rate_bp: number | null;
  principal: number | null;
  drawn_on: IsoDate | null;
}

export interface ChequeOrNoteDraft {
  id: string;
  kind: 'cheque' | 'note';
  amount: number;
  due: IsoDate;
  counterparty: string;
  banka: BankRow | null;
  /** The number printed on the cheque or note, or null. */
  number: string | null;
}

export interface InstallmentDraft {
  id: string;
  name: string;
  amount: number;
  count: number;
  first_date: IsoDate;
  /** A card's source id, or "bank" for a purchase not made by card. */
  source_id: string;
}

export interface RecurringDraft {
  id: string;
  name: string;
  amount: number;
  frequency: 'monthly' | 'quarterly' | 'yearly';
  first_date: IsoDate;
  end_date: IsoDate | null;
  /** A card's source id, "bank" or "cash". */
  source_id: string;
  category: string | null;
  degisken: boolean;
}

export type DebtTerm =
  | { kind: 'open' }
  | { kind: 'single'; date: IsoDate }
  | { kind: 'installments'; installment_amount: number; count: number; first_date: IsoDate };

export interface PersonalDebtDraft {
  id: string;
  person: string;
  principal: number;
  unit: Unit;
  rate_bp: number | null;
  vade: DebtTerm;
}

/** The card face backgrounds new cards without a bank colour walk through. */
export const GRADIENT_CSS_LIST: readonly string[] = bankGradients.map((g) => g.css);

const BANK_FIELDS = ['bank_id', 'bank', 'color'] as const;

/**
 * The label fields each builder writes, by the kind of item it builds. An edit
 * replaces them as a group, so that a bank, category or number the user
 * removed does not come back from the old label; fields another kind's form
 * writes (an installment's category, say) are not the edit's to remove.
 */
export const BUILDER_LABEL_FIELDS = {
  card: ['name', ...BANK_FIELDS, 'last4', 'program', 'network', 'gradient'],
  overdraft: ['name', ...BANK_FIELDS, 'kmh_limit'],
  loan: ['name', ...BANK_FIELDS],
  cheque: ['name', ...BANK_FIELDS, 'number'],
  note: ['name', ...BANK_FIELDS, 'number'],
  installment: ['name'],
  recurring: ['name', 'category', 'degisken'],
  personal_debt: ['name'],
} as const satisfies Record<string, readonly (keyof Label)[]>;

export type BuiltKind = keyof typeof BUILDER_LABEL_FIELDS;

/** The state with a newly added item's label dated the day it was added. */
export function datedAsAdded(state: AppState, id: string, day: IsoDate): AppState {
  return { ...state, labels: touchLabel(state.labels, id, day) };
}

export function appendItems(state: AppState, id: string, label: Label, entries: NewEntries): AppState {
  const portfolio: Portfolio = { ...state.portfolio };
  for (const key of Object.keys(entries) as (keyof NewEntries)[]) {
    const added = entries[key];
    if (added) (portfolio as Record<keyof NewEntries, unknown[]>)[key] = [...(portfolio[key] ?? []), ...added];
  }
  const labels = new Map(state.labels);
  labels.set(id, label);
  return { portfolio, labels };
}

export function nextDefaultGradient(labels: Labels): string {
  let withGradient = 0;
  for (const label of labels.values()) if (label.gradient) withGradient += 1;
  return GRADIENT_CSS_LIST[withGradient % GRADIENT_CSS_LIST.length]!;
}

export function bankLabelFields(banka: BankRow | null): Pick<Label, 'bank_id' | 'bank' | 'color'> {
  if (!banka) return {};
  return banka.color ? { bank_id: banka.id, bank: banka.name, color: banka.color } : { bank_id: banka.id, bank: banka.name };
}

export function addCard(state: AppState, d: CardDraft): AppState {
  const entry: CardEntry = {
    account: {
      source_id: d.id,
      limit: d.limit,
      parent_card_id: d.parent_card_id,
      tax_profile: d.tax_profile,
      ...(d.min_payment_bp !== null ? { min_payment_bp: d.min_payment_bp } : {}),
      terms: [{ statement_day: d.statement_day, due_rule: d.due_rule, due_value: d.due_value, valid_from: null }],
      statements: [],
    },
    ...(d.rate_bp !== null ? { rates: [{ rate_monthly_bp: d.rate_bp, valid_from: null }] } : {}),
  };
  const label: Label = {
    name: d.name,
    ...bankLabelFields(d.banka),
    ...(d.last4 ? { last4: d.last4 } : {}),
    ...(d.program ? { program: d.program } : {}),
    ...(d.network ? { network: d.network } : {}),
    gradient: d.gradient || bankGradient(d.banka?.id) || nextDefaultGradient(state.labels),
  };
  return appendItems(state, d.id, label, { cards: [entry] });
}

export function addOverdraft(state: AppState, d: OverdraftDraft): AppState {
  const entry: OverdraftEntry = {
    account: {
      source_id: d.id,
      tax_profile: 'individual',
      terms: [defaultOverdraftTerms(d.charge_frequency, d.today)],
      balance: d.used,
      rates: [{ rate_monthly_bp: d.rate_bp, valid_from: null }],
    },
  };
  // The limit of an overdraft account lives on its label: no calculation uses it.
  const label: Label = { name: d.name, ...bankLabelFields(d.banka), kmh_limit: d.limit };
  return appendItems(state, d.id, label, { overdrafts: [entry] });
}

/** The loan a draft describes, as `addLoan` appends it. */
export function loanFromDraft(d: LoanDraft): Loan {
  return {
    id: d.id,
    principal: d.principal,
    installment_amount: d.installment_amount,
    count: d.count,
    first_date: d.first_date,
    frequency: 'monthly',
    drawn_on: d.drawn_on,
    tax_profile: 'individual',
    rates: d.rate_bp !== null ? [{ rate_monthly_bp: d.rate_bp, valid_from: d.drawn_on ?? d.first_date, installment_amount: null }] : [],
    balance_snapshots: [],
    early_close_fee_bp: null,
  };
}

export function addLoan(state: AppState, d: LoanDraft): AppState {
  return appendItems(state, d.id, { name: d.name, ...bankLabelFields(d.banka) }, { loans: [loanFromDraft(d)] });
}

export function addChequeOrNote(state: AppState, d: ChequeOrNoteDraft): AppState {
  const counterparty = d.counterparty.trim();
  const obligation: Obligation = {
    id: d.id,
    kind: d.kind,
    name: counterparty,
    source_id: null,
    amount: d.amount,
    first_date: d.due,
    frequency: 'monthly',
    count: 1,
    end_date: null,
    billed_count: null,
  };
  const number = d.number?.trim();
  const label: Label = { name: counterparty, ...bankLabelFields(d.banka), ...(number ? { number } : {}) };
  return appendItems(state, d.id, label, { obligations: [obligation] });
}

export function addInstallment(state: AppState, d: InstallmentDraft): AppState {
  const obligation: Obligation = {
    id: d.id,
    kind: 'installment',
    name: d.name,
    source_id: d.source_id,
    amount: d.amount,
    first_date: d.first_date,
    frequency: 'monthly',
    count: d.count,
    end_date: null,
    billed_count: null,
  };
  return appendItems(state, d.id, { name: d.name }, { obligations: [obligation] });
}

export function addRecurring(state: AppState, d: RecurringDraft): AppState {
  const obligation: Obligation = {
    id: d.id,
    kind: 'recurring',
    name: d.name,
    source_id: d.source_id,
    amount: d.amount,
    first_date: d.first_date,
    frequency: d.frequency,
    count: null,
    end_date: d.end_date,
    billed_count: null,
  };
  const label: Label = { name: d.name, ...(d.category ? { category: d.category } : {}), degisken: d.degisken === true };
  return appendItems(state, d.id, label, { obligations: [obligation] });
}

export function personalDebtFromDraft(d: PersonalDebtDraft): PersonalDebtEntry {
  const base = { id: d.id, unit: d.unit, principal: d.principal, counterparty: d.person };
  const rate = d.rate_bp !== null ? { interest_rate_bp: d.rate_bp } : {};
  const v = d.vade;
  const schedule =
    v.kind === 'open'
      ? { open_ended: true }
      : v.kind === 'single'
        ? { open_ended: false, installment_amount: d.principal, count: 1, first_date: v.date, frequency: 'monthly' as const }
        : {
            open_ended: false,
            installment_amount: v.installment_amount,
            count: v.count,
            first_date: v.first_date,
            frequency: 'monthly' as const,
          };
  return { debt: { ...base, ...schedule, ...rate }, payments: [] };
}

export function addPersonalDebt(state: AppState, d: PersonalDebtDraft): AppState {
  return appendItems(state, d.id, { name: d.person }, { personal_debts: [personalDebtFromDraft(d)] });
}
