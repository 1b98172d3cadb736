// The stored form of the portfolio. The vault keeps flat records {entity, id,
// data}; these two functions map the in-memory portfolio to them before every
// save and back after every load, so the shapes written here are the program's
// stored format.
//
// Writing is deterministic: the same portfolio always gives the same records,
// and a portfolio read back from records gives those records again. The bridge
// sends only records whose data changed, and the vault refuses any change to a
// stored payment, so a derived payment that came out different on a later
// save would make every save from then on fail. Fields that may be null are
// therefore always written (null when the portfolio lacks them), and every
// boolean is written as a boolean.
//
// Tables are Maps: record ids come from imports and other devices, and in a
// Map an id such as "__proto__" or "12" is just another key kept in order.

import type { CustomHoliday } from './business-days';
import {
  checkStoredCard,
  checkStoredFxRate,
  checkStoredHoliday,
  checkStoredLoan,
  checkStoredObligation,
  checkStoredOverdraft,
  checkStoredPersonalDebt,
} from './record-checks';
import { compareText } from './dates';
import { itemIdOf, itemIdOfPassing } from './item-id';
import type { Payment } from './payments';
import { makeMarkPaid, uniquePaymentsById } from './payments';
import type {
  BalanceSnapshot,
  CardAccount,
  CardEntry,
  CardInstallment,
  CardTerms,
  DebtPayment,
  FxRate,
  Loan,
  LoanRateRow,
  Obligation,
  OverdraftAccount,
  OverdraftCharge,
  OverdraftEntry,
  OverdraftPeriod,
  OverdraftTerms,
  Owner,
  PersonalDebt,
  PersonalDebtEntry,
  Portfolio,
  RateRow,
  Statement,
} from './portfolio';
import type { TaxProfile } from './rules';

export type RecordData = Record<string, unknown>;
export type RecordTable = Map<string, RecordData>;

export interface RecordTables {
  tables: Map<string, RecordTable>;
  payments: readonly Payment[];
}

// Entities in the order the writer first fills them.
export const recordEntities = [
  'sources',
  'card_terms',
  'statements',
  'obligations',
  'balance_snapshots',
  'rates',
  'overdraft_terms',
  'overdraft_charges',
  'overdraft_periods',
  'owners',
  'fx_rates',
  'holidays',
] as const;

export type RecordEntity = (typeof recordEntities)[number];

// A loan without a first date dates its settled installments here.
const UNDATED_PAYMENT_DAY = '1900-01-01';

// Within one list the first row with a key keeps it; each later row with the
// same key gets "|1", "|2", ... in list order.
export function keyedWithSuffix<T>(list: readonly T[], keyOf: (item: T) => string): { item: T; id: string }[] {
  const seen = new Map<string, number>();
  return list.map((item) => {
    const key = keyOf(item);
    const earlier = seen.get(key) ?? 0;
    seen.set(key, earlier + 1);
    return { item, id: earlier === 0 ? key : `${key}|${earlier}` };
  });
}

/** A row of a dated series, as `datedRowOf` reads it. */
export interface DatedRow {
  /** The series: the entity and the item (and, for rates, the kind) its rows belong to. */
  series: string;
  /** The day the row holds from; null: from the start. */
  from: string | null;
}

/**
 * The series of a record this program writes for a dated row: a card's or
 * an overdraft account's terms, or one item's rates of one kind. Each row of
 * a series is the same terms or rate, as in force from its own day until the
 * next row's; its id holds that day, so a change from another day is a row
 * under a new id. Null for a record of any other entity.
 */
export function datedRowOf(entity: string, data: RecordData): DatedRow | null {
  const from = typeof data.valid_from === 'string' ? data.valid_from : null;
  switch (entity) {
    case 'card_terms':
    case 'overdraft_terms':
      return { series: JSON.stringify([entity, data.source_id]), from };
    case 'rates':
      return { series: JSON.stringify([entity, data.target_type, data.target_id, data.kind]), from };
    default:
      return null;
  }
}

function nonEmpty(text: string | null | undefined): text is string {
  return typeof text === 'string' && text !== '';
}

// ---- Writing ----

class TableWriter {
  readonly tables = new Map<string, RecordTable>(recordEntities.map((entity) => [entity, new Map()]));

  // A later row with the same id replaces the earlier one.
  put(entity: RecordEntity, id: string, data: RecordData): void {
    this.tables.get(entity)!.set(id, data);
  }

  setOwner(entity: RecordEntity, id: string, ownerId: string | undefined): void {
    if (!nonEmpty(ownerId)) return;
    const data = this.tables.get(entity)!.get(id);
    if (data) data.owner_id = ownerId;
  }
}

type TargetType = 'source' | 'obligation';

