// Coordinates of the analysis charts are written with one decimal: enough for
// a crisp line, and the same text for the same figure on every drawing.

export function svgNumber(value: number): string {
  const rounded = Math.round(value * 10) / 10;
  return String(Object.is(rounded, -0) ? 0 : rounded);
}
