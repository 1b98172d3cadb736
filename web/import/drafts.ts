// One import draft per complete row, by the row's kind: what the kind needs,
// what it lacks, and the values the forms would refuse for it.

import { addMonths, monthOf, personalDebtInstallmentAmounts, statementDateInMonth, type IsoDate, type Money } from '../engine';
import { nextDayOnOrAfter } from './day-cell';
import type {
  ImportBalance,
  ImportDraft,
  ImportField,
  ImportKind,
  ImportObligation,
  ImportOptions,
  ImportSource,
  RowIssue,
  RowValues,
} from './types';

export interface DraftResult {
  draft: ImportDraft | null;
  /** Fields the kind needs and the row lacks, in the order of the checks. */
  missing: ImportField[];
  /** Values the kind's forms would refuse; a draft carrying them would be stored but could not be edited or computed. */
  issues: RowIssue[];
}

// The largest installment counts the edit forms accept, by kind.
const MAX_COUNT: Partial<Record<ImportKind, number>> = { loan: 480, installment: 120, personal_debt: 240 };

/** The first date of a row: its first date, else its due date, else the next fixed due day. */
function rowFirstDate(values: RowValues, today: IsoDate): IsoDate | null {
  if (values.first_date !== null) return values.first_date;
  if (values.due_date !== null) return values.due_date;
  if (values.due_rule === 'fixed_day' && values.due_value !== null) return nextDayOnOrAfter(today, values.due_value);
  return null;
}

/** The latest statement date on or before today, without a business-day shift. */
function latestStatementDate(statementDay: number, today: IsoDate): IsoDate {
  const thisMonth = statementDateInMonth(statementDay, monthOf(today));
  return thisMonth <= today ? thisMonth : statementDateInMonth(statementDay, addMonths(monthOf(today), -1));
}

function balanceOf(amount: Money | null, today: IsoDate): ImportBalance | null {
  return amount === null ? null : { amount, as_of: today, entered_by: 'import', status: 'unverified' };
}

