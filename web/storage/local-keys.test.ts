// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { clearLocalDataKeys, localKeys } from './local-keys';

afterEach(() => localStorage.clear());

describe('clearLocalDataKeys', () => {
  it('clears the program preferences but keeps the theme and the suggestion choices', () => {
    for (const key of Object.values(localKeys)) localStorage.setItem(key, '1');
    localStorage.setItem('tesmaron.eski-bir-anahtar', 'x');
    localStorage.setItem('baska.bir.sey', 'y');
    clearLocalDataKeys();
    const left = Object.keys({ ...localStorage }).sort();
    expect(left).toEqual(['baska.bir.sey', 'pelko.oneri.kapali', 'pelko.oneri.sonra', 'tesmaron.tema']);
  });
});
