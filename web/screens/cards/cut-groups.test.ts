import { describe, expect, it } from 'vitest';
import type { CardEntry, Portfolio } from '../../engine';
import { card, ctx, stateOf } from '../../test-support/view-fixtures';
import { cutDayText, cutGroups } from './cut-groups';
import { activeOf } from '../../test-support/shown-states';

// Today is Wednesday 17 June 2026. Every card is due ten days after its cut.
const noTerms = (id: string, extra: Partial<CardEntry['account']> = {}) => card(id, 1, {}, { terms: [], limit: null, ...extra });

function groupsOf(portfolio: Portfolio, labels = {}) {
  return cutGroups(activeOf(stateOf(portfolio, labels), ctx), ctx);
}

const row = (portfolio: Portfolio, ref: string) =>
  groupsOf(portfolio)
    .flatMap((group) => group.rows)
    .find((r) => r.ref === ref)!;

describe('cutGroups', () => {
  it('marks every active card of the longest wait best, and never an inactive one', () => {
    const portfolio: Portfolio = {
      cards: [card('A', 5), card('B', 5), card('C', 20), card('I', 10, {}, { inactive: true })],
    };
    const rows = groupsOf(portfolio).flatMap((group) => group.rows);
    const best = Object.fromEntries(rows.map((r) => [r.ref, r.best]));
    expect(best).toEqual({ A: true, B: true, C: false, I: false });
    expect(row(portfolio, 'I').days).toBeGreaterThan(row(portfolio, 'A').days!);
  });

  it('marks nothing best when no active card has a due date', () => {
    const portfolio: Portfolio = { cards: [noTerms('N'), card('I', 10, {}, { inactive: true })] };
    expect(groupsOf(portfolio).flatMap((group) => group.rows.filter((r) => r.best))).toEqual([]);
  });

  it('groups by the week of the cut, days in order, empty weeks dropped, cards without a cut last', () => {
    const portfolio: Portfolio = {
      cards: [card('X', 26), noTerms('N'), card('Y', 3), card('Z', 21), card('W', 30), card('V', 3)],
    };
    expect(groupsOf(portfolio).map((group) => [group.title, group.rows.map((r) => `${r.ref}${r.cutDay ?? '—'}`)])).toEqual([
      ["Ayın 1-7'si arası kesim", ['Y3', 'V3']],
      ["Ayın 15-21'i arası kesim", ['Z21']],
      ["Ayın 22-31'i arası kesim", ['X26', 'W30']],
      ['Kesim günü eksik', ['N—']],
    ]);
  });

  it('leaves a card without terms or statements without cut, due date, wait, limit or debt', () => {
    expect(row({ cards: [noTerms('N')] }, 'N')).toMatchObject({
      cutDay: null,
      due: null,
      days: null,
      best: false,
      limit: 'Limit eksik',
      debt: 'Borç eksik',
    });
  });

  it.each([
    ['with a due date', '2026-06-22', { cutDay: 12, due: '22 Tem', days: 35 }],
    ['without one', null, { cutDay: 12, due: null, days: null }],
  ])("takes a card without terms to be cut on its latest statement's day, due as that statement was (%s)", (_, due_date, expected) => {
    const statement = { ...card('tmp', 12, { '2026-06-12': 100_000 }).account.statements[0]!, due_date };
    expect(row({ cards: [noTerms('S', { statements: [statement] })] }, 'S')).toMatchObject(expected);
  });

  it('lists main cards only, without archived ones, by label and owner', () => {
    const portfolio: Portfolio = {
      owners: [{ id: 'ev', name: 'Ev', color: '#19b5a8' }],
      cards: [{ ...card('A', 5), owner_id: 'ev' }, card('S', 5, {}, { parent_card_id: 'A' }), card('R', 5)],
    };
    const labels = { A: { name: 'Bonus', bank_id: 'garanti', bank: 'Garanti BBVA' }, R: { name: 'Eski', archived: true } };
    const rows = groupsOf(portfolio, labels).flatMap((group) => group.rows);
    expect(rows.map((r) => [r.ref, r.bank, r.name, r.owner])).toEqual([['A', 'Garanti', 'Bonus', 'Ev']]);
  });
});

describe('cutDayText', () => {
  // The ending follows the last spoken word: by the last digit, "on" and
  // "otuz" take "u", "yirmi" takes "si".
  const byLastDigit = ['', 'i', 'si', 'ü', 'ü', 'i', 'sı', 'si', 'i', 'u'];
  const round: Record<number, string> = { 10: 'u', 20: 'si', 30: 'u' };
  const days = Array.from({ length: 31 }, (_, k) => k + 1);

  it.each(days)('writes the cut day %i with its ending', (day) => {
    expect(cutDayText(day)).toBe(`Ayın ${day}'${round[day] ?? byLastDigit[day % 10]}`);
  });

  it('writes the days people say most often as they say them', () => {
    expect([3, 26, 30, 21].map(cutDayText)).toEqual(["Ayın 3'ü", "Ayın 26'sı", "Ayın 30'u", "Ayın 21'i"]);
  });
});
