import { describe, expect, it } from 'vitest';
import { bankById, bankChip, banks, cardNetworks, popularBanks, programsOf, searchBanks } from './banks';
import { fixedCategories, recurringCategories } from './categories';
import { cardInk, shadeColor, textColorOn } from './colors';
import {
  bankGradient,
  bankGradients,
  cardGradient,
  gradientChoices,
  isCardPreset,
  itemGradient,
  legacyGradients,
  migrateLabelGradients,
} from './gradients';
import type { Label } from './label';
import { initialOf } from './turkish-text';

describe('bank catalog', () => {
  it('keeps each id once, a name and chip for every bank, colours as #RRGGBB or none', () => {
    for (const list of [banks, cardNetworks]) expect(new Set(list.map((entry) => entry.id)).size).toBe(list.length);
    for (const b of banks) {
      expect(b.name.trim()).not.toBe('');
      expect(b.chip.trim()).not.toBe('');
      if (b.color !== null) expect(b.color).toMatch(/^#[0-9A-F]{6}$/);
    }
    for (const b of popularBanks) expect(banks).toContain(b);
  });

  it.each([
    ['iş', ['isbank']],
    ['İŞ', ['isbank']],
    ['katılım', ['ziraatkatilim', 'vakifkatilim', 'emlakkatilim', 'dunyakatilim']],
    ['KATILIM', ['ziraatkatilim', 'vakifkatilim', 'emlakkatilim', 'dunyakatilim']],
    [' t. fin ', ['turkiyefinans']],
    ['ziraat', ['ziraat', 'ziraatdinamik', 'ziraatkatilim']],
    ['yok böyle', []],
  ])('searchBanks(%j)', (query, ids) => {
    expect(searchBanks(query).map((b) => b.id)).toEqual(ids);
  });

  it('gives every bank for an empty query', () => {
    expect(searchBanks('  ')).toEqual(banks);
  });

  it('looks banks up by id, harmlessly for odd ids', () => {
    expect(bankById('hsbc')?.name).toBe('HSBC');
    expect(bankById('__proto__')).toBeUndefined();
    expect(bankById(undefined)).toBeUndefined();
  });

  it.each<[Partial<Label> | undefined, string]>([
    [{ bank_id: 'turkiyefinans', bank: 'Eski ad' }, 'T. Finans'],
    [{ bank_id: 'bilinmeyen', bank: 'Yerel Banka' }, 'Yerel Banka'],
    [{ bank: '' }, 'Kart'],
    [undefined, 'Kart'],
  ])('bankChip(%j)', (label, chip) => {
    expect(bankChip(label, 'Kart')).toBe(chip);
  });

  it('lists the programs of a bank, none for an unknown or odd id', () => {
    expect(programsOf('garanti')).toContain('Bonus');
    expect(programsOf('yapikredi')).toContain('World');
    expect(programsOf('')).toEqual([]);
    expect(programsOf(undefined)).toEqual([]);
    expect(programsOf('constructor')).toEqual([]);
  });
});

describe('colours', () => {
  it.each([
    ['#FDB913', 'var(--ink-on-light)'], // luminance ≈ 0.556
    ['#B44EA7', 'var(--ink-on-light)'], // ≈ 0.1794, just above the line
    ['b44ea7', 'var(--ink-on-light)'],
    [' #ffffff ', 'var(--ink-on-light)'],
    ['#E10514', '#fff'],
    ['#00843D', '#fff'],
    ['#000000', '#fff'],
    ['blue', '#fff'],
    ['#fff', '#fff'],
    ['', '#fff'],
  ])('textColorOn(%j) = %s', (color, ink) => {
    expect(textColorOn(color)).toBe(ink);
  });

  it.each([
    ['#DB0011', 0.3, '#e64d58'],
    ['#DB0011', -0.45, '#780009'],
    ['#000000', 0.3, '#4d4d4d'], // 76.5 rounds up
    ['#0a0a0a', -0.45, '#060606'], // 5.5 rounds up
    ['#123456', 0, '#123456'],
    ['#123456', 1, '#ffffff'],
    ['#123456', -1, '#000000'],
  ])('shadeColor(%s, %s) = %s', (color, t, shaded) => {
    expect(shadeColor(color, t)).toBe(shaded);
  });

  it('gives the bank presets of a light first colour dark text on their faces, the others white', () => {
    const dark = bankGradients.filter((preset) => cardInk(preset.css) === 'dark').map((preset) => preset.id);
    expect(dark).toEqual(['b-vakifbank', 'b-teb', 'b-kuveytturk', 'b-ing']);
    expect([cardInk('var(--sir-kobalt)'), cardInk(null)]).toEqual(['light', 'light']);
  });
});

describe('gradients', () => {
  it('offers the 13 bank presets in order', () => {
    expect(gradientChoices).toBe(bankGradients);
    expect(bankGradients.map((g) => g.id)).toEqual([
      'b-garanti', 'b-vakifbank', 'b-ziraat', 'b-akbank', 'b-isbank', 'b-yapikredi', 'b-qnb',
      'b-halkbank', 'b-denizbank', 'b-teb', 'b-kuveytturk', 'b-enpara', 'b-ing',
    ]);
    expect(bankGradients[0]).toEqual({
      id: 'b-garanti',
      name: 'Garanti yeşili',
      css: 'linear-gradient(155deg, #2fb86e 0%, #00843d 48%, #004f24 100%)',
    });
    for (const g of bankGradients) expect(bankById(g.id.slice(2))).toBeDefined();
  });

  it.each([
    ['garanti', 'linear-gradient(155deg, #2fb86e 0%, #00843d 48%, #004f24 100%)'],
    ['hsbc', 'linear-gradient(155deg, #e64d58 0%, #DB0011 48%, #780009 100%)'],
    ['odeabank', null],
    ['bilinmeyen', null],
    ['', null],
    [undefined, null],
  ])('bankGradient(%j)', (id, css) => {
    expect(bankGradient(id)).toBe(css);
  });

  it.each([
    [null, 'var(--sir-patlican)'],
    ['', 'var(--sir-patlican)'],
    ['var(--grad-card-blue)', 'var(--sir-kobalt)'],
    ['linear-gradient(150deg, #3a3a52 0%, #1d1d2e 55%, #0b0b14 100%)', 'var(--sir-obsidyen)'],
    ['var(--sir-nar)', 'var(--sir-nar)'],
    ['linear-gradient(1deg, red, blue)', 'linear-gradient(1deg, red, blue)'],
  ])('cardGradient(%j)', (stored, css) => {
    expect(cardGradient(stored)).toBe(css);
  });

  it('recognises card presets, old and new', () => {
    expect([...legacyGradients.keys()].every(isCardPreset)).toBe(true);
    expect([undefined, '', 'var(--sir-gece)'].every(isCardPreset)).toBe(true);
    expect(isCardPreset(bankGradients[0]!.css)).toBe(false);
  });

  it('colours a card by its own gradient and other items by their bank', () => {
    expect(itemGradient({ gradient: 'var(--sir-nar)', bank_id: 'akbank' }, 'card')).toBe('var(--sir-nar)');
    expect(itemGradient(undefined, 'card')).toBe('var(--sir-patlican)');
    expect(itemGradient({ bank_id: 'garanti' }, 'loan')).toBe(bankGradients[0]!.css);
    expect(itemGradient({}, 'overdraft')).toBeNull();
  });
});

describe('migrateLabelGradients', () => {
  const css = (id: string) => bankGradients.find((g) => g.id === id)!.css;

  it('gives preset labels their bank gradient, or the bank gradients in turn', () => {
    const labels = new Map<string, Label>([
      ['k1', { name: 'A', gradient: 'var(--sir-nar)', bank_id: 'akbank' }],
      ['k2', { name: 'B', gradient: 'var(--sir-gece)' }],
      ['k3', { name: 'C', gradient: 'var(--grad-card-blue)', bank_id: 'fups' }],
      ['k4', { name: 'D', gradient: css('b-teb') }],
      ['k5', { name: 'E' }],
      ['__proto__', { name: 'F', gradient: 'var(--sir-lale)', bank_id: 'hsbc' }],
      ['k6', { name: 'G', gradient: 'var(--sir-kobalt)' }],
    ]);
    const migrated = migrateLabelGradients(labels);
    expect(migrated).not.toBe(labels);
    expect([...migrated.entries()].map(([id, l]) => [id, l.gradient])).toEqual([
      ['k1', css('b-akbank')],
      ['k2', css('b-garanti')],
      ['k3', css('b-vakifbank')],
      ['k4', css('b-teb')],
      ['k5', undefined],
      ['__proto__', bankGradient('hsbc')],
      ['k6', css('b-ziraat')],
    ]);
    expect(labels.get('k1')!.gradient).toBe('var(--sir-nar)');
    expect(migrated.get('k4')).toBe(labels.get('k4'));
  });

  it('returns the same map when nothing changes', () => {
    const labels = new Map<string, Label>([['k1', { name: 'A', gradient: css('b-ing') }], ['k2', { name: 'B' }]]);
    expect(migrateLabelGradients(labels)).toBe(labels);
  });
});

describe('text helpers and categories', () => {
  it.each([
    ['ismail', 'İ'],
    ['ılgaz', 'I'],
    ['  şule', 'Ş'],
    ['😀 emoji', '😀'],
    ['', '?'],
    ['   ', '?'],
  ])('initialOf(%j) = %s', (text, initial) => {
    expect(initialOf(text)).toBe(initial);
  });

  it('puts the fixed categories first, then the others by Turkish collation', () => {
    const labels = new Map<string, Label>([
      ['a', { name: 'a', category: 'Kira' }],
      ['b', { name: 'b', category: 'Yat' }],
      ['c', { name: 'c', category: 'Apartman' }],
      ['d', { name: 'd', category: '' }],
      ['e', { name: 'e', category: 'Çiçek' }],
      ['f', { name: 'f', category: 'Yat' }],
      ['g', { name: 'g' }],
      ['h', { name: 'h', category: 'iğne' }],
      ['i', { name: 'i', category: 'ılık' }],
    ]);
    expect(fixedCategories).toHaveLength(16);
    expect(recurringCategories(labels)).toEqual([...fixedCategories, 'Apartman', 'Çiçek', 'ılık', 'iğne', 'Yat']);
  });
});
