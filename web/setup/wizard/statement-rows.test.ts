import { describe, expect, it } from 'vitest';
import { card, ctx, stateOf } from '../../test-support/view-fixtures';
import { buildStatementRows, changeStatementCut, checkStatementRows, recordStatementRows, type StatementRow, type StatementRowField } from './statement-rows';
import { visibleOf } from '../../test-support/shown-states';

// Today is 17 June 2026; a card cut on the 5th has its June cut behind it.
const state = stateOf(
  {
    cards: [
      card('ana', 5),
      card('ek', 5, {}, { parent_card_id: 'ana' }),
      card('pasif', 5, {}, { inactive: true }),
      card('girilmis', 5, { '2026-06-05': 100_00 }),
      card('kural-yok', 5, {}, { terms: [] }),
    ],
  },
  { ana: { name: 'Ana Kart' }, girilmis: { name: 'Girilmiş' } },
);

const fill = (rows: StatementRow[], fields: Partial<StatementRow>[]) => rows.map((r, k) => ({ ...r, ...fields[k] }));

describe('the statement table rows', () => {
  it('offers main active cards with terms, suggesting the next cut when the open one is entered', () => {
    expect(buildStatementRows(visibleOf(state), ctx).map((r) => [r.entry.sourceId, r.entry.name, r.cut, r.due])).toEqual([
      ['ana', 'Ana Kart', '2026-06-05', '2026-06-15'],
      ['girilmis', 'Girilmiş', '2026-07-05', '2026-07-16'],
    ]);
  });

  it("a new cut takes the rule's due date; an emptied cut keeps the due date shown", () => {
    const [row] = buildStatementRows(visibleOf(state), ctx);
    expect(changeStatementCut(visibleOf(state), ctx, row!, '2026-05-05').due).toBe('2026-05-15');
    expect(changeStatementCut(visibleOf(state), ctx, row!, '')).toMatchObject({ cut: '', due: '2026-06-15' });
  });

  it.each<[string, Partial<StatementRow>, StatementRowField, string]>([
    ['an unreadable amount', { amount: 'çok' }, 'amount', 'Tutar okunamadı'],
    ['an unreadable minimum', { amount: '100', min: 'az' }, 'min', 'Asgari: Tutar okunamadı'],
    ['no cut', { amount: '100', cut: '' }, 'cut', 'Kesim tarihini seç'],
    ['no due date', { amount: '100', due: '' }, 'due', 'Son ödeme kesimden sonra olmalı'],
    ['a due date a day before the cut', { amount: '100', due: '2026-06-04' }, 'due', 'Son ödeme kesimden sonra olmalı'],
  ])('%s holds back every row and names the field', (_, fields, field, message) => {
    const rows = fill(buildStatementRows(visibleOf(state), ctx), [fields, { amount: '50' }]);
    expect(checkStatementRows(visibleOf(state), ctx, rows)).toEqual({ errors: [{ index: 0, name: 'Ana Kart', field, message }], ready: [] });
  });

  it("skips blank rows, accepts a due date on the cut day and leaves the rule's own due date to the rule", () => {
    const rows = fill(buildStatementRows(visibleOf(state), ctx), [{ amount: '1.250,50', due: '2026-06-05' }, {}]);
    const onRule = fill(buildStatementRows(visibleOf(state), ctx), [{ amount: '10', min: '2' }, {}]);
    expect(checkStatementRows(visibleOf(state), ctx, rows).ready).toEqual([
      {
        index: 0,
        statement: { period_start: null, period_end: '2026-06-05', statement_amount: 125_050, minimum_amount: null, due_date: '2026-06-05', entered_by: 'user' },
      },
    ]);
    expect(checkStatementRows(visibleOf(state), ctx, onRule).ready.map((r) => [r.statement.minimum_amount, r.statement.due_date])).toEqual([[200, null]]);
  });

  it('records each statement on its card and in its history with today as the entry date', () => {
    const statement = { id: 's1', period_start: null, period_end: '2026-06-05', statement_amount: 500, minimum_amount: null, due_date: null, entered_by: 'user' as const };
    const next = recordStatementRows(state, ctx.today, [{ cardId: 'ana', statement }]);
    expect(next.portfolio.cards?.[0]?.account.statements).toEqual([statement]);
    expect(next.labels.get('ana')?.ekstreler?.map((e) => e.entered_at)).toEqual([ctx.today]);
  });
});
