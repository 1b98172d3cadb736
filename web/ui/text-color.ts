// The text colour a badge or a card face writes in.

const HEX_COLOR = /^#?([0-9a-fA-F]{6})$/;

function channels(hex: string): [number, number, number] {
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16)) as [number, number, number];
}

function linearChannel(value: number): number {
  const v = value / 255;
  return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
}

// The text colour that reads on a background: the theme's ink on light
// colours (relative luminance above 0.179), white on dark ones and on any
// text that is not a six-digit hexadecimal colour.
export function textColorOn(color: string | null | undefined): 'var(--ink)' | '#fff' {
  const match = HEX_COLOR.exec(String(color ?? '').trim());
  if (!match) return '#fff';
  const [r, g, b] = channels(match[1]!).map(linearChannel) as [number, number, number];
  const luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  return luminance > 0.179 ? 'var(--ink)' : '#fff';
}