function writeSnapshots(out: TableWriter, targetType: TargetType, targetId: string, list: readonly BalanceSnapshot[]): void {
  for (const { item, id } of keyedWithSuffix(list, (snapshot) => `${targetId}|snap|${snapshot.as_of}`)) {
    out.put('balance_snapshots', id, {
      target_type: targetType,
      target_id: targetId,
      as_of: item.as_of,
      amount: item.amount,
      entered_by: item.entered_by,
    });
  }
}

function writeRates(out: TableWriter, targetType: TargetType, targetId: string, kind: string, list: readonly RateRow[]): void {
  for (const { item, id } of keyedWithSuffix(list, (row) => `${targetId}|rate|${kind}|${row.valid_from ?? 'start'}`)) {
    out.put('rates', id, {
      target_type: targetType,
      target_id: targetId,
      kind,
      rate_monthly_bp: item.rate_monthly_bp,
      valid_from: item.valid_from ?? null,
    });
  }
}

function obligationData(obligation: Obligation): RecordData {
  return {
    kind: obligation.kind,
    name: obligation.name ?? null,
    source_id: obligation.source_id ?? null,
    unit: 'TRY',
    installment_amount: obligation.amount ?? null,
    first_date: obligation.first_date ?? null,
    frequency: obligation.frequency ?? 'monthly',
    count: obligation.count ?? null,
    end_date: obligation.end_date ?? null,
    billed_count: obligation.billed_count ?? null,
  };
}

// An installment purchase kept on the card is stored as an installment plan
// paid by that card.
function cardInstallmentData(cardId: string, installment: CardInstallment): RecordData {
  return obligationData({
    id: installment.obligation_id,
    kind: 'installment',
    source_id: cardId,
    amount: installment.installment_amount,
    first_date: installment.first_date,
    frequency: 'monthly',
    count: installment.count,
    end_date: null,
    billed_count: installment.billed_count,
  });
}

function writeCard(out: TableWriter, entry: CardEntry): void {
  const account = entry.account;
  const id = account.source_id;
  out.put('sources', id, {
    type: 'card',
    limit: account.limit ?? null,
    parent_card_id: account.parent_card_id ?? null,
    tax_profile: account.tax_profile ?? null,
    min_payment_bp: account.min_payment_bp ?? null,
    inactive: account.inactive === true,
  });
  for (const { item, id: termsId } of keyedWithSuffix(account.terms, (row) => `${id}|terms|${row.valid_from ?? 'start'}`)) {
    out.put('card_terms', termsId, {
      source_id: id,
      statement_day: item.statement_day,
      due_rule: item.due_rule ?? null,
      due_value: item.due_value ?? null,
      valid_from: item.valid_from ?? null,
    });
  }
  for (const statement of account.statements) {
    out.put('statements', statement.id, {
      source_id: id,
      period_start: statement.period_start ?? null,
      period_end: statement.period_end ?? null,
      statement_amount: statement.statement_amount,
      minimum_amount: statement.minimum_amount ?? null,
      due_date: statement.due_date ?? null,
      entered_by: statement.entered_by,
    });
  }
  for (const installment of account.installments ?? []) {
    out.put('obligations', installment.obligation_id, cardInstallmentData(id, installment));
  }
  writeSnapshots(out, 'source', id, account.balance_snapshots ?? []);
  writeRates(out, 'source', id, 'contract', entry.rates ?? []);
}

function writeOverdraft(out: TableWriter, entry: OverdraftEntry): void {
  const account = entry.account;
  const id = account.source_id;
  out.put('sources', id, { type: 'overdraft', tax_profile: account.tax_profile, balance: account.balance });
  for (const { item, id: termsId } of keyedWithSuffix(account.terms, (row) => `${id}|terms|${row.valid_from}`)) {
    out.put('overdraft_terms', termsId, {
      source_id: id,
      charge_frequency: item.charge_frequency,
      charge_day: item.charge_day,
      anchor_month: item.anchor_month ?? null,
      valid_from: item.valid_from,
    });
  }
  writeSnapshots(out, 'source', id, account.balance_snapshots ?? []);
  for (const charge of account.charges ?? []) {
    out.put('overdraft_charges', `${id}|charge|${charge.charge_date}`, {
      source_id: id,
      charge_date: charge.charge_date,
      computed_amount: charge.computed_amount ?? null,
      charged_amount: charge.charged_amount ?? null,
      capitalized: charge.capitalized === true,
      paid_from: charge.paid_from ?? null,
    });
  }
  for (const period of entry.periods ?? []) {
    out.put('overdraft_periods', `${id}|period|${period.charge_date}`, {
      source_id: id,
      charge_date: period.charge_date,
      period_start: period.period_start ?? null,
      days: period.days ?? null,
    });
  }
  writeRates(out, 'source', id, 'overdraft', account.rates);
}

