// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubFailingStorage } from '../test-support/failing-storage';
import { readSetupProgress, writeSetupProgress } from './setup-progress';

const KEY = 'tesmaron.kurulum';

afterEach(() => {
  vi.unstubAllGlobals();
  localStorage.clear();
});

function countEvents(): () => number {
  let count = 0;
  const listener = () => (count += 1);
  window.addEventListener('tesmaron-kurulum', listener);
  return () => {
    window.removeEventListener('tesmaron-kurulum', listener);
    return count;
  };
}

describe('readSetupProgress', () => {
  it.each<[string, string | null, { adim: number; bitti: boolean }]>([
    ['nothing stored', null, { adim: 0, bitti: false }],
    ['text that is not JSON', 'adim=3', { adim: 0, bitti: false }],
    ['JSON that is not an object', '"3"', { adim: 0, bitti: false }],
    ['JSON null', 'null', { adim: 0, bitti: false }],
    ['a step written as the text 3', '{"adim":"3"}', { adim: 3, bitti: false }],
    ['a step written as the text x', '{"adim":"x","bitti":true}', { adim: 0, bitti: true }],
    ['a step and a truthy finish mark', '{"adim":4,"bitti":1}', { adim: 4, bitti: true }],
    ['a falsy finish mark', '{"adim":2,"bitti":""}', { adim: 2, bitti: false }],
  ])('%s', (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    expect(readSetupProgress()).toEqual(expected);
  });

  it('reads the defaults from a storage that throws', () => {
    stubFailingStorage();
    expect(readSetupProgress()).toEqual({ adim: 0, bitti: false });
  });
});

describe('writeSetupProgress', () => {
  it('merges the patch over what is stored, then tells the page', () => {
    localStorage.setItem(KEY, '{"adim":"3","bitti":false}');
    const events = countEvents();
    writeSetupProgress({ bitti: true });
    expect(JSON.parse(localStorage.getItem(KEY)!)).toEqual({ adim: 3, bitti: true });
    expect(events()).toBe(1);
  });

  it('sends no event when the storage refuses the write', () => {
    stubFailingStorage();
    const events = countEvents();
    expect(() => writeSetupProgress({ adim: 2 })).not.toThrow();
    expect(events()).toBe(0);
  });
});
