import { describe, expect, it } from 'vitest';
import { portfolioItemId, portfolioLinks } from '../../engine';
import type { Label, Labels } from '../../state/item-label';
import { handPortfolio } from '../../test-support/test-portfolio';
import { positionsWithOtherLabels } from './label-changes';

const links = portfolioLinks(handPortfolio);
const idsAt = (positions: readonly number[]) => positions.map((k) => portfolioItemId(links.items[k]!));
const before: Labels = new Map<string, Label>([
  ['K', { name: 'Kart' }],
  ['R', { name: 'Kira' }],
  ['L', { name: 'Kredi' }],
]);
const withLabel = (labels: Labels, id: string, label: Label | null): Labels => {
  const next = new Map(labels);
  if (label) next.set(id, label);
  else next.delete(id);
  return next;
};

describe('the items whose label differs between two label maps', () => {
  it.each<[string, Labels, string[]]>([
    ['the very same map', before, []],
    ['a copy holding the same labels', new Map(before), []],
    ['one label renamed', withLabel(before, 'R', { name: 'Ev kirası' }), ['R']],
    ['one label removed', withLabel(before, 'L', null), ['L']],
    ['a label given to an item that had none', withLabel(before, 'O', { name: 'KMH' }), ['O']],
    ['a label of no item', withLabel(before, 'yok', { name: 'Yok' }), []],
  ])('%s', (_, after, ids) => {
    expect(idsAt(positionsWithOtherLabels(links, before, after))).toEqual(ids);
  });

  it('answers each pair of maps for itself', () => {
    const renamed = withLabel(before, 'R', { name: 'Ev kirası' });
    expect(idsAt(positionsWithOtherLabels(links, before, renamed))).toEqual(['R']);
    // The same new map against another earlier one, and the other way round.
    expect(idsAt(positionsWithOtherLabels(links, withLabel(before, 'K', { name: 'Eski' }), renamed))).toEqual(['K', 'R']);
    expect(idsAt(positionsWithOtherLabels(links, renamed, before))).toEqual(['R']);
  });
});