// Installments 1 to paid_count as settled without an amount: the paid count
// lives only in memory and is derived again from these after a load.
function loanPaidRecords(loan: Loan): Payment[] {
  const records: Payment[] = [];
  for (let n = 1; n <= (loan.paid_count ?? 0); n++) {
    records.push(
      makeMarkPaid({
        id: `${loan.id}|paid|${n}`,
        target_type: 'obligation_item',
        target_id: itemIdOf({ kind: 'installment', obligation_id: loan.id, number: n }),
        paid_on: loan.first_date ?? UNDATED_PAYMENT_DAY,
      }),
    );
  }
  return records;
}

function writeLoan(out: TableWriter, loan: Loan): void {
  const id = loan.id;
  out.put('obligations', id, {
    kind: 'loan',
    source_id: null,
    unit: 'TRY',
    principal: loan.principal ?? null,
    installment_amount: loan.installment_amount ?? null,
    count: loan.count,
    first_date: loan.first_date ?? null,
    frequency: loan.frequency ?? 'monthly',
    drawn_on: loan.drawn_on ?? null,
    tax_profile: loan.tax_profile ?? 'individual',
    early_close_fee_bp: loan.early_close_fee_bp ?? null,
  });
  for (const { item, id: rateId } of keyedWithSuffix(loan.rates, (row) => `${id}|rate|contract|${row.valid_from}`)) {
    out.put('rates', rateId, {
      target_type: 'obligation',
      target_id: id,
      kind: 'contract',
      rate_monthly_bp: item.rate_monthly_bp,
      valid_from: item.valid_from,
      installment_amount: item.installment_amount ?? null,
    });
  }
  writeSnapshots(out, 'obligation', id, loan.balance_snapshots);
}

function writePersonalDebt(out: TableWriter, debt: PersonalDebt): void {
  out.put('obligations', debt.id, {
    kind: 'personal_debt',
    source_id: null,
    unit: debt.unit,
    principal: debt.principal,
    open_ended: debt.open_ended === true,
    installment_amount: debt.installment_amount ?? null,
    count: debt.count ?? null,
    first_date: debt.first_date ?? null,
    frequency: debt.frequency ?? null,
    interest_rate: debt.interest_rate_bp ?? null,
    counterparty: debt.counterparty ?? null,
  });
}

// One payment record per debt payment, exactly these six fields: a payment
// entered without an id gets one made of its own figures, so it comes out the
// same on every save.
function debtPaymentRecords(entry: PersonalDebtEntry): Payment[] {
  const debtId = entry.debt.id;
  const keyOf = (payment: DebtPayment): string =>
    nonEmpty(payment.id) ? payment.id : `${debtId}|pay|${payment.item_number ?? 'debt'}|${payment.paid_on}|${payment.amount}`;
  return keyedWithSuffix(entry.payments, keyOf).map(({ item, id }) => ({
    id,
    target_type: 'obligation_item',
    target_id:
      item.item_number == null ? debtId : itemIdOf({ kind: 'installment', obligation_id: debtId, number: item.item_number }),
    paid_on: item.paid_on,
    kind: 'other',
    amount: item.amount,
  }));
}

export function portfolioToTables(portfolio: Portfolio): RecordTables {
  const out = new TableWriter();
  const payments: Payment[] = [...(portfolio.payments ?? [])];
  const cards = portfolio.cards ?? [];
  const overdrafts = portfolio.overdrafts ?? [];
  const loans = portfolio.loans ?? [];
  const obligations = portfolio.obligations ?? [];
  const debts = portfolio.personal_debts ?? [];

  for (const entry of cards) writeCard(out, entry);
  for (const entry of overdrafts) writeOverdraft(out, entry);
  // A settled-installment record already in the payment list was stored
  // before and is never derived again: payments are append-only, and one
  // re-derived under a since-edited first date would differ from the stored
  // copy, which the vault refuses to change.
  const storedIds = new Set(payments.map((p) => p.id));
  for (const loan of loans) {
    writeLoan(out, loan);
    for (const record of loanPaidRecords(loan)) if (!storedIds.has(record.id)) payments.push(record);
  }
  for (const obligation of obligations) out.put('obligations', obligation.id, obligationData(obligation));
  for (const entry of debts) {
    writePersonalDebt(out, entry.debt);
    payments.push(...debtPaymentRecords(entry));
  }

  if (portfolio.owners) {
    portfolio.owners.forEach((owner, position) => {
      const data: RecordData = { name: owner.name, color: owner.color ?? null, archived: owner.archived === true, position };
      // Written only when set, so that the records of live profiles stay as they were.
      if (nonEmpty(owner.silindi)) data.silindi = owner.silindi;
      out.put('owners', owner.id, data);
    });
  }
  for (const entry of cards) out.setOwner('sources', entry.account.source_id, entry.owner_id);
  for (const entry of overdrafts) out.setOwner('sources', entry.account.source_id, entry.owner_id);
  for (const loan of loans) out.setOwner('obligations', loan.id, loan.owner_id);
  for (const obligation of obligations) out.setOwner('obligations', obligation.id, obligation.owner_id);
  for (const entry of debts) out.setOwner('obligations', entry.debt.id, entry.owner_id);

  for (const { item, id } of keyedWithSuffix(portfolio.fx_rates ?? [], (rate) => `${rate.unit}|${rate.as_of}|${rate.source}`)) {
    out.put('fx_rates', id, {
      unit: item.unit,
      rate_try: item.rate_try,
      as_of: item.as_of,
      source: item.source,
      source_ref: item.source_ref ?? null,
    });
  }
  for (const { item, id } of keyedWithSuffix(portfolio.custom_holidays ?? [], (holiday) => `custom|${holiday.date}`)) {
    out.put('holidays', id, {
      date: item.date,
      name: item.name ?? null,
      kind: 'custom',
      half_day: false,
      closes_banks: item.closes_banks === true,
    });
  }
  return { tables: out.tables, payments };
}

