import { describe, expect, it } from 'vitest';
import { textColorOn } from './text-color';

describe('the text colour on a background', () => {
  it.each([
    ['#FDB913', 'var(--ink)'], // luminance ≈ 0.556
    ['#B44EA7', 'var(--ink)'], // ≈ 0.1794, just above the line
    ['b44ea7', 'var(--ink)'],
    [' #ffffff ', 'var(--ink)'],
    ['#E10514', '#fff'],
    ['#00843D', '#fff'],
    ['#000000', '#fff'],
    ['blue', '#fff'],
    ['#fff', '#fff'],
    ['', '#fff'],
  ])('textColorOn(%j) = %s', (color, ink) => {
    expect(textColorOn(color)).toBe(ink);
  });
});
