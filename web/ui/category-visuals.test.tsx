// @vitest-environment happy-dom
import { render } from 'preact';
import { describe, expect, it } from 'vitest';
import { CATEGORY_ICON_PATHS, categoryVisual, matchCategory } from './category-visuals';

describe('matchCategory', () => {
  it.each([
    ['Doğalgaz faturası', null, 'alev'],
    [null, 'İSKİ', 'damla'],
    [undefined, 'Spotify Premium', 'muzik'],
    [null, 'Kira (ofis)', 'ev'],
    [null, 'Aidat', 'bina'],
    // The category is tried against every row before the name.
    ['Sigorta', 'Elektrik', 'kalkan'],
    ['', 'Elektrik', 'simsek'],
    ['Fatura', 'Elektrik', 'simsek'],
    // A keyword of three letters or fewer is a whole word; a longer one may begin a word.
    [null, 'Su faturası', 'damla'],
    [null, 'Sucuk', 'tekrar'],
    [null, 'Hat', 'telefon'],
    [null, 'Hattat', 'tekrar'],
    [null, 'Gazete', 'tekrar'],
    [null, 'Elektrikler', 'simsek'],
    // Turkish lower-casing: "YAYIN" is "yayın", "İNTERNET" is "internet".
    [null, 'İNTERNET', 'wifi'],
    [null, 'YAYIN', 'tv'],
    // Words break at anything that is not a letter.
    [null, 'ev/kira-2024', 'ev'],
    [null, 'netflix4k', 'tv'],
    // A letter written as a base and a combining mark is still one letter.
    [null, 'Mu\u0308zik', 'muzik'],
    // A keyword of two words meets two consecutive words.
    [null, 'Mali müşavir ücreti', 'hesap'],
    [null, 'Mali işler', 'tekrar'],
    [null, 'Müşavir mali', 'tekrar'],
    [null, '—', 'tekrar'],
    [null, null, 'tekrar'],
  ])('%j, %j → %s', (category, name, drawing) => expect(matchCategory(category, name).drawing).toBe(drawing));
});

describe('categoryVisual', () => {
  it("gives the row's gradient, colours and drawing", () => {
    const visual = categoryVisual('Kira');
    expect(visual.bg).toBe('linear-gradient(140deg, #ef8a55, #b8471b)');
    expect(visual.renk).toEqual(['#ef8a55', '#b8471b']);
    const root = document.createElement('div');
    render(visual.icon(22), root);
    const svg = root.querySelector('svg')!;
    expect(svg.getAttribute('width')).toBe('22');
    expect(svg.getAttribute('stroke-width')).toBe('1.7');
    expect(svg.querySelector('path')!.getAttribute('d')).toBe(CATEGORY_ICON_PATHS.ev);
  });
});