// ---- Reading ----

// Only the record's own members count: a stored object is plain data.
function member(data: RecordData, field: string): unknown {
  return Object.hasOwn(data, field) ? data[field] : undefined;
}

export function requireText(data: RecordData, field: string): string {
  const value = member(data, field);
  if (typeof value !== 'string') throw new RangeError(`${field} metin olmalı`);
  return value;
}

export function optionalText(data: RecordData, field: string): string | null {
  const value = member(data, field);
  return value === null || value === undefined ? null : requireText(data, field);
}

export function requireNumber(data: RecordData, field: string): number {
  const value = member(data, field);
  if (typeof value !== 'number') throw new RangeError(`${field} sayı olmalı`);
  return value;
}

export function optionalNumber(data: RecordData, field: string): number | null {
  const value = member(data, field);
  return value === null || value === undefined ? null : requireNumber(data, field);
}

type Row = [id: string, data: RecordData];

const byRowId = (a: Row, b: Row): number => compareText(a[0], b[0]);

// A table's rows in id order. The vault lists them in that order already, so
// they are sorted only when some row is out of place.
function rowsOf(tables: RecordTables['tables'], entity: RecordEntity): Row[] {
  const table = tables.get(entity);
  if (!table) return [];
  const rows = [...table.entries()];
  for (let i = 1; i < rows.length; i++) {
    if (rows[i - 1]![0] > rows[i]![0]) return rows.sort(byRowId);
  }
  return rows;
}

// The rows of items in `compareRecordIds` order, each id's form told once
// rather than at every comparison.
function itemRowsOf(tables: RecordTables['tables'], entity: RecordEntity): Row[] {
  const rows = rowsOf(tables, entity);
  const timeOrdered: Row[] = [];
  const others: Row[] = [];
  for (const row of rows) (TIME_ORDERED_ID.test(row[0]) ? timeOrdered : others).push(row);
  return timeOrdered.length === 0 ? rows : others.concat(timeOrdered);
}

// A time-ordered (version 7) UUID: the page gives new items such ids, so that
// their id order is the order they were added in.
const TIME_ORDERED_ID = /^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

/**
 * The order items are read back in: ids of any other form (random UUIDs of
 * older versions, the ids of imports and sample data) first, in id order,
 * then time-ordered ids in id order, which is the order they were added in.
 * An item added next thus stays last after a restart, as it was listed when
 * it was added.
 */
export function compareRecordIds(a: string, b: string): -1 | 0 | 1 {
  const timeA = TIME_ORDERED_ID.test(a);
  if (timeA !== TIME_ORDERED_ID.test(b)) return timeA ? 1 : -1;
  return compareText(a, b);
}

// The rows of an entity grouped by the item they belong to, each group in id
// order.
function groupBy(rows: readonly Row[], keyOf: (data: RecordData) => unknown): Map<unknown, Row[]> {
  const groups = new Map<unknown, Row[]>();
  for (const row of rows) {
    const key = keyOf(row[1]);
    const group = groups.get(key);
    if (group) group.push(row);
    else groups.set(key, [row]);
  }
  return groups;
}

const bySource = (data: RecordData): unknown => member(data, 'source_id');

function targetKey(targetType: unknown, targetId: unknown): string {
  return `${String(targetType)}\u0000${String(targetId)}`;
}

const byTarget = (data: RecordData): string => targetKey(member(data, 'target_type'), member(data, 'target_id'));

// The rows of one detail entity grouped by the item they belong to. Every
// group an item asks for is marked taken: what no item took belongs to no
// item this version read.
class RowGroups {
  private readonly taken = new Set<unknown>();

  constructor(
    readonly entity: RecordEntity,
    private readonly groups: Map<unknown, Row[]>,
  ) {}

  get(key: unknown): Row[] | undefined {
    this.taken.add(key);
    return this.groups.get(key);
  }

  untaken(): Row[] {
    const rows: Row[] = [];
    for (const [key, group] of this.groups) if (!this.taken.has(key)) rows.push(...group);
    return rows;
  }
}

