// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { applyPaintPath } from './paint-path';

describe('applyPaintPath', () => {
  it.each([
    ['the window on the CPU', '?cizim=islemci', 'islemci'],
    ['the test host, on the CPU', '?token=ab12&cizim=islemci', 'islemci'],
    ['a window that paints on a GPU', '', null],
    ['a browser', '?token=ab12', null],
    ['another word', '?cizim=ekran-karti', null],
    ['the word in another parameter', '?islemci=cizim', null],
  ])('%s: %s', (_where, search, marked) => {
    const root = document.createElement('html');
    applyPaintPath(search, root);
    expect(root.getAttribute('data-cizim')).toBe(marked);
  });
});
