import { describe, expect, it } from 'vitest';
import { trRules } from '../engine';
import type { AppState } from '../state/store';
import { applyImportDrafts } from './apply-drafts';
import { decodeImportFile } from './decode-file';
import { findHeaderRow, headerTexts } from './header-row';
import { matchColumns } from './match-columns';
import { parseCsv } from './parse-csv';
import { sortImportRows } from './sort-rows';
import { buildTemplateCsv, TEMPLATE_COLUMNS } from './template';
import { IMPORT_FIELD_KEYS } from './types';

const TODAY = '2026-11-14';
const empty: AppState = { portfolio: {}, labels: new Map() };

function counter(prefix: string): () => string {
  let n = 0;
  return () => `${prefix}${++n}`;
}

describe('the CSV template', () => {
  const bytes = new TextEncoder().encode(buildTemplateCsv());
  const sheet = parseCsv(decodeImportFile(bytes));
  const headerRow = findHeaderRow(sheet) ?? 0;
  const mapping = matchColumns(headerTexts(sheet, headerRow), sheet, headerRow);
  const sorted = sortImportRows(sheet, mapping, { header_row: headerRow, kind: null, unit_id: 'kisisel', today: TODAY });

  it('is a UTF-8 file with a byte-order mark, CR LF rows and a final CR LF', () => {
    expect([...bytes.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    const text = buildTemplateCsv();
    expect(text.endsWith('\r\n')).toBe(true);
    expect(text.slice(1, -2).split('\r\n').map((row) => row.split(';').length)).toEqual([16, 16, 16, 16, 16, 16]);
    expect(sheet[0]).toEqual([...TEMPLATE_COLUMNS]);
  });

  it('maps every column to its field without a change by the user', () => {
    expect(headerRow).toBe(0);
    expect(mapping).toEqual(Object.fromEntries(IMPORT_FIELD_KEYS.map((field, index) => [field, index])));
  });

  it('reads back as five ready rows that become the sample items', () => {
    expect(sorted.incomplete).toEqual([]);
    expect(sorted.unreadable).toEqual([]);
    expect(sorted.duplicates).toEqual([]);
    const { state, eklenen, atlanan } = applyImportDrafts(empty, sorted.ready.map((r) => r.draft), 'kisisel', counter('id-'), { today: TODAY, rules: trRules });
    expect([eklenen, atlanan]).toEqual([5, 0]);
    const p = state.portfolio;

    const card = p.cards![0]!.account;
    expect(card.statements).toMatchObject([{ statement_amount: 1_245_000, entered_by: 'import' }]);
    expect(card).toMatchObject({ limit: 10_000_000, terms: [{ statement_day: 11, due_rule: 'fixed_day', due_value: 21 }] });

    expect(p.loans![0]).toMatchObject({
      installment_amount: 850_000,
      count: 24,
      first_date: '2026-12-15',
      principal: 15_000_000,
      rates: [{ rate_monthly_bp: 329 }],
    });
    const [recurring, cheque] = p.obligations!;
    expect(recurring).toMatchObject({ kind: 'recurring', amount: 1_500_000, frequency: 'monthly', first_date: '2026-12-05' });
    expect(cheque).toMatchObject({ kind: 'cheque', amount: 4_000_000, first_date: '2026-12-20', count: 1 });
    expect(p.personal_debts![0]!.debt).toMatchObject({
      principal: 500_000,
      unit: 'TRY',
      open_ended: false,
      count: 1,
      installment_amount: 500_000,
      first_date: '2027-01-01',
    });
  });
});
