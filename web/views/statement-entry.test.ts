import { describe, expect, it } from 'vitest';
import { defaultRules } from '../engine';
import { sampleLabels, samplePortfolio, sampleToday } from '../state/sample-data';
import { dueDateForStatement, hasStatementFor, statementEntryContext, suggestedMinimum } from './statement-entry';
import type { AppState } from '../state/store';
import { visibleOf } from '../test-support/shown-states';

const ctx = { today: sampleToday, rules: defaultRules };
const sample: AppState = { portfolio: samplePortfolio(), labels: sampleLabels };

describe('statement entry', () => {
  it.each([
    ['sahsi', '2026-12-12', null],
    ['bonus', '2026-11-10', null],
    ['is', '2026-12-05', 425],
  ])('%s: suggests the cut %s', (id, suggestedCut, rate_bp) => {
    expect(statementEntryContext(visibleOf(sample), ctx, id)).toMatchObject({ sourceId: id, suggestedCut, rate_bp, ownTerms: true, supplementary: false });
  });

  it('knows no context for an unknown card', () => {
    expect(statementEntryContext(visibleOf(sample), ctx, 'yok')).toBeNull();
  });

  it('gives the due date and minimum of a statement', () => {
    const card = statementEntryContext(visibleOf(sample), ctx, 'sahsi')!.card;
    expect(dueDateForStatement(visibleOf(sample), ctx, card, '2026-12-12')).toBe('2026-12-22');
    expect(dueDateForStatement(visibleOf(sample), ctx, { ...card, terms: [], statements: [] }, '2026-12-12')).toBeNull();
    expect(suggestedMinimum({ ...card, limit: 5_000_000 }, ctx, 1_000_000, '2025-01-15')).toMatchObject({ amount: 200_000, source: 'rule' });
    expect([hasStatementFor(card, '2026-11-30'), hasStatementFor(card, '2026-12-01')]).toEqual([true, false]);
  });
});
