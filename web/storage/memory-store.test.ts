import { describe, expect, it } from 'vitest';
import { defaultRules, monthOf, monthTotals } from '../engine';
import { createMemoryStore } from './memory-store';
import { sampleLabels, samplePortfolio, sampleToday } from '../state/sample-data';

describe('memory store', () => {
  it('starts from the sample with the card presets turned into bank gradients', async () => {
    const state = await createMemoryStore().load();
    expect(state.portfolio).toBe(samplePortfolio());
    expect(state.labels.get('is')!.gradient).toMatch(/^linear-gradient\(155deg, #ff4a4f/);
    expect(sampleLabels.get('is')!.gradient).toBe('var(--grad-card-blue)');
  });

  it('keeps a saved state for the life of the store only', async () => {
    const store = createMemoryStore();
    const state = await store.load();
    const changed = { ...state, labels: new Map(state.labels).set('kira', { name: 'Ev kirası' }) };
    await store.save(changed);
    expect(await store.load()).toBe(changed);
    expect((await createMemoryStore().load()).labels.get('kira')).toEqual({ name: 'Kira' });
  });

  it('keeps copies of local values', async () => {
    const { yerel } = createMemoryStore();
    expect(await yerel.oku('esitleme.durum')).toBeNull();
    const value = { acik: false, birimler: {} as Record<string, unknown> };
    await yerel.yaz('esitleme.durum', value);
    value.birimler.x = 1;
    const read = (await yerel.oku('esitleme.durum')) as typeof value;
    read.acik = true;
    expect(await yerel.oku('esitleme.durum')).toEqual({ acik: false, birimler: {} });
  });
});

describe('sample portfolio', () => {
  const paid = (id: string) => samplePortfolio().payments!.filter((p) => p.id.startsWith(`ornek-${id}-`));

  it('has a year of electricity bills and thirteen months of water bills, paid on their due dates', () => {
    const months = (id: string) => paid(id).map((p) => monthOf(p.paid_on));
    expect(months('elektrik')).toEqual(['2025-11', '2025-12', ...Array.from({ length: 10 }, (_, i) => `2026-${String(i + 1).padStart(2, '0')}`)]);
    expect(months('su')).toHaveLength(13);
    expect(paid('su').at(-1)).toMatchObject({ id: 'ornek-su-12', paid_on: '2026-11-09', amount: 121_000, kind: 'other' });
    expect(paid('elektrik')[0]).toMatchObject({ paid_on: '2025-11-18', amount: 160_000, target_type: 'obligation_item' });
    // The water bill's rise: 1210 against a mean of 568 over the six months before, 380 a year earlier.
    const water = paid('su').map((p) => p.amount! / 100);
    expect([water.at(-1), Math.round(water.slice(-7, -1).reduce((a, b) => a + b) / 6), water[0]]).toEqual([1210, 568, 380]);
  });

  it('on the sample day the internet bill is overdue, the plan on the card is reflected, the bonus card is bare', () => {
    const parts = monthTotals(samplePortfolio(), '2026-11', { today: sampleToday, rules: defaultRules }).parts;
    const internet = parts.find((p) => p.ref === 'internet')!;
    expect(internet.due_date! < sampleToday && internet.remaining === 65_000).toBe(true);
    expect(parts.find((p) => p.ref === 'telefonTaksit')!.note).toBe('reflected_on_card');
    const bonus = samplePortfolio().cards!.find((c) => c.account.source_id === 'bonus')!;
    expect([bonus.account.limit, bonus.account.statements.length]).toEqual([null, 0]);
  });
});
