import { describe, expect, it } from 'vitest';
import { makeReversal, type Loan, type Portfolio } from '../engine';
import { detailModel } from './detail';
import { transactionsList } from './transactions';
import { card, ctx, obligation, paid, stateOf } from '../test-support/view-fixtures';
import { visibleOf } from '../test-support/shown-states';

const loan: Loan = {
  id: 'L',
  principal: 300_000,
  installment_amount: 100_000,
  count: 3,
  first_date: '2026-04-14',
  drawn_on: '2026-03-14',
  rates: [
    { rate_monthly_bp: 0, valid_from: '2026-03-14', installment_amount: null },
    { rate_monthly_bp: 0, valid_from: '2026-07-01', installment_amount: 90_000 },
  ],
  balance_snapshots: [],
  early_close_fee_bp: null,
};
const first = paid({ kind: 'installment', obligation_id: 'L', number: 1 }, 100_000, '2026-04-14');
const second = paid({ kind: 'installment', obligation_id: 'L', number: 2 }, 100_000, '2026-05-14');
const reversal = makeReversal(second, { id: 'geri-1', paid_on: '2026-05-20' });

const portfolio: Portfolio = {
  cards: [card('K', 4, { '2026-05-04': 250_000, '2026-08-04': 1 })],
  loans: [loan],
  obligations: [obligation('P', { kind: 'installment', source_id: 'K', amount: 30_000, first_date: '2026-05-20', count: 3 })],
  payments: [first, second, reversal],
};
const labels = {
  K: {
    name: 'Kart',
    ekstreler: [
      { period_end: '2026-05-04', statement_amount: 200_000, minimum_amount: null, due_date: null, entered_at: '2026-05-05' },
      { period_end: '2026-05-04', statement_amount: 250_000, minimum_amount: 50_000, due_date: '2026-05-14', entered_at: '2026-05-06' },
    ],
  },
};
const state = stateOf(portfolio, labels);

describe('detail model', () => {
  it('of a plan charged to a card has no next payment', () => {
    expect(detailModel(visibleOf(state), 'P', ctx)).toMatchObject({ next: null, nextNote: 'Karta yansır; kartın ekstresiyle ödenir', editKind: 'installment' });
    expect(detailModel(visibleOf(state), 'nope', ctx)).toBeNull();
  });

  it('shows both entries of one period, the correction first and the first one replaced', () => {
    const history = detailModel(visibleOf(state), 'K', ctx)!.statementHistory!;
    expect(history.map((row) => [row.key, row.periodText, row.amount, row.note, row.replaced])).toEqual([
      ['sK-2026-08-04', '4 Ağu', '₺0,01', 'Girildi', false],
      ['g1', '4 May', '₺2.500', 'Düzeltme · 6 May girildi', false],
      ['g0', '4 May', '₺2.000', '5 May girildi', true],
    ]);
  });

  it('lists the payments of every installment of a loan, newest first, the reversed one muted', () => {
    const model = detailModel(visibleOf(state), 'L', ctx)!;
    expect(model.history.map((row) => [row.label, row.muted])).toEqual([
      ['Geri alındı', true],
      ['Ödeme · geri alındı', true],
      ['Ödeme', false],
    ]);
    expect(model.next).toMatchObject({ item_ref: 'installment|L|2', overdue: true });
    expect(model.info.find((row) => row.label === 'Taksitler')!.value).toBe('1 / 3 ödendi');

    // A payment saved later is in the history of the state that holds it.
    const third = paid({ kind: 'installment', obligation_id: 'L', number: 3 }, 100_000, '2026-06-14');
    const later = stateOf({ ...portfolio, payments: [...portfolio.payments!, third] }, labels);
    expect(detailModel(visibleOf(later), 'L', ctx)!.history.map((row) => row.id)).toEqual([third.id, 'geri-1', second.id, first.id]);
  });
});

describe('the drawer of a debt in euros', () => {
  // 1.250,50 euros due on 5 July in one payment, 1.350,50 of it paid.
  const euros = stateOf({
    personal_debts: [
      {
        debt: { id: 'E', unit: 'EUR', principal: 125_050, open_ended: false, installment_amount: 125_050, count: 1, first_date: '2026-07-05' },
        payments: [{ id: 'e1', paid_on: '2026-06-16', amount: 135_050, item_number: 1 }],
      },
    ],
    fx_rates: [{ unit: 'EUR', rate_try: 4_500, as_of: '2026-06-16', source: 'user' }],
  });

  it('writes every amount to the cent, a single payment by its date, and nothing left to pay', () => {
    const model = detailModel(visibleOf(euros), 'E', ctx)!;
    const facts = Object.fromEntries(model.info.map((row) => [row.label, row.value]));
    expect([facts['Borç'], facts['Kalan'], facts['Fazla ödenen'], facts['Vade']]).toEqual(['1.250,50 EUR', '0 EUR', '100 EUR', '5 Tem']);
    expect(model.history.map((row) => row.amount)).toEqual(['1.350,50 EUR']);
    expect(model.next).toBeNull();
  });
});

describe('transactions', () => {
  const list = transactionsList(state, ctx);

  it('list a payment reversed later twice: muted, and as its reversal', () => {
    expect(list.filter((t) => t.ref === 'L').map((t) => [t.id, t.type, t.label, t.muted])).toEqual([
      ['pay-geri-1', 'geri', 'Ödeme geri alındı', true],
      [`pay-${second.id}`, 'odeme', 'Ödeme · sonra geri alındı', true],
      [`pay-${first.id}`, 'odeme', 'Ödeme', false],
    ]);
  });

  it('leave out what is dated after today', () => {
    expect(list.map((t) => t.id)).not.toContain('lr-L-2026-07-01');
    expect(list.map((t) => t.id)).not.toContain('st-K-2026-08-04');
    expect(list.map((t) => t.date)).toEqual([...list.map((t) => t.date)].sort().reverse());
  });
});

describe('the drawer of a bill of a varying amount', () => {
  // Bills of 2.000 a month from January; March to May came to 2.400, 2.800 and 2.790.
  const bill = obligation('V', { amount: 200_000, first_date: '2026-01-10', source_id: 'bank' });
  const payments = [
    paid({ kind: 'recurring', obligation_id: 'V', original_date: '2026-03-10' }, 240_000, '2026-03-10'),
    paid({ kind: 'recurring', obligation_id: 'V', original_date: '2026-04-10' }, 280_000, '2026-04-10'),
    paid({ kind: 'recurring', obligation_id: 'V', original_date: '2026-05-10' }, 279_000, '2026-05-11'),
  ];
  const state = stateOf({ obligations: [bill], payments }, { V: { name: 'Doğalgaz', degisken: true } });

  it('gives as its amount what its next payment reads, an estimate', () => {
    const m = detailModel(visibleOf(state), 'V', ctx)!;
    const amount = m.info.find((row) => row.label === 'Tutar')?.value;
    expect([m.next?.amount, m.next?.status, amount]).toEqual([266_333, 'estimated', '₺2.663,33 (yaklaşık)']);
  });
});
