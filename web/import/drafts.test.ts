import { describe, expect, it } from 'vitest';
import { draftFromRow } from './drafts';
import { emptyRowValues } from './row-values';
import type { ImportField, ImportKind, RowIssue, RowValues } from './types';

const TODAY = '2026-11-14';
const draft = (kind: ImportKind, values: Partial<RowValues>, today = TODAY) =>
  draftFromRow(kind, { ...emptyRowValues(), ...values }, { unit_id: 'kisisel', today });

describe('draftFromRow: cards and overdraft accounts', () => {
  it('builds a card with its terms and a statement of the latest statement date', () => {
    expect(
      draft('card', { bank: 'Garanti', last4: '1111', limit: 5000000, statement_day: 20, due_rule: 'offset_days', due_value: 10, amount: 1245000, minimum: 249000 }),
    ).toEqual({
      draft: {
        kind: 'card',
        unit_id: 'kisisel',
        source: { type: 'card', bank_name: 'Garanti', name: 'Garanti', last4: '1111', limit: 5000000 },
        terms: { statement_day: 20, due_rule: 'offset_days', due_value: 10, valid_from: null },
        statement: { period_end: '2026-10-20', statement_amount: 1245000, minimum_amount: 249000, due_date: null, entered_by: 'import', status: 'exact' },
      },
      missing: [],
      issues: [],
    });
  });

  it.each([
    ['statement day 31 on the 15th of a 30-day month', 31, '2026-11-15', '2026-10-31'],
    ['statement day 31 after a shorter month', 31, '2026-03-15', '2026-02-28'],
    ['statement day today', 15, '2026-11-15', '2026-11-15'],
  ])('%s', (_, statement_day, today, period_end) => {
    const result = draft('card', { bank: 'Akbank', statement_day, due_rule: 'fixed_day', due_value: 5, amount: 100 }, today);
    expect(result.draft).toMatchObject({ statement: { period_end } });
  });

  it('keeps a due date without a rule and no statement without an amount', () => {
    expect(draft('card', { bank: 'Akbank', name: 'Axess', statement_day: 3, due_date: '2026-11-21' }).draft).toMatchObject({
      source: { name: 'Axess' },
      terms: { statement_day: 3, due_rule: null, due_value: null },
      statement: null,
    });
  });

  it('gives an overdraft account its balance', () => {
    expect(draft('overdraft', { bank: 'QNB', amount: 250000 }).draft).toEqual({
      kind: 'overdraft',
      unit_id: 'kisisel',
      source: { type: 'overdraft', bank_name: 'QNB', name: 'QNB', last4: null, limit: null },
      balance: { amount: 250000, as_of: TODAY, entered_by: 'import', status: 'unverified' },
    });
  });
});

describe('draftFromRow: obligations', () => {
  it('builds a loan whose first date is the next fixed due day', () => {
    expect(draft('loan', { bank: 'Ziraat', installment_amount: 850000, count: 24, due_rule: 'fixed_day', due_value: 10, principal: 15000000, rate_monthly_bp: 329 })).toEqual({
      draft: {
        kind: 'loan',
        unit_id: 'kisisel',
        obligation: {
          kind: 'loan', name: 'Ziraat', bank_name: 'Ziraat', counterparty: null, unit: 'TRY', principal: 15000000,
          installment_amount: 850000, count: 24, first_date: '2026-12-10', frequency: 'monthly', end_date: null,
          open_ended: false, rate_monthly_bp: 329, drawn_on: null,
        },
        balance: null,
      },
      missing: [],
      issues: [],
    });
  });

  it.each<[string, ImportKind, Partial<RowValues>, object]>([
    ['a cheque named by its counterparty', 'cheque', { counterparty: 'Yıldız Ltd', amount: 4000000, first_date: '2026-12-20' }, {
      name: 'Yıldız Ltd', principal: 4000000, installment_amount: 4000000, count: 1, first_date: '2026-12-20', open_ended: false,
    }],
    ['a note due on its due date', 'note', { bank: 'Halkbank', principal: 100000, due_date: '2027-01-05' }, { name: 'Halkbank', first_date: '2027-01-05' }],
    ['a personal debt without a date is open-ended', 'personal_debt', { name: 'Ayşe', amount: 500000 }, {
      name: 'Ayşe', principal: 500000, open_ended: true, first_date: null, count: null,
    }],
    ['a personal debt with a date is one payment', 'personal_debt', { counterparty: 'Ayşe', name: 'Borç', amount: 500000, due_date: '2027-01-01' }, {
      name: 'Ayşe', open_ended: false, count: 1, first_date: '2027-01-01',
    }],
    ['a personal debt in installments', 'personal_debt', { counterparty: 'Ali', principal: 100000, installment_amount: 40000, count: 3, first_date: '2026-12-01' }, {
      installment_amount: 40000, count: 3, first_date: '2026-12-01', open_ended: false,
    }],
    ['a personal debt in gram gold', 'personal_debt', { counterparty: 'Ali', amount: 12500, unit: 'XAU_G' }, { unit: 'XAU_G', principal: 12500 }],
    ['a recurring payment from its amount', 'recurring', { name: 'Kira', amount: 1500000, due_rule: 'fixed_day', due_value: 5 }, {
      installment_amount: 1500000, count: null, open_ended: true, first_date: '2026-12-05',
    }],
  ])('%s', (_, kind, values, obligation) => {
    const result = draft(kind, values);
    expect(result).toMatchObject({ missing: [], issues: [] });
    expect(result.draft).toMatchObject({ obligation });
  });
});

