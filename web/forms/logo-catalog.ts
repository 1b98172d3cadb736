// The banks, card networks and card programs the application has a mark for,
// with one look-up by id and kind. The rows come from the engine's catalogs
// (a bank, network or program with a `mark`), each kind in its catalog's
// order. No bank's, network's or program's own mark is shipped: each image is
// a plain tile of ours holding the mark's short text, drawn here as a small
// SVG document.

import { banks, cardNetworks, cardPrograms, type BrandMark } from '../engine';

export type LogoKind = 'bank' | 'network' | 'program';

export interface LogoRow {
  readonly id: string;
  readonly kind: LogoKind;
  /** The image's alternative text and tooltip. */
  readonly name: string;
  /** Usable directly as an image source. */
  readonly url: string;
}

const TILE_HEIGHT = 20;
const FONT_SIZE = 11;
/** A generous average advance of a bold sans-serif letter at that size. */
const LETTER_WIDTH = 7;

function escapeXml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.codePointAt(0)};`);
}

/** A rounded, neutral tile with the text in the middle, as an SVG data URL. */
export function logoTileUrl(text: string): string {
  const width = Math.round([...text].length * LETTER_WIDTH + 12);
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${TILE_HEIGHT}" viewBox="0 0 ${width} ${TILE_HEIGHT}">` +
    `<rect x="0.5" y="0.5" width="${width - 1}" height="${TILE_HEIGHT - 1}" rx="5" fill="#f1f3f7" stroke="#c3cad6"/>` +
    `<text x="50%" y="50%" dy="0.35em" text-anchor="middle" font-family="Inter, Arial, sans-serif" font-size="${FONT_SIZE}" ` +
    `font-weight="700" fill="#3a4560">${escapeXml(text)}</text></svg>`;
  return `data:image/svg+xml,${encodeURIComponent(svg)}`;
}

function row(id: string, kind: LogoKind, mark: BrandMark): LogoRow {
  return Object.freeze({ id, kind, name: mark.name, url: logoTileUrl(mark.short) });
}

export const LOGO_CATALOG: readonly LogoRow[] = Object.freeze([
  ...banks.flatMap((bank) => (bank.mark ? [row(bank.id, 'bank', bank.mark)] : [])),
  ...cardNetworks.map((network) => row(network.id, 'network', network.mark)),
  ...cardPrograms.map((program) => row(program.id, 'program', program.mark)),
]);

/** The row with this id and kind; nothing for an empty id. */
export function findLogo(id: string | null | undefined, kind: LogoKind): LogoRow | undefined {
  if (!id) return undefined;
  return LOGO_CATALOG.find((logo) => logo.id === id && logo.kind === kind);
}