interface DetailRows {
  cardTerms: RowGroups;
  statements: RowGroups;
  snapshots: RowGroups;
  rates: RowGroups;
  overdraftTerms: RowGroups;
  charges: RowGroups;
  periods: RowGroups;
}

// Each row read from its data (and id) without unpacking the pair: a load
// reads thousands of rows before the page's code has warmed up.
function readRows<T>(rows: readonly Row[], read: (data: RecordData, id: string) => T): T[] {
  const out: T[] = [];
  for (let i = 0; i < rows.length; i++) out.push(read(rows[i]![1], rows[i]![0]));
  return out;
}

function readSnapshots(rows: readonly Row[]): BalanceSnapshot[] {
  return readRows(rows, (data) => ({
    as_of: requireText(data, 'as_of'),
    amount: requireNumber(data, 'amount'),
    entered_by: requireText(data, 'entered_by') as BalanceSnapshot['entered_by'],
  }));
}

// The rate's kind is not consulted: the target's own rates are all of one kind.
function readRates(rows: readonly Row[]): RateRow[] {
  return readRows(rows, (data) => ({
    rate_monthly_bp: requireNumber(data, 'rate_monthly_bp'),
    valid_from: optionalText(data, 'valid_from'),
  }));
}

function readCardTerms(rows: readonly Row[]): CardTerms[] {
  return readRows(rows, (data) => ({
    statement_day: requireNumber(data, 'statement_day'),
    due_rule: optionalText(data, 'due_rule') as CardTerms['due_rule'],
    due_value: optionalNumber(data, 'due_value'),
    valid_from: optionalText(data, 'valid_from'),
  }));
}

function readStatements(rows: readonly Row[]): Statement[] {
  return readRows(rows, (data, id) => ({
    id,
    period_start: optionalText(data, 'period_start'),
    period_end: optionalText(data, 'period_end'),
    due_date: optionalText(data, 'due_date'),
    statement_amount: requireNumber(data, 'statement_amount'),
    minimum_amount: optionalNumber(data, 'minimum_amount'),
    entered_by: requireText(data, 'entered_by') as Statement['entered_by'],
  }));
}

function withOwner<T extends { owner_id?: string }>(item: T, data: RecordData): T {
  const ownerId = optionalText(data, 'owner_id');
  if (ownerId !== null) item.owner_id = ownerId;
  return item;
}

function readCard(id: string, data: RecordData, details: DetailRows): CardEntry {
  const account: CardAccount = {
    source_id: id,
    limit: optionalNumber(data, 'limit'),
    parent_card_id: optionalText(data, 'parent_card_id'),
    terms: readCardTerms(details.cardTerms.get(id) ?? []),
    statements: readStatements(details.statements.get(id) ?? []),
  };
  const taxProfile = optionalText(data, 'tax_profile');
  if (taxProfile !== null) account.tax_profile = taxProfile as TaxProfile;
  const minPayment = optionalNumber(data, 'min_payment_bp');
  if (minPayment !== null) account.min_payment_bp = minPayment;
  if (member(data, 'inactive') === true) account.inactive = true;
  const snapshots = readSnapshots(details.snapshots.get(targetKey('source', id)) ?? []);
  if (snapshots.length > 0) account.balance_snapshots = snapshots;
  const rates = readRates(details.rates.get(targetKey('source', id)) ?? []);
  return withOwner<CardEntry>({ account, rates }, data);
}

function readOverdraft(id: string, data: RecordData, details: DetailRows): OverdraftEntry {
  const terms: OverdraftTerms[] = readRows(details.overdraftTerms.get(id) ?? [], (row) => ({
    charge_frequency: requireText(row, 'charge_frequency') as OverdraftTerms['charge_frequency'],
    charge_day: requireNumber(row, 'charge_day'),
    anchor_month: optionalNumber(row, 'anchor_month'),
    valid_from: requireText(row, 'valid_from'),
  }));
  const charges: OverdraftCharge[] = readRows(details.charges.get(id) ?? [], (row) => ({
    charge_date: requireText(row, 'charge_date'),
    computed_amount: optionalNumber(row, 'computed_amount'),
    charged_amount: optionalNumber(row, 'charged_amount'),
    capitalized: member(row, 'capitalized') === true,
    paid_from: optionalText(row, 'paid_from'),
  }));
  const periods: OverdraftPeriod[] = readRows(details.periods.get(id) ?? [], (row) => ({
    charge_date: requireText(row, 'charge_date'),
    period_start: optionalText(row, 'period_start'),
    days: optionalNumber(row, 'days'),
  }));
  const account: OverdraftAccount = {
    source_id: id,
    tax_profile: requireText(data, 'tax_profile') as TaxProfile,
    balance: requireNumber(data, 'balance'),
    terms,
    balance_snapshots: readSnapshots(details.snapshots.get(targetKey('source', id)) ?? []),
    rates: readRates(details.rates.get(targetKey('source', id)) ?? []),
    charges,
  };
  return withOwner<OverdraftEntry>({ account, periods }, data);
}

