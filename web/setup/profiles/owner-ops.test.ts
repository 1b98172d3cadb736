import { describe, expect, it } from 'vitest';
import type { Owner, Portfolio } from '../../engine';
import type { Label } from '../../state/item-label';
import { readStoredRecords, recordsFromState } from '../../state/state-records';
import type { AppState } from '../../state/store';
import { restoreFromTrash, trashList } from '../../state/trash';
import { testCard as card, testObligation } from '../../test-support/test-fixtures';
import { stateOf } from '../../test-support/view-fixtures';
import { trashEntryText } from './trash-page';
import { deleteOwner, itemsOfOwner, updateOwner, type DeleteChoice } from './owner-ops';

const owner = (id: string, extra: Partial<Owner> = {}): Owner => ({ id, name: id.toUpperCase(), color: null, ...extra });
const TODAY = '2026-03-01';
const tasi = (hedef: string): DeleteChoice => ({ tur: 'tasi', hedef });
const cop: DeleteChoice = { tur: 'cop', today: TODAY };

// Ada's card A (no profile of its own: she is first) with the supplementary
// card AS and the plan ap charged to it; Firma's card F with the
// supplementary card FS, the bank plan fb and the plan ft already in the trash.
function portfolio(owners: Owner[] = [owner('ada'), owner('firma'), owner('ortak')]): AppState {
  const p: Portfolio = {
    owners,
    cards: [card('A'), card('AS', 'A'), card('F', null, 'firma'), card('FS', 'F')],
    obligations: [testObligation('ap', 'A'), testObligation('fb', 'bank', 'installment', 'firma'), testObligation('ft', 'bank', 'installment', 'firma')],
  };
  const labels: Record<string, Label> = Object.fromEntries(['A', 'AS', 'F', 'FS', 'ap', 'fb', 'ft'].map((id) => [id, { name: id }]));
  labels.ft = { name: 'ft', silindi: '2026-02-20', updated_at: '2026-02-20' };
  return stateOf(p, labels);
}

/** Each item's own stored profile, "·" for none. */
function ownIds(s: AppState): Record<string, string> {
  const own: Record<string, string> = {};
  for (const c of s.portfolio.cards ?? []) own[c.account.source_id] = c.owner_id ?? '·';
  for (const o of s.portfolio.obligations ?? []) own[o.id] = o.owner_id ?? '·';
  return own;
}

describe('itemsOfOwner', () => {
  it('lists live items by kind and list order, archived ones too, and counts the default profile when none is stored', () => {
    const s = portfolio();
    s.labels = new Map(s.labels).set('fb', { name: 'fb', archived: true });
    expect(itemsOfOwner(s, 'firma')).toEqual(['F', 'FS', 'fb']);
    expect(itemsOfOwner(s, 'ada')).toEqual(['A', 'AS', 'ap']);
    expect(itemsOfOwner(stateOf({ cards: [card('X')] }), 'kisisel')).toEqual(['X']);
  });
});

describe('updateOwner', () => {
  const cases: [string, Owner[] | undefined, string, { name?: string; color?: string }, Owner[]][] = [
    ['a blank name is ignored', [owner('ada')], 'ada', { name: '   ', color: '#4c7dff' }, [owner('ada', { color: '#4c7dff' })]],
    ['the name is trimmed', [owner('ada')], 'ada', { name: '  Ada Hanım ' }, [owner('ada', { name: 'Ada Hanım' })]],
    ['the default profile is stored', undefined, 'kisisel', { name: 'Ev' }, [{ id: 'kisisel', name: 'Ev', color: '#19b5a8' }]],
    ['an unknown id changes nothing', [owner('ada')], 'yok', { name: 'Yeni' }, [owner('ada')]],
  ];
  it.each(cases)('%s', (_, owners, id, patch, expected) => {
    expect(updateOwner(stateOf({ owners }), id, patch).portfolio.owners).toEqual(expected);
  });
});