describe('draftFromRow: what is missing', () => {
  it.each<[string, ImportKind, Partial<RowValues>, ImportField[]]>([
    ['a card lacking everything', 'card', {}, ['bank', 'statement_day', 'due_value']],
    ['a card with a minimum but no statement amount', 'card', { bank: 'Akbank', statement_day: 3, due_rule: 'fixed_day', due_value: 13, minimum: 100 }, ['amount']],
    ['an overdraft account without a bank', 'overdraft', { name: 'Maaş' }, ['bank']],
    ['a loan lacking everything', 'loan', {}, ['name', 'installment_amount', 'count', 'first_date']],
    ['an offset gives a loan no first date', 'installment', { name: 'Buzdolabı', installment_amount: 1, count: 6, due_rule: 'offset_days', due_value: 10 }, ['first_date']],
    ['a cheque lacking everything', 'cheque', {}, ['counterparty', 'amount', 'due_value']],
    // Last four digits alone would reach the cheque form's builder without a name.
    ['a cheque known only by its last four digits', 'cheque', { last4: '1234', amount: 100, due_date: '2026-12-01' }, ['counterparty']],
    ['a personal debt lacking everything', 'personal_debt', {}, ['counterparty', 'amount']],
    ['a personal debt with installments but no count or date', 'personal_debt', { name: 'Ali', amount: 100, installment_amount: 50 }, ['count', 'first_date']],
    ['a recurring payment lacking everything', 'recurring', {}, ['name', 'installment_amount', 'due_value']],
  ])('%s', (_, kind, values, missing) => {
    expect(draft(kind, values)).toEqual({ draft: null, missing, issues: [] });
  });
});

describe('draftFromRow: values the forms refuse', () => {
  const invalid = (field: ImportField): RowIssue[] => [{ field, code: 'invalid' }];
  const loan = { name: 'İhtiyaç', installment_amount: 100, first_date: '2026-12-01' };
  const debt = { counterparty: 'Ali', first_date: '2026-12-01' };
  it.each<[string, ImportKind, Partial<RowValues>, RowIssue[]]>([
    ['480 loan installments', 'loan', { ...loan, count: 480 }, []],
    ['481 loan installments', 'loan', { ...loan, count: 481 }, invalid('count')],
    ['120 installments of a purchase', 'installment', { ...loan, count: 120 }, []],
    ['121 installments of a purchase', 'installment', { ...loan, count: 121 }, invalid('count')],
    ['a loan installment of 0', 'loan', { ...loan, count: 12, installment_amount: 0 }, invalid('installment_amount')],
    ['a cheque of 0', 'cheque', { ...debt, principal: 0, amount: 100 }, invalid('principal')],
    ['a recurring payment of 0', 'recurring', { name: 'Su', amount: 0, first_date: '2026-12-01' }, invalid('amount')],
    ['an open-ended debt of 0', 'personal_debt', { counterparty: 'Ali', amount: 0 }, invalid('amount')],
    // Stored, each of these would make every schedule computation fail.
    ['a dated debt of 0', 'personal_debt', { ...debt, principal: 0 }, invalid('principal')],
    ['installments that leave a last one', 'personal_debt', { ...debt, principal: 100000, installment_amount: 49999, count: 3 }, []],
    ['installments that use up the principal', 'personal_debt', { ...debt, principal: 100000, installment_amount: 50000, count: 3 }, invalid('installment_amount')],
    ['240 debt installments', 'personal_debt', { ...debt, principal: 24000, installment_amount: 100, count: 240 }, []],
    ['241 debt installments', 'personal_debt', { ...debt, principal: 100000, installment_amount: 100, count: 241 }, invalid('count')],
    ['a debt installment of 0', 'personal_debt', { ...debt, principal: 100, installment_amount: 0, count: 2 }, invalid('installment_amount')],
  ])('%s', (_, kind, values, issues) => {
    const result = draft(kind, values);
    expect(result.issues).toEqual(issues);
    expect(result.missing).toEqual([]);
    expect(result.draft === null).toBe(issues.length > 0);
  });
});
