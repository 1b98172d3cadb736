// The backgrounds a label stores (`Label.gradient`) for a card or an item:
// one gradient preset per major bank on the bank's colour from the bank
// catalog, gradients derived from the bank colour for the others, the
// stylesheet's card presets and the gradient texts that earlier versions
// stored. The page draws a stored background only through
// `ui/css-values.ts`, which lets the app's own forms of them through.

import { bankById, type Label, type Labels } from '../engine';

export interface GradientPreset {
  id: string; // "b-" followed by the bank id
  name: string;
  css: string;
}

export function gradientCss(light: string, base: string, dark: string): string {
  return `linear-gradient(155deg, ${light} 0%, ${base} 48%, ${dark} 100%)`;
}

// A bank's preset: its colour from the bank catalog between a lighter and a
// darker stop chosen for it.
function preset(bankId: string, name: string, light: string, dark: string): GradientPreset {
  const base = bankById(bankId)?.color;
  if (!base) throw new RangeError(`bankanın rengi yok: ${bankId}`);
  return Object.freeze({ id: `b-${bankId}`, name, css: gradientCss(light, base.toLowerCase(), dark) });
}

export const bankGradients: readonly GradientPreset[] = Object.freeze([
  preset('garanti', 'Garanti yeşili', '#2fb86e', '#004f24'),
  preset('vakifbank', 'VakıfBank sarısı', '#ffd24d', '#a86f00'),
  preset('ziraat', 'Ziraat kırmızısı', '#ff4a4f', '#8c0009'),
  preset('akbank', 'Akbank kırmızısı', '#e8333b', '#5c0008'),
  preset('isbank', 'İş Bankası laciverti', '#2f6fd6', '#001a45'),
  preset('yapikredi', 'Yapı Kredi mavisi', '#2b86e0', '#00264d'),
  preset('qnb', 'QNB bordosu', '#c0337f', '#45002a'),
  preset('halkbank', 'Halkbank mavisi', '#2aa3e0', '#002f55'),
  preset('denizbank', 'DenizBank mavisi', '#2f8fe8', '#002a52'),
  preset('teb', 'TEB yeşili', '#3ccf7a', '#00561f'),
  preset('kuveytturk', 'Kuveyt Türk yeşili', '#3cc9a9', '#0a5c4c'),
  preset('enpara', 'Enpara moru', '#d77ccb', '#6e2364'),
  preset('ing', 'ING turuncusu', '#ff9a4d', '#b33f00'),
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

const presetCss = (bankId: string) => bankGradients.find((row) => row.id === `b-${bankId}`)!.css;

// Bank presets of earlier versions whose middle colour was not the bank's
// own, and the preset each is drawn as now.
const earlierBankGradients: ReadonlyMap<string, string> = new Map([
  ['linear-gradient(155deg, #ffd24d 0%, #f2a900 48%, #a86f00 100%)', presetCss('vakifbank')],
  ['linear-gradient(155deg, #e8333b 0%, #b8000f 48%, #5c0008 100%)', presetCss('akbank')],
  ['linear-gradient(155deg, #ff9a4d 0%, #ff6200 48%, #b33f00 100%)', presetCss('ing')],
]);

/** Card presets of earlier versions, and the stylesheet's card preset each is drawn as now. */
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
  return legacyGradients.get(stored) ?? earlierBankGradients.get(stored) ?? stored;
}

/** Whether the stored background is one of the stylesheet's card presets (or none). */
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

// Lightens (t > 0, towards white) or darkens (t < 0, towards black) a
// "#rrggbb" colour by the share t. Worked in millionths so that halves round
// up exactly rather than as a float happens to land.
export function shadeColor(color: string, t: number): string {
  const match = /^#([0-9a-fA-F]{6})$/.exec(color);
  if (!match) throw new RangeError(`geçersiz renk: ${color}`);
  const scale = 1_000_000;
  const share = Math.round(t * scale);
  const shaded = [0, 2, 4].map((i) => {
    const l = parseInt(match[1]!.slice(i, i + 2), 16);
    const scaled = share > 0 ? l * scale + (255 - l) * share : l * (scale + share);
    return Math.floor((2 * scaled + scale) / (2 * scale));
  });
  return `#${shaded.map((c) => c.toString(16).padStart(2, '0')).join('')}`;
}
