import { describe, expect, it } from 'vitest';
import { MoneyError } from './errors';
import { personalDebtInstallmentAmounts, personalDebtItems, personalDebtState, personalDebtView } from './personal-debts';
import type { DebtPayment, FxRate, PersonalDebt } from './portfolio';
import { trRules } from './tr-rules';

const context = { today: '2026-03-05', rules: trRules };
const debt: PersonalDebt = {
  id: 'ahmet',
  unit: 'TRY',
  principal: 1_400_000,
  open_ended: false,
  installment_amount: 500_000,
  count: 3,
  first_date: '2026-01-31',
};

describe('installment amounts', () => {
  it.each([
    [1_500_000, 500_000, 3, [500_000, 500_000, 500_000]],
    [1_400_000, 500_000, 3, [500_000, 500_000, 400_000]],
    [1_000_000, 300_000, 4, [300_000, 300_000, 300_000, 100_000]],
    [700, 700, 1, [700]],
  ])('principal %s in installments of %s × %s', (principal, installment_amount, count, amounts) => {
    expect(personalDebtInstallmentAmounts({ principal, installment_amount, count })).toEqual(amounts);
  });

  it('refuses installments that use up the principal early', () => {
    expect(() => personalDebtInstallmentAmounts({ principal: 1_000_000, installment_amount: 500_000, count: 3 })).toThrow(
      new RangeError('taksitler ana borcu aşıyor'),
    );
  });

  it.each<[string, Partial<PersonalDebt>, string]>([
    ['a missing count', { count: undefined }, 'taksitli kişiye borçta installment_amount, count ve first_date gerekli'],
    ['a missing first date', { first_date: undefined }, 'taksitli kişiye borçta installment_amount, count ve first_date gerekli'],
    ['a count of 0', { count: 0 }, 'taksit sayısı 1 ya da üstü olmalı'],
    ['another frequency', { frequency: 'weekly' as 'monthly' }, 'yalnız aylık sıklık'],
  ])('refuses %s', (_name, change, message) => {
    expect(() => personalDebtItems({ ...debt, ...change }, [], [], context)).toThrow(new RangeError(message));
  });

  it('refuses a payment of nothing', () => {
    const zero = [{ paid_on: '2026-02-01', amount: 0 }];
    expect(() => personalDebtItems(debt, zero, [], context)).toThrow(MoneyError);
    expect(() => personalDebtItems(debt, zero, [], context)).toThrow('payment sıfır olamaz');
  });
});

describe('a debt in lira', () => {
  const payments: DebtPayment[] = [
    { paid_on: '2026-02-01', amount: 500_000, item_number: 1 },
    { paid_on: '2026-02-20', amount: 200_000 },
  ];

  it('falls due monthly and counts payments per installment, a payment on the debt as a whole settling the earliest open one', () => {
    const item = (number: number, due_date: string, amount_unit: number, paid_unit: number, unpaid_unit: number) => ({
      id_input: `installment|ahmet|${number}`,
      number,
      due_date,
      amount_unit,
      paid_unit,
      unpaid_unit,
      amount: amount_unit,
      status: 'exact',
      stale: false,
    });
    expect(personalDebtItems(debt, payments, [], context)).toEqual([
      item(1, '2026-01-31', 500_000, 500_000, 0),
      item(2, '2026-02-28', 500_000, 0, 300_000),
      item(3, '2026-03-31', 400_000, 0, 400_000),
    ]);
  });

  it.each<[string, DebtPayment[], number[]]>([
    ['an installment overpaid', [{ paid_on: '2026-01-31', amount: 1_200_000, item_number: 1 }], [0, 0, 200_000]],
    ['the whole debt and more paid on its first installment', [{ paid_on: '2026-01-31', amount: 1_500_000, item_number: 1 }], [0, 0, 0]],
    ['a later installment paid ahead of an earlier one', [{ paid_on: '2026-01-31', amount: 500_000, item_number: 2 }], [500_000, 0, 400_000]],
    ['a payment on the debt as a whole', [{ paid_on: '2026-01-31', amount: 600_000 }], [0, 400_000, 400_000]],
  ])('leaves open of each installment what %s does not settle', (_, paid, unpaid) => {
    expect(personalDebtItems(debt, paid, [], context).map((item) => item.unpaid_unit)).toEqual(unpaid);
  });

  it('lowers the remaining by every payment and shows what was paid over', () => {
    expect(personalDebtView(debt, payments, [], context)).toMatchObject({
      obligation_id: 'ahmet',
      remaining_unit: 700_000,
      overpaid_unit: 0,
      try_value: 700_000,
      status: 'exact',
      included_in_totals: true,
      in_monthly_minimum: true,
      in_calendar: true,
    });
    const over = personalDebtView(debt, [...payments, { paid_on: '2026-03-01', amount: 800_000 }], [], context);
    expect(over).toMatchObject({ remaining_unit: 0, overpaid_unit: 100_000, try_value: 0 });
  });

  it('has no schedule when open-ended', () => {
    const open = { id: 'ayse', unit: 'TRY' as const, principal: 250_000, open_ended: true };
    expect(personalDebtView(open, [], [], context)).toMatchObject({ items: [], in_monthly_minimum: false, in_calendar: false, try_value: 250_000 });
  });
});

describe('a debt in dollars', () => {
  const dollars = { ...debt, unit: 'USD' as const, principal: 30_000, installment_amount: 10_000, first_date: '2026-02-10' };
  const rates: FxRate[] = [
    { unit: 'USD', rate_try: 3_000, as_of: '2026-01-10', source: 'user' },
    { unit: 'USD', rate_try: 3_500, as_of: '2026-03-02', source: 'auto' },
  ];

  it('values past installments on their due date and the rest at today’s rate', () => {
    const items = personalDebtItems(dollars, [], rates, context);
    expect(items.map((item) => [item.due_date, item.amount, item.rate_as_of, item.stale])).toEqual([
      ['2026-02-10', 300_000, '2026-01-10', true],
      ['2026-03-10', 350_000, '2026-03-02', false],
      ['2026-04-10', 350_000, '2026-03-02', false],
    ]);
    expect(personalDebtState({ debt: dollars, payments: [{ paid_on: '2026-02-10', amount: 10_000 }] }, { fx_rates: rates }, context)).toMatchObject({
      remaining_unit: 20_000,
      try_value: 700_000,
      status: 'estimated',
      rate_as_of: '2026-03-02',
    });
  });

  it('leaves lira values unknown without a rate', () => {
    const view = personalDebtView(dollars, [], [], context);
    expect(view).toMatchObject({ try_value: null, status: 'unknown', reason: 'rate_missing', included_in_totals: false });
    expect(view.items[0]).toMatchObject({ amount: null, status: 'unknown', reason: 'rate_missing' });
  });
});
