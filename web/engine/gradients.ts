// Card and item backgrounds: one gradient preset per major bank, gradients
// derived from the bank colour for the others, the stylesheet's card presets
// and the gradient texts that earlier versions stored.

import { bankById } from './banks';
import { shadeColor } from './colors';
import type { Label, Labels } from './label';

export interface GradientPreset {
  id: string; // "b-" followed by the bank id
  name: string;
  css: string;
}

export function gradientCss(light: string, base: string, dark: string): string {
  return `linear-gradient(155deg, ${light} 0%, ${base} 48%, ${dark} 100%)`;
}

function preset(bankId: string, name: string, light: string, base: string, dark: string): GradientPreset {
  return Object.freeze({ id: `b-${bankId}`, name, css: gradientCss(light, base, dark) });
}

export const bankGradients: readonly GradientPreset[] = Object.freeze([
  preset('garanti', 'Garanti yeşili', '#2fb86e', '#00843d', '#004f24'),
  preset('vakifbank', 'VakıfBank sarısı', '#ffd24d', '#f2a900', '#a86f00'),
  preset('ziraat', 'Ziraat kırmızısı', '#ff4a4f', '#e10514', '#8c0009'),
  preset('akbank', 'Akbank kırmızısı', '#e8333b', '#b8000f', '#5c0008'),
  preset('isbank', 'İş Bankası laciverti', '#2f6fd6', '#013682', '#001a45'),
  preset('yapikredi', 'Yapı Kredi mavisi', '#2b86e0', '#004990', '#00264d'),
  preset('qnb', 'QNB bordosu', '#c0337f', '#870052', '#45002a'),
  preset('halkbank', 'Halkbank mavisi', '#2aa3e0', '#005697', '#002f55'),
  preset('denizbank', 'DenizBank mavisi', '#2f8fe8', '#00529a', '#002a52'),
  preset('teb', 'TEB yeşili', '#3ccf7a', '#00953a', '#00561f'),
  preset('kuveytturk', 'Kuveyt Türk yeşili', '#3cc9a9', '#16a086', '#0a5c4c'),
  preset('enpara', 'Enpara moru', '#d77ccb', '#b44ea7', '#6e2364'),
  preset('ing', 'ING turuncusu', '#ff9a4d', '#ff6200', '#b33f00'),
]);

// The card colours the card forms offer.
export const gradientChoices = bankGradients;

const presetsById = new Map(bankGradients.map((row) => [row.id, row]));

// The stylesheet's card gradients.
export const cardPresets: readonly string[] = Object.freeze(
  ['kobalt', 'firuze', 'lale', 'nar', 'kiremit', 'safran', 'zeytin', 'deniz', 'patlican', 'gece', 'obsidyen'].map(
    (name) => `var(--sir-${name})`,
  ),
);

export const defaultCardGradient = 'var(--sir-patlican)';

export const legacyGradients: ReadonlyMap<string, string> = new Map([
  ['var(--grad-card-blue)', 'var(--sir-kobalt)'],
  ['var(--grad-card-orange)', 'var(--sir-kiremit)'],
  ['var(--grad-card-green)', 'var(--sir-firuze)'],
  ['var(--grad-card-purple)', 'var(--sir-patlican)'],
  ['linear-gradient(150deg, #ff5fa2 0%, #e0369b 55%, #8a3dff 100%)', 'var(--sir-lale)'],
  ['linear-gradient(150deg, #ff5a4f 0%, #e5233d 55%, #a8123a 100%)', 'var(--sir-nar)'],
  ['linear-gradient(150deg, #3b5bff 0%, #1f2f9e 60%, #141c5e 100%)', 'var(--sir-gece)'],
  ['linear-gradient(150deg, #22d3e6 0%, #0fa3c8 55%, #1f6fd6 100%)', 'var(--sir-deniz)'],
  ['linear-gradient(150deg, #f7d27a 0%, #d9a23a 55%, #a8731c 100%)', 'var(--sir-safran)'],
  ['linear-gradient(150deg, #3a3a52 0%, #1d1d2e 55%, #0b0b14 100%)', 'var(--sir-obsidyen)'],
]);

// The bank's preset; else one derived from the bank colour; else null.
export function bankGradient(bankId: string | null | undefined): string | null {
  if (!bankId) return null;
  const own = presetsById.get(`b-${bankId}`);
  if (own) return own.css;
  const color = bankById(bankId)?.color;
  return color ? gradientCss(shadeColor(color, 0.3), color, shadeColor(color, -0.45)) : null;
}

export function cardGradient(stored: string | null | undefined): string {
  if (!stored) return defaultCardGradient;
  return legacyGradients.get(stored) ?? stored;
}

export function isCardPreset(stored: string | null | undefined): boolean {
  return !stored || cardGradient(stored).startsWith('var(--sir-');
}

// Card faces now take their bank's colours: a label still holding a card
// preset (or an older text standing for one) gets its bank's gradient, or,
// without a known bank, the bank gradients in turn. Returns the same map when
// nothing changed, so an unchanged state is not saved again.
export function migrateLabelGradients<M extends Labels>(labels: M): M | Map<string, Label> {
  let next: Map<string, Label> | null = null;
  let turn = 0;
  for (const [id, label] of labels) {
    if (!label.gradient || !isCardPreset(label.gradient)) continue;
    let gradient = bankGradient(label.bank_id);
    if (gradient === null) {
      gradient = bankGradients[turn % bankGradients.length]!.css;
      turn += 1;
    }
    next ??= new Map(labels);
    next.set(id, { ...label, gradient });
  }
  return next ?? labels;
}

export function itemGradient(label: Pick<Label, 'gradient' | 'bank_id'> | null | undefined, kind: string): string | null {
  return kind === 'card' ? cardGradient(label?.gradient) : bankGradient(label?.bank_id);
}
