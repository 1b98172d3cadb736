import { describe, expect, it } from 'vitest';
import { dueAndGaps } from './due-gaps';
import type { Portfolio } from './portfolio';
import { app, handPortfolio, paid } from '../test-support/test-portfolio';

const run = (portfolio: Portfolio, cardMonths: string[], otherMonths: string[]) =>
  dueAndGaps({ portfolio, rules: app.rules }, app, cardMonths, otherMonths);

describe('due items and statement gaps, today 2026-05-20', () => {
  it('lists unpaid card periods and the periods without an entered statement', () => {
    const withTermsOnly: Portfolio = {
      cards: [
        ...handPortfolio.cards!,
        { account: { source_id: 'T', limit: null, terms: [{ statement_day: 1, due_rule: 'fixed_day', due_value: 12, valid_from: null }], statements: [] } },
        { account: { source_id: 'T-ek', limit: null, parent_card_id: 'T', terms: [], statements: [] } },
      ],
    };
    const { due, gaps } = run(withTermsOnly, ['2026-04', '2026-05', '2026-06'], []);
    expect(due).toEqual([
      { ref: 'K', kind: 'card', item_ref: 'card|K|2026-05', due_date: '2026-05-20', amount: 500_000, status: 'exact' },
      { ref: 'K', kind: 'card', item_ref: 'card|K|2026-06', due_date: '2026-06-22', amount: 500_000, status: 'estimated' },
      { ref: 'T', kind: 'card', item_ref: 'card|T|2026-04', due_date: '2026-04-13', amount: null, status: 'unknown' },
      { ref: 'T', kind: 'card', item_ref: 'card|T|2026-05', due_date: '2026-05-12', amount: null, status: 'unknown' },
      { ref: 'T', kind: 'card', item_ref: 'card|T|2026-06', due_date: '2026-06-12', amount: null, status: 'unknown' },
    ]);
    expect(gaps).toEqual([
      { ref: 'K', period: '2026-06', item_ref: 'card|K|2026-06', cut: '2026-06-10' },
      { ref: 'T', period: '2026-04', item_ref: 'card|T|2026-04', cut: '2026-04-01' },
      { ref: 'T', period: '2026-05', item_ref: 'card|T|2026-05', cut: '2026-05-01' },
      { ref: 'T', period: '2026-06', item_ref: 'card|T|2026-06', cut: '2026-06-01' },
    ]);
  });

  it('leaves out a paid card period', () => {
    const payments = [paid({ kind: 'card', source_id: 'K', period: '2026-05' }, 500_000)];
    expect(run({ ...handPortfolio, payments }, ['2026-05'], []).due).toEqual([]);
  });

  it('lists the unsettled parts of the other kinds', () => {
    const settledBill = paid({ kind: 'recurring', obligation_id: 'N', original_date: '2026-06-05' }, null);
    const portfolio = { ...handPortfolio, payments: [...handPortfolio.payments!, settledBill] };
    const { due, gaps } = run(portfolio, [], ['2026-06']);
    expect(due.map((item) => [item.ref, item.kind, item.item_ref, item.due_date, item.amount, item.status])).toEqual([
      ['O', 'overdraft', 'overdraft|O|2026-06-30', '2026-06-30', 65_000, 'estimated'],
      ['L', 'loan', 'installment|L|6', '2026-06-15', 70_000, 'exact'],
      ['R', 'recurring', 'recurring|R|2026-06-01', '2026-06-01', 1_500_000, 'exact'],
      ['E', 'recurring', 'recurring|E|2026-05-28', '2026-06-01', 100_000, 'exact'],
      ['C', 'cheque', 'installment|C|1', '2026-06-30', 2_000_000, 'exact'],
      ['D', 'personal_debt', 'installment|D|3', '2026-06-10', 200_000, 'exact'],
      ['U', 'personal_debt', 'installment|U|3', '2026-06-10', 390_000, 'estimated'],
    ]);
    expect(gaps).toEqual([]);
    // Without the settlement the bill of unknown amount is due as well.
    expect(run(handPortfolio, [], ['2026-06']).due).toContainEqual({
      ref: 'N',
      kind: 'recurring',
      item_ref: 'recurring|N|2026-06-05',
      due_date: '2026-06-05',
      amount: null,
      status: 'unknown',
    });
  });
});
