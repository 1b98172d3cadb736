import { describe, expect, it } from 'vitest';
import { withoutArchived } from './archive';
import type { Label } from './item-label';
import { archiveList } from './settings-lists';
import type { AppState } from './store';
import { testCard as card, testObligation } from '../test-support/test-fixtures';


function fixture(): AppState {
  return {
    portfolio: {
      cards: [card('M'), card('S', 'M'), card('N')],
      overdrafts: [{ account: { source_id: 'K', tax_profile: 'individual', balance: 0, terms: [], rates: [] } }],
      obligations: [
        testObligation('o1', 'M'),
        testObligation('o2', 'S'),
        testObligation('o3', 'bank'),
        testObligation('o4', 'cash'),
        testObligation('o5', 'K'),
        testObligation('o6', null),
      ],
    },
    labels: new Map<string, Label>(['M', 'S', 'N', 'K', 'o1', 'o2', 'o3', 'o4', 'o5', 'o6'].map((id) => [id, { name: id }])),
  };
}

describe('archive', () => {
  it('an archived card hides its supplementary cards and what is paid through it; bank and cash items stay', () => {
    const s = fixture();
    const labels = new Map(s.labels).set('M', { name: 'M', archived: true }).set('K', { name: 'K', archived: true });
    const p = withoutArchived({ ...s, labels });
    expect(p.cards!.map((c) => c.account.source_id)).toEqual(['N']);
    expect(p.overdrafts).toEqual([]);
    expect(p.obligations!.map((o) => o.id)).toEqual(['o3', 'o4', 'o6']);
  });

  it('lists archived live items, latest first, then by name; no trashed items, no orphan labels', () => {
    const s = fixture();
    const labels = new Map(s.labels)
      .set('o1', { name: 'Şişe', archived: true, updated_at: '2026-02-01' })
      .set('o2', { name: 'Çay', archived: true, updated_at: '2026-02-01' })
      .set('o3', { name: 'Zeytin', archived: true })
      .set('S', { name: 'Ek', archived: true, updated_at: '2026-04-01', silindi: '2026-04-01' })
      .set('gone', { name: 'Yok', archived: true, updated_at: '2026-05-01' });
    expect(archiveList({ ...s, labels }).map((r) => [r.ad, r.tur, r.tarih])).toEqual([
      ['Çay', 'Taksit', '2026-02-01'],
      ['Şişe', 'Taksit', '2026-02-01'],
      ['Zeytin', 'Taksit', null],
    ]);
  });

});
