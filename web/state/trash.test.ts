import { describe, expect, it } from 'vitest';
import type { Payment, Portfolio } from '../engine';
import type { Label } from './item-label';
import { readStoredRecords, recordsFromState } from './state-records';
import type { AppState } from './store';
import { testCard as card, testObligation } from '../test-support/test-fixtures';
import { childItemsOf, emptyTrash, moveToTrash, purgeExpiredTrash, purgeItem, restoreFromTrash, trashList } from './trash';
import { visibleState } from './visible-state';

const payment: Payment = { id: 'p', target_type: 'obligation_item', target_id: 'x', paid_on: '2026-01-02', kind: 'other', amount: 1000 };

// M is a main card, S its supplementary card and S2 a supplementary card of S;
// o1 is paid by M, o2 through S, o3 from the bank.
function fixture(): AppState {
  const portfolio: Portfolio = {
    owners: [{ id: 'kisisel', name: 'Kişisel', color: null }],
    cards: [card('M'), card('S', 'M'), card('S2', 'S')],
    obligations: [testObligation('o1', 'M'), testObligation('o2', 'S'), testObligation('o3', 'bank')],
    payments: [payment],
  };
  const labels = new Map<string, Label>(['M', 'S', 'S2', 'o1', 'o2', 'o3'].map((id) => [id, { name: id }]));
  return { portfolio, labels };
}

const ids = (s: AppState) => [...(s.portfolio.cards ?? []).map((c) => c.account.source_id), ...(s.portfolio.obligations ?? []).map((o) => o.id)];

describe('trash', () => {
  it('children are the direct supplementary cards, then the obligations paid from the item', () => {
    expect(childItemsOf(fixture().portfolio, 'M')).toEqual(['S', 'o1']);
  });

  it('takes along everything that hangs on the item, however deep, and hides it', () => {
    const s = moveToTrash(fixture(), 'M', '2026-03-01');
    expect(s.labels.get('M')).toEqual({ name: 'M', silindi: '2026-03-01', updated_at: '2026-03-01' });
    for (const id of ['S', 'S2', 'o1', 'o2']) expect(s.labels.get(id)).toMatchObject({ silindi: '2026-03-01', silindiIle: 'M' });
    expect(s.labels.get('o3')).toEqual({ name: 'o3' });
    expect(ids({ ...s, portfolio: visibleState(s).portfolio })).toEqual(['o3']);
  });

  it('an item already in the trash keeps its own date and does not come back with the card', () => {
    const early = moveToTrash(fixture(), 'S', '2026-02-01');
    const both = moveToTrash(early, 'M', '2026-03-01');
    expect(both.labels.get('S')).toEqual({ name: 'S', silindi: '2026-02-01', updated_at: '2026-02-01' });
    const back = restoreFromTrash(both, 'M', '2026-03-02');
    expect(back.labels.get('o1')).toEqual({ name: 'o1', updated_at: '2026-03-02' });
    expect(back.labels.get('S')?.silindi).toBe('2026-02-01');
    expect(trashList(both, '2026-03-01').map((r) => [r.ref, r.bagli])).toEqual([
      ['M', 1],
      ['S', 2],
    ]);
  });

  it.each([
    ['2026-03-01', 30],
    ['2026-03-30', 1],
    ['2026-03-31', 0],
    ['2026-05-01', 0],
  ])('on %s %i days are left', (today, kalanGun) => {
    expect(trashList(moveToTrash(fixture(), 'M', '2026-03-01'), today)[0]?.kalanGun).toBe(kalanGun);
  });

  it('purges after 30 days with everything taken along; payments stay', () => {
    const trashed = moveToTrash(fixture(), 'M', '2026-03-01');
    expect(purgeExpiredTrash(trashed, '2026-03-30')).toBe(trashed);
    const purged = purgeExpiredTrash(trashed, '2026-03-31');
    expect(ids(purged)).toEqual(['o3']);
    expect([...purged.labels.keys()]).toEqual(['o3']);
    expect(purged.portfolio.payments).toEqual([payment]);
  });

  it('emptying the trash purges whatever its age', () => {
    expect(ids(emptyTrash(moveToTrash(fixture(), 'o3', '2026-03-01')))).toEqual(['M', 'S', 'S2', 'o1', 'o2']);
  });
});