function readLoan(id: string, data: RecordData, details: DetailRows): Loan {
  const rates: LoanRateRow[] = readRows(details.rates.get(targetKey('obligation', id)) ?? [], (row) => ({
    rate_monthly_bp: requireNumber(row, 'rate_monthly_bp'),
    valid_from: requireText(row, 'valid_from'),
    installment_amount: optionalNumber(row, 'installment_amount'),
  }));
  const loan: Loan = {
    id,
    principal: optionalNumber(data, 'principal'),
    installment_amount: optionalNumber(data, 'installment_amount'),
    count: requireNumber(data, 'count'),
    first_date: optionalText(data, 'first_date'),
    frequency: (optionalText(data, 'frequency') ?? 'monthly') as Loan['frequency'],
    drawn_on: optionalText(data, 'drawn_on'),
    tax_profile: (optionalText(data, 'tax_profile') ?? 'individual') as TaxProfile,
    rates,
    balance_snapshots: readSnapshots(details.snapshots.get(targetKey('obligation', id)) ?? []),
    early_close_fee_bp: optionalNumber(data, 'early_close_fee_bp'),
  };
  return withOwner(loan, data);
}

function readObligation(id: string, kind: Obligation['kind'], data: RecordData): Obligation {
  const obligation: Obligation = { id, kind, source_id: null, amount: null, first_date: null, count: null, end_date: null, billed_count: null };
  const name = optionalText(data, 'name');
  if (name !== null) obligation.name = name;
  obligation.source_id = optionalText(data, 'source_id');
  obligation.amount = optionalNumber(data, 'installment_amount');
  obligation.first_date = optionalText(data, 'first_date');
  obligation.frequency = (optionalText(data, 'frequency') ?? 'monthly') as Obligation['frequency'];
  obligation.count = optionalNumber(data, 'count');
  obligation.end_date = optionalText(data, 'end_date');
  obligation.billed_count = optionalNumber(data, 'billed_count');
  return withOwner(obligation, data);
}

function readPersonalDebt(id: string, data: RecordData): PersonalDebtEntry {
  const debt: PersonalDebt = {
    id,
    unit: requireText(data, 'unit') as PersonalDebt['unit'],
    principal: requireNumber(data, 'principal'),
    open_ended: member(data, 'open_ended') === true,
  };
  const installmentAmount = optionalNumber(data, 'installment_amount');
  if (installmentAmount !== null) debt.installment_amount = installmentAmount;
  const count = optionalNumber(data, 'count');
  if (count !== null) debt.count = count;
  const interest = optionalNumber(data, 'interest_rate');
  if (interest !== null) debt.interest_rate_bp = interest;
  const firstDate = optionalText(data, 'first_date');
  if (firstDate !== null) debt.first_date = firstDate;
  if (member(data, 'frequency') === 'monthly') debt.frequency = 'monthly';
  const counterparty = optionalText(data, 'counterparty');
  if (counterparty !== null) debt.counterparty = counterparty;
  return withOwner<PersonalDebtEntry>({ debt, payments: [] }, data);
}

// Each debt's payments come back from the payment list: the payments with an
// amount that no reversal cancels, aimed at the debt itself or at one of its
// installments, in list order. The list may hold a payment more than once (the
// writer repeats the debt payments a load already placed in it; sync may bring
// a record twice): a debt takes each id once, as every payment reader does, or
// it would count the payment twice and store the copy under a new id.
function attachDebtPayments(entries: readonly PersonalDebtEntry[], payments: readonly Payment[]): void {
  const targets = new Map<string, { list: DebtPayment[]; item_number: number | null }>();
  for (const entry of entries) {
    const list = entry.payments as DebtPayment[];
    const debtId = entry.debt.id;
    if (!targets.has(debtId)) targets.set(debtId, { list, item_number: null });
    for (let n = 1; n <= (entry.debt.count ?? 0); n++) {
      const target = itemIdOfPassing({ kind: 'installment', obligation_id: debtId, number: n });
      if (!targets.has(target)) targets.set(target, { list, item_number: n });
    }
  }
  if (targets.size === 0) return;
  // Only the ids some copy of which is aimed at a debt are read further; the
  // copy kept of such an id is chosen among all its copies, wherever they aim.
  const reversed = new Set<string>();
  const aimed = new Set<string>();
  for (const payment of payments) {
    if (payment.kind === 'reversal' && typeof payment.reverses === 'string') reversed.add(payment.reverses);
    if (targets.has(payment.target_id)) aimed.add(payment.id);
  }
  if (aimed.size === 0) return;
  const listed = payments.filter((payment) => aimed.has(payment.id));
  const copies = uniquePaymentsById(listed);
  for (const { id } of listed) {
    const payment = copies.get(id);
    if (payment === undefined) continue;
    copies.delete(id);
    if (payment.amount === null || payment.amount === undefined || reversed.has(payment.id)) continue;
    const target = targets.get(payment.target_id);
    if (!target) continue;
    const debtPayment: DebtPayment = { id: payment.id, paid_on: payment.paid_on, amount: payment.amount };
    if (target.item_number !== null) debtPayment.item_number = target.item_number;
    target.list.push(debtPayment);
  }
}

