// The banks, card networks and card programs the application has a mark for,
// with one look-up by id and kind. No bank's, network's or program's own mark
// is shipped: each image is a plain tile of ours holding a short name, drawn
// here as a small SVG document.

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

function row(id: string, kind: LogoKind, name: string, short: string): LogoRow {
  return Object.freeze({ id, kind, name, url: logoTileUrl(short) });
}

export const LOGO_CATALOG: readonly LogoRow[] = Object.freeze([
  row('akbank', 'bank', 'Akbank', 'Akbank'),
  row('albaraka', 'bank', 'Albaraka Türk', 'Albaraka'),
  row('anadolubank', 'bank', 'Anadolubank', 'Anadolubank'),
  row('denizbank', 'bank', 'DenizBank', 'DenizBank'),
  row('enpara', 'bank', 'Enpara Bank', 'Enpara'),
  row('fibabanka', 'bank', 'Fibabanka', 'Fibabanka'),
  row('garanti', 'bank', 'Garanti BBVA', 'Garanti'),
  row('halkbank', 'bank', 'Halkbank', 'Halkbank'),
  row('hsbc', 'bank', 'HSBC', 'HSBC'),
  row('ing', 'bank', 'ING', 'ING'),
  row('isbank', 'bank', 'Türkiye İş Bankası', 'İş Bankası'),
  row('kuveytturk', 'bank', 'Kuveyt Türk', 'Kuveyt Türk'),
  row('odeabank', 'bank', 'Odeabank', 'Odeabank'),
  row('qnb', 'bank', 'QNB Bank', 'QNB'),
  row('sekerbank', 'bank', 'Şekerbank', 'Şekerbank'),
  row('teb', 'bank', 'TEB', 'TEB'),
  row('tom', 'bank', 'T.O.M. Katılım Bankası', 'T.O.M.'),
  row('turkiyefinans', 'bank', 'Türkiye Finans', 'Türkiye Finans'),
  row('vakifbank', 'bank', 'VakıfBank', 'VakıfBank'),
  row('yapikredi', 'bank', 'Yapı Kredi', 'Yapı Kredi'),
  row('ziraat', 'bank', 'T.C. Ziraat Bankası', 'Ziraat'),
  row('ziraatdinamik', 'bank', 'Ziraat Dinamik Banka', 'Dinamik'),
  row('amex', 'network', 'American Express', 'AMEX'),
  row('mastercard', 'network', 'Mastercard', 'Mastercard'),
  row('visa', 'network', 'Visa', 'VISA'),
  row('troy', 'network', 'TROY', 'TROY'),
  row('adios', 'program', 'adios', 'adios'),
  row('axess', 'program', 'Axess', 'Axess'),
  row('bankkart', 'program', 'Bankkart', 'Bankkart'),
  row('bonus', 'program', 'Bonus', 'Bonus'),
  row('crystal', 'program', 'Crystal', 'Crystal'),
  row('maximum', 'program', 'Maximum', 'Maximum'),
  row('miles_smiles', 'program', 'Miles&Smiles (Garanti BBVA)', 'Miles&Smiles'),
  row('on', 'program', 'ON Kredi Kartı', 'ON'),
  row('paraf', 'program', 'Paraf', 'Paraf'),
  row('passo', 'program', 'Passo / Passolig Kredi Kartı', 'Passo'),
  row('play', 'program', 'Play', 'Play'),
  row('qnb_card', 'program', 'QNB Kredi Kartı', 'QNB Kart'),
  row('world', 'program', 'World', 'World'),
]);

/** The row with this id and kind; nothing for an empty id. */
export function findLogo(id: string | null | undefined, kind: LogoKind): LogoRow | undefined {
  if (!id) return undefined;
  return LOGO_CATALOG.find((logo) => logo.id === id && logo.kind === kind);
}
