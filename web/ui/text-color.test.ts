import { describe, expect, it } from 'vitest';
import { bankGradients } from '../state/label-gradients';
import { cardInk, textColorOn } from './text-color';

describe('the text colour on a background', () => {
  it.each([
    ['#FDB913', 'var(--ink-on-light)'], // luminance ≈ 0.556
    ['#B44EA7', 'var(--ink-on-light)'], // ≈ 0.1794, just above the line
    ['b44ea7', 'var(--ink-on-light)'],
    [' #ffffff ', 'var(--ink-on-light)'],
    ['#E10514', '#fff'],
    ['#00843D', '#fff'],
    ['#000000', '#fff'],
    ['blue', '#fff'],
    ['#fff', '#fff'],
    ['', '#fff'],
  ])('textColorOn(%j) = %s', (color, ink) => {
    expect(textColorOn(color)).toBe(ink);
  });

  it('gives the bank presets of a light first colour dark text on their faces, the others white', () => {
    const dark = bankGradients.filter((preset) => cardInk(preset.css) === 'dark').map((preset) => preset.id);
    expect(dark).toEqual(['b-vakifbank', 'b-teb', 'b-kuveytturk', 'b-ing']);
    expect([cardInk('var(--sir-kobalt)'), cardInk(null)]).toEqual(['light', 'light']);
  });
});
