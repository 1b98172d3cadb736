// Every character the page's texts hold is in one of the page's own faces.
// A character that none of them holds is drawn from a system font, which
// looks different and costs the browser a synchronous look-up of a fallback
// face the first time each size and weight needs it, in the middle of a frame.

import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const web = path.dirname(import.meta.dirname);
const PAGE_FOLDERS = ['engine', 'text', 'state', 'storage', 'sync', 'views', 'ui', 'forms', 'import', 'screens', 'setup', 'app'];
const FAMILY = 'Inter Variable';

function modules(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return modules(full);
    return /\.tsx?$/.test(entry.name) && !/\.(test|bench)\.tsx?$|\.d\.ts$/.test(entry.name) ? [full] : [];
  });
}

/** The characters of a module's string literals, template parts and JSX text (not its comments). */
function textCharacters(file: string): Set<string> {
  const source = ts.createSourceFile(file, readFileSync(file, 'utf8'), ts.ScriptTarget.Latest, false, ts.ScriptKind.TSX);
  const found = new Set<string>();
  const visit = (node: ts.Node) => {
    if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node) || ts.isTemplateLiteralToken(node) || ts.isJsxText(node)) {
      for (const ch of node.text) found.add(ch);
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return found;
}

/** The @font-face rules of a style sheet and of the sheets it imports. */
function fontFaces(file: string): string[] {
  const css = readFileSync(file, 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
  const imported = [...css.matchAll(/@import\s+"([^"]+)"/g)].map(([, name]) =>
    name!.startsWith('.') ? path.resolve(path.dirname(file), name!) : createRequire(file).resolve(name!),
  );
  return [...css.matchAll(/@font-face\s*{[^}]*}/g)].map((m) => m[0]).concat(imported.flatMap(fontFaces));
}

/** The code point intervals of the page's faces of its text family. */
function coveredRanges(): [number, number][] {
  return fontFaces(path.join(web, 'ui/styles/index.css'))
    .filter((face) => face.match(/font-family:\s*["']?([^"';]+)/)?.[1] === FAMILY)
    .flatMap((face) => {
      const range = face.match(/unicode-range:\s*([^;}]+)/)?.[1];
      if (range === undefined) return [[0, 0x10ffff] as [number, number]];
      return range.split(',').map((part) => {
        const [from, to = from] = part.trim().replace(/^U\+/i, '').split('-');
        return [parseInt(from!, 16), parseInt(to!, 16)] as [number, number];
      });
    });
}

describe("the page's fonts", () => {
  it('hold every character of the texts', () => {
    const ranges = coveredRanges();
    expect(ranges.length).toBeGreaterThan(0);
    const missing = new Map<string, string>();
    for (const folder of PAGE_FOLDERS) {
      for (const file of modules(path.join(web, folder))) {
        for (const ch of textCharacters(file)) {
          const code = ch.codePointAt(0)!;
          if (!ranges.some(([from, to]) => from <= code && code <= to)) {
            missing.set(`U+${code.toString(16).toUpperCase().padStart(4, '0')} ${ch}`, path.relative(web, file));
          }
        }
      }
    }
    expect(Object.fromEntries(missing)).toEqual({});
  });
});
