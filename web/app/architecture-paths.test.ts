// The architecture notes name files and folders to find things by; a note
// that names one that was moved or deleted misleads whoever follows it. Every
// path written in backticks in ARCHITECTURE.md must exist: from the top of
// the repository, under web/ (the page's layers) or under src/ (the host's
// areas), as the notes write them. What the build writes is there only
// after a build, and is left out.

import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';

const root = path.resolve(import.meta.dirname, '..', '..');
const notes = readFileSync(path.join(root, 'ARCHITECTURE.md'), 'utf8');

// A path: words joined by slashes, or a file name with an extension; not a
// pattern (`screens/<x>/…`), a command line or a value.
const PATH = /^[A-Za-z0-9_@-][A-Za-z0-9_.@-]*(?:\/[A-Za-z0-9_.@-]*)*$/;
const FILE = /\.(?:ts|tsx|mjs|cpp|h|json|css|md|sh|txt|cmake|html)$/;

function namedPaths(text: string): string[] {
  const found = new Set<string>();
  for (const [, inside] of text.matchAll(/`([^`\n]+)`/g)) {
    const name = inside!.trim();
    if (PATH.test(name) && (name.includes('/') || FILE.test(name))) found.add(name);
  }
  return [...found];
}

const places = [root, path.join(root, 'web'), path.join(root, 'src')];
const built = new Set(['web/dist']);

describe('the architecture notes', () => {
  it('name paths', () => {
    expect(namedPaths(notes).length).toBeGreaterThan(0);
  });

  it.each(namedPaths(notes).filter((name) => !built.has(name)))('%s exists', (name) => {
    expect(places.some((place) => existsSync(path.join(place, name)))).toBe(true);
  });
});
