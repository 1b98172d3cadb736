import { describe, expect, it } from 'vitest';
import { isDeleteWord } from './delete-word';

describe('isDeleteWord', () => {
  it.each([
    ['SİL', true],
    ['sil', true],
    ['Sil', true],
    ['  SIL \t', true],
    ['sıl', true],
    ['SILL', false],
    ['S I L', false],
    ['', false],
    ['sil.', false],
  ])('%j → %s', (typed, confirms) => {
    expect(isDeleteWord(typed)).toBe(confirms);
  });
});
