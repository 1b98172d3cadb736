import { describe, expect, it } from 'vitest';
import { bankById, bankChip, banks, cardNetworks, popularBanks, programsOf, searchBanks } from './banks';
import { fixedCategories, recurringCategories } from './categories';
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