export function draftFromRow(kind: ImportKind, values: RowValues, options: Pick<ImportOptions, 'unit_id' | 'today'>): DraftResult {
  const { unit_id, today } = options;
  const missing: ImportField[] = [];
  const issues: RowIssue[] = [];
  const need = (value: unknown, field: ImportField): void => {
    if (value === null) missing.push(field);
  };
  // A required amount of 0 would be stored though every form refuses it.
  const needAboveZero = (value: Money | null, field: ImportField): void => {
    if (value !== null && value <= 0) issues.push({ field, code: 'invalid' });
  };
  const countWithinForm = (): void => {
    const max = MAX_COUNT[kind];
    if (values.count !== null && max !== undefined && values.count > max) issues.push({ field: 'count', code: 'invalid' });
  };
  const result = (draft: ImportDraft | null): DraftResult => ({
    draft: missing.length === 0 && issues.length === 0 ? draft : null,
    missing,
    issues,
  });
  const obligation = (fields: Partial<ImportObligation> & Pick<ImportObligation, 'kind'>): ImportObligation => ({
    name: values.name,
    bank_name: values.bank,
    counterparty: values.counterparty,
    unit: values.unit,
    principal: values.principal,
    installment_amount: values.installment_amount,
    count: values.count,
    first_date: null,
    frequency: 'monthly',
    end_date: null,
    open_ended: false,
    rate_monthly_bp: values.rate_monthly_bp,
    drawn_on: null,
    ...fields,
  });
  const source = (type: ImportSource['type']): ImportSource => ({
    type,
    bank_name: values.bank,
    name: values.name ?? values.bank,
    last4: values.last4,
    limit: values.limit,
  });

  switch (kind) {
    case 'card': {
      need(values.bank, 'bank');
      need(values.statement_day, 'statement_day');
      if (values.due_rule === null && values.due_date === null) missing.push('due_value');
      if (values.minimum !== null) need(values.amount, 'amount');
      const statementDay = values.statement_day;
      if (statementDay === null) return result(null);
      return result({
        kind,
        unit_id,
        source: source('card'),
        terms: { statement_day: statementDay, due_rule: values.due_rule, due_value: values.due_value, valid_from: null },
        statement:
          values.amount === null
            ? null
            : {
                period_end: latestStatementDate(statementDay, today),
                statement_amount: values.amount,
                minimum_amount: values.minimum,
                due_date: values.due_date,
                entered_by: 'import',
                status: 'exact',
              },
      });
    }
    case 'overdraft':
      need(values.bank, 'bank');
      return result({ kind, unit_id, source: source('overdraft'), balance: balanceOf(values.amount, today) });
    case 'loan':
    case 'installment': {
      const name = values.name ?? values.bank;
      need(name, 'name');
      need(values.installment_amount, 'installment_amount');
      need(values.count, 'count');
      const first_date = rowFirstDate(values, today);
      need(first_date, 'first_date');
      needAboveZero(values.installment_amount, 'installment_amount');
      countWithinForm();
      return result({
        kind,
        unit_id,
        obligation: obligation({ kind, name, first_date, open_ended: false }),
        balance: balanceOf(values.amount, today),
      });
    }
    case 'cheque':
    case 'note': {
      // The identity becomes the item's name; last four digits alone name no one.
      const name = values.name ?? values.counterparty ?? values.bank;
      need(name, 'counterparty');
      const amountField = values.principal !== null ? 'principal' : 'amount';
      const amount = values.principal ?? values.amount;
      need(amount, 'amount');
      const first_date = values.first_date ?? values.due_date;
      need(first_date, 'due_value');
      needAboveZero(amount, amountField);
      return result({
        kind,
        unit_id,
        obligation: obligation({ kind, name, principal: amount, installment_amount: amount, count: 1, first_date, open_ended: false }),
        balance: null,
      });
    }
    case 'personal_debt': {
      const name = values.counterparty ?? values.name;
      need(name, 'counterparty');
      const principalField = values.principal !== null ? 'principal' : 'amount';
      const principal = values.principal ?? values.amount;
      need(principal, 'amount');
      needAboveZero(principal, principalField);
      let fields: Partial<ImportObligation>;
      if (values.installment_amount === null) {
        const first_date = values.first_date ?? values.due_date;
        fields = first_date === null ? { open_ended: true } : { first_date, open_ended: false, count: 1 };
      } else {
        need(values.count, 'count');
        const first_date = rowFirstDate(values, today);
        need(first_date, 'first_date');
        needAboveZero(values.installment_amount, 'installment_amount');
        countWithinForm();
        if (principal !== null && values.count !== null && issues.length === 0 && !installmentsFit(principal, values.installment_amount, values.count)) {
          issues.push({ field: 'installment_amount', code: 'invalid' });
        }
        fields = { installment_amount: values.installment_amount, first_date, open_ended: false };
      }
      return result({
        kind,
        unit_id,
        obligation: obligation({ kind, name, principal, ...fields }),
        balance: null,
      });
    }
    case 'recurring': {
      const name = values.name ?? values.bank;
      need(name, 'name');
      const amountField = values.installment_amount !== null ? 'installment_amount' : 'amount';
      const amount = values.installment_amount ?? values.amount;
      need(amount, 'installment_amount');
      const first_date = rowFirstDate(values, today);
      need(first_date, 'due_value');
      needAboveZero(amount, amountField);
      return result({
        kind,
        unit_id,
        obligation: obligation({ kind, name, installment_amount: amount, count: null, open_ended: true, first_date }),
        balance: null,
      });
    }
  }
}

/**
 * Whether count − 1 installments of the amount leave a last installment above
 * zero; a debt that does not would make every schedule computation fail.
 */
function installmentsFit(principal: Money, installment: Money, count: number): boolean {
  try {
    personalDebtInstallmentAmounts({ principal, installment_amount: installment, count });
    return true;
  } catch (err) {
    if (err instanceof RangeError) return false;
    throw err;
  }
}
