import { describe, expect, it } from 'vitest';
import { bankById, type Label } from '../engine';
import {
  bankGradient,
  bankGradients,
  cardGradient,
  gradientChoices,
  isCardPreset,
  itemGradient,
  legacyGradients,
  migrateLabelGradients,
  shadeColor,
} from './label-gradients';

describe('shades of a colour', () => {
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

  it("puts each bank's own colour from the bank catalog in the middle of its preset", () => {
    for (const g of bankGradients) expect(g.css, g.id).toContain(`, ${bankById(g.id.slice(2))!.color!.toLowerCase()} 48%,`);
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
    // A bank preset of an earlier version whose middle colour was not the bank's own.
    ['linear-gradient(155deg, #e8333b 0%, #b8000f 48%, #5c0008 100%)', 'linear-gradient(155deg, #e8333b 0%, #dc0005 48%, #5c0008 100%)'],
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
