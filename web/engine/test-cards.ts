// Small builders for the card tests: a card, its terms and statements, and
// payments aimed at a card period or a statement.

import type { CalcContext } from './context';
import type { CustomHoliday } from './business-days';
import type { IsoDate, IsoMonth } from './dates';
import type { Money } from './money';
import type { Payment, PaymentKind } from './payments';
import type { CardAccount, CardTerms, DueRule, Statement } from './portfolio';
import { cardPeriodItemId } from './card-statements';
import { trRules } from './tr-rules';

export function context(today: IsoDate, custom_holidays: CustomHoliday[] = []): CalcContext {
  return { today, rules: trRules, custom_holidays };
}

export function card(extra: Partial<CardAccount> = {}): CardAccount {
  return { source_id: 'k1', limit: 5_000_000, terms: [], statements: [], ...extra };
}

export function terms(
  statement_day: number,
  due_rule: DueRule | null = 'offset_days',
  due_value: number | null = 10,
  valid_from: IsoDate | null = null,
): CardTerms {
  return { statement_day, due_rule, due_value, valid_from };
}

export function statement(id: string, period_end: IsoDate | null, amount: Money, extra: Partial<Statement> = {}): Statement {
  return {
    id,
    period_start: null,
    period_end,
    statement_amount: amount,
    minimum_amount: null,
    due_date: null,
    entered_by: 'user',
    ...extra,
  };
}

let serial = 0;

// A payment against a card period ("2025-05") of card "k1" or against any
// other target id.
export function payment(
  target: IsoMonth | string,
  amount: Money | null,
  paid_on: IsoDate,
  extra: Partial<Payment> = {},
): Payment {
  serial += 1;
  const target_id = /^[0-9]{4}-[0-9]{2}$/.test(target) ? cardPeriodItemId('k1', target) : target;
  const kind: PaymentKind = amount === null ? 'mark_paid' : 'other';
  return { id: `p${serial}`, target_type: 'statement', target_id, paid_on, kind, amount, ...extra };
}

export function reversal(of: Payment, paid_on: IsoDate): Payment {
  return payment(of.target_id, null, paid_on, { kind: 'reversal', reverses: of.id });
}