// One owner stored without a position is fine; among several the position
// decides their order.
function readOwners(rows: readonly Row[], guard: Guard): Owner[] {
  const positioned: { owner: Owner; position: number }[] = [];
  for (const row of rows) {
    const [id, data] = row;
    guard(() => [['owners', [row]]], () => {
      const owner: Owner = { id, name: requireText(data, 'name'), color: optionalText(data, 'color') };
      if (member(data, 'archived') === true) owner.archived = true;
      const deleted = optionalText(data, 'silindi');
      if (deleted !== null) owner.silindi = deleted;
      const position = rows.length > 1 ? requireNumber(data, 'position') : (optionalNumber(data, 'position') ?? 0);
      positioned.push({ owner, position });
    });
  }
  return positioned.sort((a, b) => a.position - b.position).map((entry) => entry.owner);
}

function readFxRate(data: RecordData): FxRate {
  const rate: FxRate = {
    unit: requireText(data, 'unit') as FxRate['unit'],
    rate_try: requireNumber(data, 'rate_try'),
    as_of: requireText(data, 'as_of'),
    source: requireText(data, 'source') as FxRate['source'],
  };
  const sourceRef = optionalText(data, 'source_ref');
  if (sourceRef !== null) rate.source_ref = sourceRef;
  return rate;
}

function readHoliday(data: RecordData): CustomHoliday {
  const holiday: CustomHoliday = { date: requireText(data, 'date') };
  const name = optionalText(data, 'name');
  if (name !== null) holiday.name = name;
  holiday.closes_banks = member(data, 'closes_banks') === true;
  return holiday;
}

const OBLIGATION_KINDS = new Set<string>(['installment', 'recurring', 'cheque', 'note']);

/** A stored record the tolerant reader left out of the portfolio, and why. */
export interface SetAsideRecord {
  entity: string;
  id: string;
  reason: string;
}

export interface PortfolioRead {
  portfolio: Portfolio;
  /** In the order met; an item's own record first, then the records that belong to it. */
  setAside: SetAsideRecord[];
}

// `guard` runs the reading of one item; `rows` names everything stored for
// it, asked for only when the reading fails. The strict reader lets a failure
// through, the tolerant one sets the rows aside. `skip` is given the records
// of what this version does not show (a bank account, a holiday of another
// kind than custom, details whose item is gone): the strict reader leaves
// them out, the tolerant one sets them aside, so that they are kept as stored.
type ItemRows = readonly (readonly [string, readonly Row[] | undefined])[];
type Guard = (rows: () => ItemRows, read: () => void) => void;

interface Reading {
  guard: Guard;
  skip(rows: ItemRows, reason: string): void;
  /** The items' values are checked, as the strict reader leaves to the functions that use them. */
  checked: boolean;
}

const strictReading: Reading = { guard: (_rows, read) => read(), skip: () => {}, checked: false };

function reasonOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

