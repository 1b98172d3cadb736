import { describe, expect, it } from 'vitest';
import { obligationOccurrences, obligationOccurrencesFrom, occurrenceCount } from './obligations';
import type { Obligation } from './portfolio';
import { trRules } from './tr-rules';

const context = { rules: trRules };
const bill: Obligation = {
  id: 'kira',
  kind: 'recurring',
  source_id: null,
  amount: 1_500_000,
  first_date: '2025-03-30',
  count: null,
  end_date: null,
  billed_count: null,
};

describe('occurrence count', () => {
  it.each<[Obligation['kind'], number | null, number | null]>([
    ['installment', 6, 6],
    ['recurring', 0, 0],
    ['recurring', null, null],
    ['installment', null, null],
    ['cheque', null, 1],
    ['note', null, 1],
    ['note', 3, 3],
  ])('%s with count %s has %s', (kind, count, expected) => {
    expect(occurrenceCount({ kind, count })).toBe(expected);
  });

  it.each([-1, 2.5])('refuses the count %s', (count) => {
    expect(() => occurrenceCount({ kind: 'installment', count })).toThrow(new RangeError(`geçersiz kalem sayısı: ${count}`));
  });
});

describe('occurrences', () => {
  it('keys a recurring bill by its original date and files it under the moved date’s month', () => {
    const list = obligationOccurrences({ ...bill, first_date: '2025-03-30' }, '2025-05-31', context);
    expect(list[0]).toEqual({
      obligation_id: 'kira',
      number: 1,
      original_date: '2025-03-30',
      due_date: '2025-04-02', // a Sunday, then the festival
      month: '2025-04',
      key: { kind: 'recurring', obligation_id: 'kira', original_date: '2025-03-30' },
      amount: 1_500_000,
      status: 'exact',
    });
    const may = obligationOccurrences({ ...bill, first_date: '2025-05-31' }, '2025-05-31', context);
    expect(may.map((o) => [o.due_date, o.month])).toEqual([['2025-06-02', '2025-06']]);
    expect(list.map((o) => o.original_date)).toEqual(['2025-03-30', '2025-04-30', '2025-05-30']);
  });

  it('stops at the end date, the count or 1200', () => {
    const ended = obligationOccurrences({ ...bill, first_date: '2026-01-31', end_date: '2026-12-30' }, '2030-01-01', context);
    expect(ended.at(-1)?.original_date).toBe('2026-11-30');
    const counted = obligationOccurrences({ ...bill, kind: 'installment', count: 2 }, '2030-01-01', context);
    expect(counted.map((o) => o.key)).toEqual([
      { kind: 'installment', obligation_id: 'kira', number: 1 },
      { kind: 'installment', obligation_id: 'kira', number: 2 },
    ]);
    const weekly = obligationOccurrences({ ...bill, frequency: 'weekly' }, '9999-12-31', context);
    expect(weekly).toHaveLength(1200);
  });

  it('gives a cheque one occurrence on its date', () => {
    const cheque = { ...bill, kind: 'cheque' as const, first_date: '2026-04-25', amount: null };
    expect(obligationOccurrences(cheque, '2030-01-01', context)).toEqual([
      {
        obligation_id: 'kira',
        number: 1,
        original_date: '2026-04-25',
        due_date: '2026-04-27',
        month: '2026-04',
        key: { kind: 'installment', obligation_id: 'kira', number: 1 },
        amount: null,
        status: 'unknown',
      },
    ]);
  });

  it('skips the user’s bank holidays, given or from the context', () => {
    const first = { ...bill, first_date: '2026-07-01' };
    const closed = [{ date: '2026-07-01', closes_banks: true }];
    expect(obligationOccurrences(first, '2026-07-01', context, closed)[0]?.due_date).toBe('2026-07-02');
    expect(obligationOccurrences(first, '2026-07-01', { ...context, custom_holidays: closed })[0]?.due_date).toBe('2026-07-02');
  });

  it('holds a dateless monthly bill as a placeholder of the month asked', () => {
    const dateless = { ...bill, first_date: null, variable_amount: true };
    expect(obligationOccurrences(dateless, '2026-06-15', context)).toEqual([]);
    expect(obligationOccurrences(dateless, '2026-06-15', context, [], '2026-05')).toEqual([
      { obligation_id: 'kira', number: 0, original_date: null, due_date: null, month: '2026-05', key: null, amount: 1_500_000, status: 'exact', variable: true },
    ]);
  });

  it.each<[Partial<Obligation>, string]>([
    [{ kind: 'installment' }, 'ilk vade yalnız aylık düzenli ödemede boş olabilir: kira'],
    [{ frequency: 'yearly' }, 'ilk vade yalnız aylık düzenli ödemede boş olabilir: kira'],
  ])('refuses a missing first date for %j', (change, message) => {
    expect(() => obligationOccurrences({ ...bill, ...change, first_date: null }, '2026-06-15', context)).toThrow(new RangeError(message));
  });

  it('refuses a bad amount', () => {
    expect(() => obligationOccurrences({ ...bill, amount: -1 }, '2026-06-15', context)).toThrow('amount negatif olamaz');
  });
});

describe('occurrences from a month on', () => {
  // Whatever month the schedule is entered at, the occurrences are those of
  // the whole schedule that fall due in it or later: those a closed day
  // moved into it from the month before as well.
  const schedules: [string, Partial<Obligation>][] = [
    ['monthly on the 30th, moved across the festival', { first_date: '2025-03-30' }],
    ['monthly on the 31st, shortened and moved past month ends', { first_date: '2025-01-31' }],
    ['weekly', { first_date: '2025-12-27', frequency: 'weekly' }],
    ['quarterly', { first_date: '2024-11-30', frequency: 'quarterly' }],
    ['yearly', { first_date: '2020-05-31', frequency: 'yearly' }],
    ['ending before the month', { first_date: '2025-01-31', end_date: '2026-01-31' }],
    ['a plan of six', { kind: 'installment', first_date: '2025-12-31', count: 6 }],
    ['a plan of none', { kind: 'installment', first_date: '2025-12-31', count: 0 }],
    ['starting after the month', { first_date: '2027-02-28' }],
  ];
  const months = ['2025-04', '2025-06', '2026-02', '2026-03', '2026-06', '2027-03'];
  const closed = [{ date: '2026-03-02', closes_banks: true }];

  it.each(schedules)('%s', (_, change) => {
    const obligation = { ...bill, ...change };
    for (const until of ['2026-07-15', '2027-04-15']) {
      const whole = obligationOccurrences(obligation, until, context, closed);
      for (const from of months) {
        expect(obligationOccurrencesFrom(obligation, from, until, context, closed), `${from} to ${until}`).toEqual(
          whole.filter((occurrence) => occurrence.month >= from),
        );
      }
    }
  });

  it('has none for a bill without a first date, and refuses what the schedule refuses', () => {
    expect(obligationOccurrencesFrom({ ...bill, first_date: null }, '2026-05', '2026-06-15', context)).toEqual([]);
    expect(() => obligationOccurrencesFrom({ ...bill, amount: -1 }, '2026-05', '2026-06-15', context)).toThrow('amount negatif olamaz');
    expect(() => obligationOccurrencesFrom({ ...bill, frequency: 'daily' as never }, '2026-05', '2026-06-15', context)).toThrow('geçersiz sıklık');
  });
});
