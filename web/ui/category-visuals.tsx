// The picture and colours of a recurring payment, guessed from its category
// and name: "Doğalgaz faturası" gets the flame, "İSKİ" the drop.

import type { JSX } from 'preact';
import { turkishLower } from '../engine';
import { StrokeIcon } from './icon';

export const CATEGORY_ICON_PATHS = Object.freeze({
  ev: 'M4 11.5 12 5l8 6.5V20a1 1 0 0 1-1 1h-4.5v-6h-5v6H5a1 1 0 0 1-1-1z',
  bina: 'M5 21V5a1 1 0 0 1 1-1h8a1 1 0 0 1 1 1v16M15 9h3a1 1 0 0 1 1 1v11M3 21h18M8 8h3M8 12h3M8 16h3',
  simsek: 'M13 3 5 13.5h6L10 21l9-11h-6z',
  damla: 'M12 3.5s6 6.5 6 11a6 6 0 0 1-12 0c0-4.5 6-11 6-11z',
  alev: 'M12 3c1 3.5 5 5.5 5 10a5 5 0 0 1-10 0c0-2.5 1.5-3.8 2.5-5 .3 1.6 1 2.6 2 3 0-3 .5-5.5.5-8z',
  wifi: 'M3.5 9.5a12 12 0 0 1 17 0M6.5 12.5a8 8 0 0 1 11 0M9.5 15.5a4 4 0 0 1 5 0M12 19h.01',
  telefon: 'M8 3h8a1 1 0 0 1 1 1v16a1 1 0 0 1-1 1H8a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1zM11 18h2',
  tv: 'M4 7h16a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V8a1 1 0 0 1 1-1zM8 3l4 4 4-4',
  muzik: 'M9 18V6l10-2v12M9 18a2.5 2.5 0 1 1-5 0 2.5 2.5 0 0 1 5 0zM19 16a2.5 2.5 0 1 1-5 0 2.5 2.5 0 0 1 5 0z',
  bulut: 'M7 18a4 4 0 0 1-.5-8 5.5 5.5 0 0 1 10.6-1.5A4.5 4.5 0 0 1 17.5 18z',
  kalkan: 'M12 3 5 6v5c0 4.5 3 8.5 7 10 4-1.5 7-5.5 7-10V6z',
  kitap: 'M4 5a2 2 0 0 1 2-2h13v16H6a2 2 0 0 0-2 2zM4 19V5M8 7h7',
  spor: 'M6 8v8M3.5 10v4M18 8v8M20.5 10v4M6 12h12',
  kisiler: 'M9 11a3 3 0 1 0 0-6 3 3 0 0 0 0 6zM3 20a6 6 0 0 1 12 0M16 11a3 3 0 1 0 0-6M18 20a6 6 0 0 0-3-5.2',
  hesap: 'M7 3h10a1 1 0 0 1 1 1v16a1 1 0 0 1-1 1H7a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1zM9 7h6M9 11h6M9 15h6',
  tekrar: 'M17 4l3 3-3 3M20 7H8a4 4 0 0 0-4 4v1M7 20l-3-3 3-3M4 17h12a4 4 0 0 0 4-4v-1',
});

export type CategoryDrawing = keyof typeof CATEGORY_ICON_PATHS;

export interface CategoryRule {
  readonly keywords: readonly string[];
  readonly drawing: CategoryDrawing;
  /** Light colour, then dark. */
  readonly renk: readonly [string, string];
}

function rule(keywords: string[], drawing: CategoryDrawing, light: string, dark: string): CategoryRule {
  return Object.freeze({ keywords: Object.freeze(keywords), drawing, renk: Object.freeze([light, dark] as const) });
}