describe('deleted profiles', () => {
  function profileState(): AppState {
    const s = fixture();
    const firma = { id: 'firma', name: 'Firma', color: null, archived: true, silindi: '2026-03-01' };
    const portfolio: Portfolio = {
      ...s.portfolio,
      owners: [...s.portfolio.owners!, firma],
      obligations: [...s.portfolio.obligations!, testObligation('f1', 'bank', 'installment', 'firma'), testObligation('f2', 'bank', 'installment', 'firma')],
    };
    const labels = new Map(s.labels).set('f1', { name: 'f1' }).set('f2', { name: 'f2' });
    return moveToTrash(moveToTrash({ portfolio, labels }, 'f1', '2026-03-01'), 'f2', '2026-03-01');
  }

  // The deleted mark must outlive a reload, or the profile stays archived for good.
  const reloaded = (s: AppState) => readStoredRecords(recordsFromState(s)).state;

  describe.each([
    ['in memory', (s: AppState) => s],
    ['after a reload', reloaded],
  ])('%s', (_, load) => {
    it('purging the last item of a deleted profile removes the profile', () => {
      const once = purgeItem(load(profileState()), 'f1');
      expect(once.portfolio.owners?.map((o) => o.id)).toEqual(['kisisel', 'firma']);
      expect(purgeItem(once, 'f2').portfolio.owners?.map((o) => o.id)).toEqual(['kisisel']);
    });

    it('restoring one item brings the profile back', () => {
      const owner = restoreFromTrash(load(profileState()), 'f1', '2026-03-02').portfolio.owners![1]!;
      expect(owner).toEqual({ id: 'firma', name: 'Firma', color: null, archived: false });
    });
  });
});

describe('restoring an item whose profile is gone', () => {
  // F was trashed with its supplementary card FS and the plan fo charged to
  // it; its profile was removed meanwhile (or never existed here).
  function orphaned(owner: string, owners: Portfolio['owners']): AppState {
    const portfolio: Portfolio = {
      owners,
      cards: [card('F', null, owner), card('FS', 'F')],
      obligations: [testObligation('fo', 'F')],
    };
    const labels = new Map<string, Label>(['F', 'FS', 'fo'].map((id) => [id, { name: id }]));
    return moveToTrash({ portfolio, labels }, 'F', '2026-03-01');
  }
  const ownerOf = (s: AppState, id: string) =>
    (s.portfolio.cards ?? []).find((c) => c.account.source_id === id)?.owner_id ?? s.portfolio.obligations?.find((o) => o.id === id)?.owner_id;

  const cases: [string, string, Portfolio['owners'], string][] = [
    ['a removed profile: the first visible one', 'firma', [{ id: 'kisisel', name: 'Kişisel', color: null }, { id: 'ortak', name: 'Ortak', color: null }], 'kisisel'],
    ['the first profile archived: the first visible one', 'firma', [{ id: 'eski', name: 'Eski', color: null, archived: true }, { id: 'ortak', name: 'Ortak', color: null }], 'ortak'],
    ['a listed profile: kept', 'ortak', [{ id: 'kisisel', name: 'Kişisel', color: null }, { id: 'ortak', name: 'Ortak', color: null }], 'ortak'],
  ];
  it.each(cases)('%s', (_, owner, owners, expected) => {
    const s = restoreFromTrash(orphaned(owner, owners), 'F', '2026-03-02');
    expect([ownerOf(s, 'F'), ownerOf(s, 'FS'), ownerOf(s, 'fo')]).toEqual([expected, undefined, undefined]);
    expect(s.portfolio.owners).toEqual(owners);
    expect(trashList(s, '2026-03-02')).toEqual([]);
  });
});

describe('visible state', () => {
  it('brings non-default overdraft terms to the defaults of their frequency; else the same state', () => {
    const terms = (charge_day: number, anchor_month: number | null) => [
      { charge_frequency: 'quarterly' as const, charge_day, anchor_month, valid_from: '2026-01-01' },
    ];
    const account = (id: string, t: ReturnType<typeof terms>) => ({
      account: { source_id: id, tax_profile: 'individual' as const, balance: 0, rates: [], terms: t },
    });
    const plain: AppState = { portfolio: { overdrafts: [account('a', terms(31, 3))] }, labels: new Map() };
    expect(visibleState(plain)).toBe(plain);
    const odd = visibleState({ ...plain, portfolio: { overdrafts: [plain.portfolio.overdrafts![0]!, account('b', terms(15, 1))] } });
    expect(odd.portfolio.overdrafts![0]).toBe(plain.portfolio.overdrafts![0]);
    expect(odd.portfolio.overdrafts![1]!.account.terms).toEqual(terms(31, 3));
  });
});
