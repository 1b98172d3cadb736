// The text colour a badge or a card face writes in.

const HEX_COLOR = /^#?([0-9a-fA-F]{6})$/;

function channels(hex: string): [number, number, number] {
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16)) as [number, number, number];
}

function linearChannel(value: number): number {
  const v = value / 255;
  return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
}

// The text colour that reads on a background: dark ink on light colours
// (relative luminance above 0.179), white on dark ones and on any text that
// is not a six-digit hexadecimal colour. The dark ink is the same in both
// themes: the dark theme's own ink is light, and unreadable on a light colour.
export function textColorOn(color: string | null | undefined): 'var(--ink-on-light)' | '#fff' {
  const match = HEX_COLOR.exec(String(color ?? '').trim());
  if (!match) return '#fff';
  const [r, g, b] = channels(match[1]!).map(linearChannel) as [number, number, number];
  const luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  return luminance > 0.179 ? 'var(--ink-on-light)' : '#fff';
}

/** The contrast of two "#rrggbb" colours, 1 to 21. */
function contrastOf(a: string, b: string): number {
  const luminance = (hex: string) => {
    const [r, g, b] = channels(hex.slice(1)).map(linearChannel) as [number, number, number];
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (light + 0.05) / (dark + 0.05);
}

// What the card face lays under its text rows: a third of the way to this
// near-black behind white text (ui/styles/card-face.css).
const FACE_SHADE = '#080c18';
const FACE_SHADE_SHARE = 0.32;

/**
 * The ink of a card face's text on its gradient: white while it reads at
 * 4.5:1 on the gradient's first, lightest colour under the face's shade,
 * else dark. A gradient without a "#rrggbb" colour (a stylesheet preset,
 * all dark) keeps white.
 */
export function cardInk(gradient: string | null | undefined): 'light' | 'dark' {
  const first = /#[0-9a-fA-F]{6}\b/.exec(String(gradient ?? ''))?.[0];
  if (!first) return 'light';
  const shaded = channels(first.slice(1)).map((c, k) => Math.round(c * (1 - FACE_SHADE_SHARE) + channels(FACE_SHADE.slice(1))[k]! * FACE_SHADE_SHARE));
  const under = `#${shaded.map((c) => c.toString(16).padStart(2, '0')).join('')}`;
  return contrastOf('#ffffff', under) >= 4.5 ? 'light' : 'dark';
}