describe('deleteOwner', () => {
  const unchanged: [string, () => AppState, string, DeleteChoice][] = [
    ['the only profile', () => portfolio([owner('ada')]), 'ada', cop],
    ['the default stand-in', () => stateOf({ cards: [card('X')] }), 'kisisel', cop],
    ['beside archived ones only', () => portfolio([owner('ada'), owner('firma', { archived: true })]), 'ada', tasi('firma')],
    ['a move to itself', () => portfolio(), 'firma', tasi('firma')],
    ['a move to a missing profile', () => portfolio(), 'firma', tasi('yok')],
  ];
  it.each(unchanged)('leaves the state as it was: %s', (_, make, id, choice) => {
    const s = make();
    expect(deleteOwner(s, id, choice)).toBe(s);
  });

  it('moves every own item of the profile, trashed ones too, while followers keep following', () => {
    const s = deleteOwner(portfolio(), 'firma', tasi('ortak'));
    expect(s.portfolio.owners!.map((o) => o.id)).toEqual(['ada', 'ortak']);
    expect(ownIds(s)).toEqual({ A: 'ada', AS: '·', F: 'ortak', FS: '·', ap: '·', fb: 'ortak', ft: 'ortak' });
  });

  it('moving the first profile away writes it down on the items that had none first', () => {
    const s = deleteOwner(portfolio(), 'ada', tasi('ortak'));
    expect(ownIds(s)).toMatchObject({ A: 'ortak', AS: '·', ap: '·', F: 'firma' });
    expect(itemsOfOwner(s, 'ortak')).toEqual(['A', 'AS', 'ap']);
  });

  it('removes a profile whose items are all in the trash; they keep its id', () => {
    const s = portfolio();
    const p = { ...s.portfolio, cards: s.portfolio.cards!.slice(0, 2), obligations: s.portfolio.obligations!.filter((o) => o.id !== 'fb') };
    const after = deleteOwner({ ...s, portfolio: p }, 'firma', tasi('ortak'));
    expect(after.portfolio.owners!.map((o) => o.id)).toEqual(['ada', 'ortak']);
    expect(ownIds(after).ft).toBe('firma');
  });

  it('sends the profile to the trash with a card and its supplementary card as one entry', () => {
    const s = deleteOwner(portfolio(), 'firma', cop);
    expect(s.portfolio.owners!.at(-1)).toEqual(owner('firma', { archived: true, silindi: TODAY }));
    expect(s.portfolio.owners!.slice(0, 2).map((o) => o.id)).toEqual(['ada', 'ortak']);
    expect(trashList(s, TODAY).map((r) => [r.ref, r.bagli, r.silindi])).toEqual([
      ['F', 1, TODAY],
      ['fb', 0, TODAY],
      ['ft', 0, '2026-02-20'],
    ]);
  });

  it('brings the profile back with the first restored item, also after a reload', () => {
    const reloaded = readStoredRecords(recordsFromState(deleteOwner(portfolio(), 'firma', cop))).state;
    const s = restoreFromTrash(reloaded, 'F', '2026-03-02');
    expect(s.portfolio.owners!.at(-1)).toEqual(owner('firma', { archived: false }));
    expect(itemsOfOwner(s, 'firma')).toEqual(['F', 'FS']);
  });
});

describe('trash entry texts', () => {
  const cases: [string, number, string][] = [
    ['2026-01-31', 0, 'Taksit · 1 gün sonra kalıcı silinir'],
    ['2026-01-30', 0, 'Taksit · bugün kalıcı silinir'],
    ['2026-01-20', 0, 'Taksit · bugün kalıcı silinir'],
    ['2026-02-28', 1, 'Taksit · 1 bağlı kayıtla · 29 gün sonra kalıcı silinir'],
  ];
  it.each(cases)('deleted on %s with %i along', (silindi, bagli, text) => {
    const labels: Record<string, Label> = { t: { name: 't', silindi } };
    if (bagli) labels.o = { name: 'o', silindi, silindiIle: 't' };
    const s = stateOf({ obligations: [testObligation('t', 'bank'), testObligation('o', 'bank')] }, labels);
    expect(trashList(s, TODAY).map(trashEntryText)).toEqual([text]);
  });
});