/** Tried in order; the first row with a matching keyword wins. */
export const CATEGORY_RULES: readonly CategoryRule[] = Object.freeze([
  rule(['kira'], 'ev', '#ef8a55', '#b8471b'),
  rule(['aidat', 'site'], 'bina', '#9aab48', '#5f7022'),
  rule(['elektrik'], 'simsek', '#ffc94a', '#d98309'),
  rule(['doğalgaz', 'dogalgaz', 'gaz'], 'alev', '#ff7a52', '#c9361a'),
  rule(['su', 'isu', 'iski', 'aski'], 'damla', '#45c3f5', '#0c6f9c'),
  rule(['internet', 'fiber', 'modem'], 'wifi', '#5b86ff', '#1f3fc8'),
  rule(['telefon', 'gsm', 'cep', 'hat'], 'telefon', '#22d3c0', '#0b8577'),
  rule(['tv', 'dijital', 'yayın', 'netflix', 'dizi', 'film'], 'tv', '#f2558f', '#b0175a'),
  rule(['müzik', 'muzik', 'spotify'], 'muzik', '#d9668f', '#8c2a55'),
  rule(['bulut', 'yazılım', 'yazilim', 'icloud', 'abonelik'], 'bulut', '#73a9ff', '#2c64cf'),
  rule(['sigorta', 'kasko'], 'kalkan', '#3fd68e', '#0e7550'),
  rule(['okul', 'kurs', 'eğitim', 'egitim'], 'kitap', '#e6a85a', '#9a5a18'),
  rule(['spor', 'salon', 'gym'], 'spor', '#2fd1a0', '#08806a'),
  rule(['personel', 'maaş', 'maas'], 'kisiler', '#6d8cff', '#2c3fa6'),
  rule(['muhasebe', 'mali müşavir'], 'hesap', '#8a9ab8', '#4a5672'),
]);

export const DEFAULT_CATEGORY: CategoryRule = rule([], 'tekrar', '#22d3c0', '#0b8f86');

/** The words of a text: runs of letters of any script after Turkish lower-casing ("İSKİ" gives "iski"). */
function wordsOf(text: string): string[] {
  // Composed first, so that a letter typed as a base and a combining mark stays one letter.
  return turkishLower(text.normalize('NFC'))
    .split(/\P{L}+/u)
    .filter((word) => word !== '');
}

// A short keyword must be the whole word ("gaz" is not "gazete"); a longer one
// may begin a longer word ("elektrik" in "elektrikler").
function wordMatches(word: string, keyword: string): boolean {
  return [...keyword].length <= 3 ? word === keyword : word.startsWith(keyword);
}

// A keyword of several words ("mali müşavir") must meet as many consecutive words.
function keywordMatches(words: readonly string[], keyword: string): boolean {
  const parts = keyword.split(' ');
  for (let start = 0; start + parts.length <= words.length; start++) {
    if (parts.every((part, k) => wordMatches(words[start + k]!, part))) return true;
  }
  return false;
}

function ruleFor(text: string | null | undefined): CategoryRule | null {
  if (!text) return null;
  const words = wordsOf(text);
  if (words.length === 0) return null;
  return CATEGORY_RULES.find((row) => row.keywords.some((keyword) => keywordMatches(words, keyword))) ?? null;
}

/** The category text is tried against every row before the name is. */
export function matchCategory(category?: string | null, name?: string | null): CategoryRule {
  return ruleFor(category) ?? ruleFor(name) ?? DEFAULT_CATEGORY;
}

export interface CategoryVisual {
  bg: string;
  icon: (size?: number) => JSX.Element;
  renk: readonly [string, string];
}

export function categoryVisual(category?: string | null, name?: string | null): CategoryVisual {
  const row = matchCategory(category, name);
  const [light, dark] = row.renk;
  const path = CATEGORY_ICON_PATHS[row.drawing];
  return {
    bg: `linear-gradient(140deg, ${light}, ${dark})`,
    icon: (size = 16) => <StrokeIcon path={path} size={size} strokeWidth={1.7} />,
    renk: row.renk,
  };
}
