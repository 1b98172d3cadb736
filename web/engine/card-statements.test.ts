import { describe, expect, it } from 'vitest';
import {
  cardPeriodItemId,
  datedStatements,
  isSupplementaryCard,
  latestStatement,
  latestUndatedStatement,
  preparedStatements,
  sortedStatements,
  statementBefore,
  statementStatus,
  statementTargetId,
  statementsInPeriod,
} from './card-statements';
import { MoneyError } from './errors';
import { itemIdOf } from './item-id';
import type { CardAccount, Statement } from './portfolio';
import { card, statement } from './test-cards';

const ids = (statements: readonly Statement[] | undefined) => statements?.map((s) => s.id);

const stored = card({
  statements: [
    statement('b', '2025-02-14', 100),
    statement('u2', null, 50),
    statement('a', '2025-02-14', 200),
    statement('u1', null, 60),
    statement('j', '2025-01-31', 300),
  ],
});

// The list as stored is checked and sorted on each question; a prepared one
// answers from what it worked out once: both must answer alike.
describe.each<[string, (holder: CardAccount) => CardAccount]>([
  ['as stored', (holder) => holder],
  ['prepared', (holder) => ({ ...holder, statements: preparedStatements(holder) })],
])('statement order and lookup, the list %s', (_form, form) => {
  const k = form(stored);

  it('puts undated statements first, then by cut date and id', () => {
    expect(ids(sortedStatements(k))).toEqual(['u1', 'u2', 'j', 'a', 'b']);
    expect(ids(datedStatements(k))).toEqual(['j', 'a', 'b']);
    expect(latestStatement(k)?.id).toBe('b');
    expect(latestUndatedStatement(k)?.id).toBe('u2');
    expect(ids(statementsInPeriod(k, '2025-02'))).toEqual(['a', 'b']);
    expect(statementsInPeriod(k, '2025-03')).toEqual([]);
  });

  it.each([
    ['2025-03', 'b'], // the last of the earlier month's two
    ['2025-02', 'j'],
    ['2025-01', 'u2'], // no earlier dated one: the latest undated
    ['2025-06', 'b'],
  ])('takes the statement before %s: %s', (period, id) => {
    expect(statementBefore(k, period)?.id).toBe(id);
  });

  it('finds nothing before the first statement of a card without undated ones', () => {
    expect(statementBefore(form(card({ statements: [statement('j', '2025-01-31', 1)] })), '2025-01')).toBeUndefined();
    expect(latestStatement(form(card()))).toBeUndefined();
    expect(latestUndatedStatement(form(card()))).toBeUndefined();
  });
});

describe('payment targets and status', () => {
  it('gives statements of one month the period item id, an undated one its own id', () => {
    const k = card({ source_id: 'kart-9' });
    const target = statementTargetId(k, statement('a', '2025-02-01', 1));
    expect(target).toBe(itemIdOf({ kind: 'card', source_id: 'kart-9', period: '2025-02' }));
    expect(statementTargetId(k, statement('b', '2025-02-28', 1))).toBe(target);
    expect(cardPeriodItemId('kart-9', '2025-02')).toBe(target);
    expect(statementTargetId(k, statement('ekstre-7', null, 1))).toBe('ekstre-7');
  });

  it.each<[Statement['entered_by'], string | null, string]>([
    ['import', null, 'unverified'],
    ['import', '2025-02-01', 'exact'],
    ['user', null, 'exact'],
    ['bank', '2025-02-01', 'exact'],
  ])('a statement entered by %s with cut %s is %s', (entered_by, period_end, status) => {
    expect(statementStatus(statement('s', period_end, 1, { entered_by }))).toBe(status);
  });

  it.each([
    [undefined, false],
    [null, false],
    ['', false],
    ['k0', true],
  ])('parent %j makes a supplementary card: %s', (parent_card_id, expected) => {
    expect(isSupplementaryCard(card({ parent_card_id }))).toBe(expected);
  });
});

describe('statement checks', () => {
  it.each<[Partial<Statement>, Error]>([
    [{ statement_amount: -1 }, new MoneyError('negative_amount', 'statement_amount negatif olamaz')],
    [{ minimum_amount: 1.5 }, new MoneyError('non_integer_money', 'minimum_amount tam sayı değil: 1.5')],
    [{ period_end: '2025-02-30' }, new RangeError('geçersiz tarih: 2025-02-30')],
    [{ due_date: '2025-2-01' }, new RangeError('geçersiz tarih: 2025-2-01')],
  ])('one bad statement (%j) fails every lookup of the card', (change, error) => {
    const k = card({ statements: [statement('bad', '2025-01-15', 1, change), statement('ok', '2025-03-15', 1)] });
    expect(() => latestStatement(k)).toThrow(error);
    expect(() => statementBefore(k, '2025-04')).toThrow(error);
  });
});
