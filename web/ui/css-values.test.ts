import { describe, expect, it } from 'vitest';
import { banks } from '../engine';
import { ownerColors } from '../state/profiles';
import { CATEGORY_RULES, DEFAULT_CATEGORY, categoryVisual } from './category-visuals';
import { KIND_VISUALS } from './badges';
import { bankColor, cardBackground, profileColor, safeBackground } from './css-values';
import { bankGradient, bankGradients, cardGradient, cardPresets, legacyGradients } from '../state/label-gradients';

const FALLBACK = 'fallback';

// Every background the app itself writes or keeps: bank presets, gradients
// derived from bank colours, the sheet's presets, older stored forms after
// mapping, category and kind badges, and the tour's scene colours.
const written = [
  ...bankGradients.map((row) => row.css),
  ...banks.map((bank) => bankGradient(bank.id)).filter((css): css is string => css !== null),
  ...cardPresets,
  ...[...legacyGradients.keys()].map((stored) => cardGradient(stored)),
  ...[...CATEGORY_RULES, DEFAULT_CATEGORY].map((row) => categoryVisual(row.keywords[0]).bg),
  ...Object.values(KIND_VISUALS).map((visual) => visual.bg),
  'linear-gradient(135deg, #2F6FEB, #1F4BB8)',
  'linear-gradient(150deg,#2f6feb,#1f4bb8)',
];

describe('safeBackground', () => {
  it('keeps every background the app writes', () => {
    expect(written.filter((css) => safeBackground(css, FALLBACK) !== css)).toEqual([]);
  });

  // Older stored texts that are not presets pass too, as long as they have the plain form.
  it('keeps an older gradient text that maps to no preset', () => {
    const older = 'linear-gradient(150deg, #123456 0%, #abcdef 100%)';
    expect(cardGradient(older)).toBe(older);
    expect(cardBackground(older)).toBe(older);
  });

  it.each([
    ['a picture', 'url(data:image/png;base64,iVBORw0KGgo=)'],
    ['a picture after a preset', 'var(--sir-kobalt), url(https://example.org/x.png)'],
    ['a second declaration', 'linear-gradient(155deg, #5a3570 0%, #261530 100%); position: fixed'],
    ['a declaration inside the reference', 'var(--x;color:red)'],
    ['quotes', "var(--sir-kobalt)'"],
    ['double quotes', 'linear-gradient(155deg, "#5a3570", #261530)'],
    ['an old expression', 'expression(alert(1))'],
    ['named colours', 'linear-gradient(155deg, red 0%, blue 100%)'],
    ['a named colour', 'red'],
    ['a hex colour with something after it', 'linear-gradient(155deg, #5a3570 0%, #261530 100%) url(x)'],
    ['a trailing line break', 'linear-gradient(155deg, #5a3570 0%, #261530 100%)\n'],
    ['a radial gradient', 'radial-gradient(#5a3570, #261530)'],
    ['a function other than var', 'env(--x)'],
    ['a short hex stop', 'linear-gradient(155deg, #fff, #000)'],
    ['an empty text', ''],
    ['a number', 42],
    ['an object', { toString: () => 'var(--sir-kobalt)' }],
  ])('refuses %s', (_what, value) => expect(safeBackground(value, FALLBACK)).toBe(FALLBACK));
});

describe('cardBackground', () => {
  it.each([
    [undefined, 'var(--sir-patlican)'],
    ['var(--grad-card-blue)', 'var(--sir-kobalt)'],
    ['url(data:image/svg+xml,<svg/>)', 'var(--sir-patlican)'],
    ['linear-gradient(155deg, #5a3570 0%, #261530 100%);', 'var(--sir-patlican)'],
  ])('%j draws %s', (stored, css) => expect(cardBackground(stored)).toBe(css));
});

describe('colours', () => {
  it('keeps every bank colour of the catalog and every profile colour offered', () => {
    for (const bank of banks) if (bank.color !== null) expect(bankColor(bank.color)).toBe(bank.color);
    for (const color of ownerColors) expect(profileColor(color)).toBe(color);
  });

  it.each([
    ['#E30A17', '#E30A17', '#E30A17'],
    ['#abc', null, '#abc'],
    ['E30A17', null, 'var(--ink-3)'],
    ['red', null, 'var(--ink-3)'],
    ['#e30a17;background:url(x)', null, 'var(--ink-3)'],
    ['#e30a1', null, 'var(--ink-3)'],
    ['var(--ink)', null, 'var(--ink-3)'],
    [null, null, 'var(--ink-3)'],
  ])('%j: bank %j, profile %j', (value, bank, profile) => {
    expect(bankColor(value)).toBe(bank);
    expect(profileColor(value)).toBe(profile);
  });
});
