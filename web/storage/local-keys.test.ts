// @vitest-environment happy-dom
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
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

describe('the keys in local storage', () => {
  // Every module of the page but this one (tests and the browser tests aside).
  const web = path.dirname(import.meta.dirname);
  const modules = (dir: string): string[] =>
    readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
      if (['node_modules', 'dist', 'e2e', 'test-support'].includes(entry.name)) return [];
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) return modules(full);
      return /\.tsx?$/.test(entry.name) && !/\.(test|bench)\.tsx?$/.test(entry.name) ? [full] : [];
    });

  it('are all named here: no other module reaches local storage itself', () => {
    const own = path.join(web, 'storage', 'local-keys.ts');
    const reaching = modules(web).filter((file) => file !== own && readFileSync(file, 'utf8').includes('localStorage'));
    expect(reaching.map((file) => path.relative(web, file))).toEqual([]);
  });
});
