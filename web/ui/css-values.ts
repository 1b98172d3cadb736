// Values that come from labels and profiles (other members of a shared
// profile, imported files) reach styles only through these guards: anything
// but the forms the application itself writes falls back to a fixed token.

const HEX_COLOR = /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i;

/** A profile's colour as a CSS colour: "#rgb" or "#rrggbb", else the muted ink. */
export function profileColor(value: string | null | undefined): string {
  return typeof value === 'string' && HEX_COLOR.test(value) ? value : 'var(--ink-3)';
}