function readTables(records: RecordTables, { guard, skip, checked }: Reading): Portfolio {
  const { tables } = records;
  const grouped = (entity: RecordEntity, keyOf: (data: RecordData) => unknown) => new RowGroups(entity, groupBy(rowsOf(tables, entity), keyOf));
  const details: DetailRows = {
    cardTerms: grouped('card_terms', bySource),
    statements: grouped('statements', bySource),
    snapshots: grouped('balance_snapshots', byTarget),
    rates: grouped('rates', byTarget),
    overdraftTerms: grouped('overdraft_terms', bySource),
    charges: grouped('overdraft_charges', bySource),
    periods: grouped('overdraft_periods', bySource),
  };
  const check = <T>(item: T, checkItem: (item: T) => void): T => {
    if (checked) checkItem(item);
    return item;
  };

  const cards: CardEntry[] = [];
  const overdrafts: OverdraftEntry[] = [];
  for (const row of itemRowsOf(tables, 'sources')) {
    const id = row[0];
    const data = row[1];
    const itemRows = (): ItemRows => {
      const source = targetKey('source', id);
      return [
        ['sources', [row]],
        ['card_terms', details.cardTerms.get(id)],
        ['statements', details.statements.get(id)],
        ['overdraft_terms', details.overdraftTerms.get(id)],
        ['overdraft_charges', details.charges.get(id)],
        ['overdraft_periods', details.periods.get(id)],
        ['balance_snapshots', details.snapshots.get(source)],
        ['rates', details.rates.get(source)],
      ];
    };
    guard(itemRows, () => {
      const type = requireText(data, 'type');
      if (type === 'card') cards.push(check(readCard(id, data, details), checkStoredCard));
      else if (type === 'overdraft') overdrafts.push(check(readOverdraft(id, data, details), checkStoredOverdraft));
      else if (type === 'bank_account') skip(itemRows(), `bu sürümde gösterilmeyen kaynak türü: ${type}`);
      else throw new RangeError(`bilinmeyen kaynak türü: ${type}`);
    });
  }

  const loans: Loan[] = [];
  const obligations: Obligation[] = [];
  const personalDebts: PersonalDebtEntry[] = [];
  for (const row of itemRowsOf(tables, 'obligations')) {
    const id = row[0];
    const data = row[1];
    const itemRows = (): ItemRows => {
      const target = targetKey('obligation', id);
      return [
        ['obligations', [row]],
        ['balance_snapshots', details.snapshots.get(target)],
        ['rates', details.rates.get(target)],
      ];
    };
    guard(itemRows, () => {
      const kind = requireText(data, 'kind');
      if (kind === 'loan') loans.push(check(readLoan(id, data, details), checkStoredLoan));
      else if (kind === 'personal_debt') personalDebts.push(check(readPersonalDebt(id, data), checkStoredPersonalDebt));
      else if (OBLIGATION_KINDS.has(kind)) {
        obligations.push(check(readObligation(id, kind as Obligation['kind'], data), checkStoredObligation));
      } else throw new RangeError(`bilinmeyen yükümlülük türü: ${kind}`);
    });
  }
  attachDebtPayments(personalDebts, records.payments);

  const fxRates: FxRate[] = [];
  for (const row of rowsOf(tables, 'fx_rates')) {
    guard(() => [['fx_rates', [row]]], () => fxRates.push(check(readFxRate(row[1]), checkStoredFxRate)));
  }
  const holidays: CustomHoliday[] = [];
  for (const row of rowsOf(tables, 'holidays')) {
    const kind = member(row[1], 'kind');
    if (kind !== 'custom') {
      skip([['holidays', [row]]], `bu sürümde gösterilmeyen tatil türü: ${String(kind)}`);
      continue;
    }
    guard(() => [['holidays', [row]]], () => holidays.push(check(readHoliday(row[1]), checkStoredHoliday)));
  }
  for (const groups of Object.values(details)) {
    const rows = groups.untaken();
    if (rows.length > 0) skip([[groups.entity, rows]], 'ait olduğu kayıt yok');
  }
  const ownerRows = rowsOf(tables, 'owners');

  const portfolio: Portfolio = {};
  if (ownerRows.length > 0) {
    const owners = readOwners(ownerRows, guard);
    if (owners.length > 0) portfolio.owners = owners;
  }
  return Object.assign(portfolio, {
    cards,
    overdrafts,
    loans,
    obligations,
    personal_debts: personalDebts,
    payments: records.payments,
    fx_rates: fxRates,
    custom_holidays: holidays,
  });
}

// Fails on the first bad field, with the field's name; nothing partial comes
// back.
export function tablesToPortfolio(records: RecordTables): Portfolio {
  return readTables(records, strictReading);
}

/** A stored data value that is an object: the only shape a record's data may have. */
export function isRecordData(value: unknown): value is RecordData {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * Reads every item that can be read and sets the others aside, each with
 * every record stored for it, instead of failing the whole read: a record of
 * a kind this version does not know, a field missing or of the wrong type, or
 * a value the engine cannot compute with (checked here, which the strict
 * reader leaves to the functions that use it). What this version reads but
 * does not show (bank accounts with their records, holidays of another kind
 * than custom, details whose item is gone) is set aside too. The portfolio
 * holds only what was read; what was set aside is for the caller to keep as
 * it is stored.
 */
export function readPortfolio(records: RecordTables): PortfolioRead {
  const setAside: SetAsideRecord[] = [];
  let tables = records.tables;
  for (const [entity, table] of records.tables) {
    table.forEach((data, id) => {
      if (!isRecordData(data)) setAside.push({ entity, id, reason: 'kayıt verisi nesne değil' });
    });
  }
  // Tables without the records whose data is no object, copied only when there are any.
  if (setAside.length > 0) {
    tables = new Map();
    for (const [entity, table] of records.tables) {
      tables.set(entity, new Map([...table].filter((row) => isRecordData(row[1]))));
    }
  }
  const skip = (rows: ItemRows, reason: string) => {
    for (const [entity, list] of rows) for (const [id] of list ?? []) setAside.push({ entity, id, reason });
  };
  const guard: Guard = (rows, read) => {
    try {
      read();
    } catch (failure) {
      skip(rows(), reasonOf(failure));
    }
  };
  const portfolio = readTables({ tables, payments: records.payments }, { guard, skip, checked: true });
  return { portfolio, setAside };
}
