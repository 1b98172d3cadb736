// The application's one mark: a calendar sheet in the accent colours (a teal
// header with two binder rings over a blue page) carrying a white "P".
// The shape is defined once below; this script writes it as the scalable SVG
// and draws every PNG from the same geometry (16×16 samples per pixel): the
// icon sizes of the hicolor theme, which the desktop entry and the window
// name, and the page's own two, the favicon and the sidebar's mark. So they
// never disagree. Output is deterministic.
//
//   node packaging/make-icons.mjs           writes the files
//   node packaging/make-icons.mjs --check   fails when a committed file differs
//                                           (PNGs by their pixels, so another
//                                           zlib's compression does not count)
import { readFileSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync, inflateSync } from 'node:zlib';

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const ICON_NAME = 'app.tesmaron.desktop';
const SIZES = [48, 64, 96, 128, 256];

// Geometry on a 256-unit canvas.
const BLUE = [0x25, 0x63, 0xd9];
const TEAL = [0x0d, 0x94, 0x88];
const WHITE = [0xff, 0xff, 0xff];
const TILE = { min: 8, max: 248, radius: 56 };
const HEADER_BOTTOM = 72;
const RINGS = [76, 164].map((left) => ({ left, right: left + 16, top: 24, bottom: 56, radius: 8 }));
// The letter: a stem with a bowl whose right side is a half circle.
const STEM = { left: 86, right: 114, top: 96, bottom: 216 };
const BOWL = { right: 134, top: 96, bottom: 172, innerTop: 124, innerBottom: 144 };
const BOWL_CENTRE_Y = (BOWL.top + BOWL.bottom) / 2;
const BOWL_RADIUS = (BOWL.bottom - BOWL.top) / 2;
const HOLE_RADIUS = (BOWL.innerBottom - BOWL.innerTop) / 2;

const hex = (rgb) => `#${rgb.map((c) => c.toString(16).padStart(2, '0')).join('').toUpperCase()}`;

function svg() {
  const { min, max, radius } = TILE;
  const header =
    `M${min} ${HEADER_BOTTOM}V${min + radius}A${radius} ${radius} 0 0 1 ${min + radius} ${min}` +
    `H${max - radius}A${radius} ${radius} 0 0 1 ${max} ${min + radius}V${HEADER_BOTTOM}Z`;
  const letter =
    `M${STEM.left} ${STEM.top}H${BOWL.right}` +
    `A${BOWL_RADIUS} ${BOWL_RADIUS} 0 0 1 ${BOWL.right} ${BOWL.bottom}` +
    `H${STEM.right}V${STEM.bottom}H${STEM.left}Z` +
    `M${STEM.right} ${BOWL.innerTop}H${BOWL.right}` +
    `A${HOLE_RADIUS} ${HOLE_RADIUS} 0 0 1 ${BOWL.right} ${BOWL.innerBottom}H${STEM.right}Z`;
  const rings = RINGS.map(
    (r) =>
      `  <rect x="${r.left}" y="${r.top}" width="${r.right - r.left}" height="${r.bottom - r.top}" ` +
      `rx="${r.radius}" fill="${hex(WHITE)}"/>\n`,
  ).join('');
  return (
    '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n' +
    `  <rect x="${min}" y="${min}" width="${max - min}" height="${max - min}" rx="${radius}" fill="${hex(BLUE)}"/>\n` +
    `  <path fill="${hex(TEAL)}" d="${header}"/>\n` +
    rings +
    `  <path fill="${hex(WHITE)}" fill-rule="evenodd" d="${letter}"/>\n` +
    '</svg>\n'
  );
}

// Inside a rectangle whose corners are rounded with `radius`.
function inRoundedRect(x, y, { left, right, top, bottom, radius }) {
  if (x < left || x > right || y < top || y > bottom) return false;
  const cx = Math.min(Math.max(x, left + radius), right - radius);
  const cy = Math.min(Math.max(y, top + radius), bottom - radius);
  return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2;
}

const inTile = (x, y) =>
  inRoundedRect(x, y, { left: TILE.min, right: TILE.max, top: TILE.min, bottom: TILE.max, radius: TILE.radius });

function inLetter(x, y) {
  const stem = x >= STEM.left && x <= STEM.right && y >= STEM.top && y <= STEM.bottom;
  const bowlBox = x >= STEM.left && x <= BOWL.right && y >= BOWL.top && y <= BOWL.bottom;
  const bowlCap = x >= BOWL.right && (x - BOWL.right) ** 2 + (y - BOWL_CENTRE_Y) ** 2 <= BOWL_RADIUS ** 2;
  const holeBox = x > STEM.right && x <= BOWL.right && y > BOWL.innerTop && y < BOWL.innerBottom;
  const holeCap = x >= BOWL.right && (x - BOWL.right) ** 2 + (y - BOWL_CENTRE_Y) ** 2 < HOLE_RADIUS ** 2;
  return stem || ((bowlBox || bowlCap) && !holeBox && !holeCap);
}

// The colour at a point, or null outside the icon.
function colourAt(x, y) {
  if (!inTile(x, y)) return null;
  if (inLetter(x, y) || RINGS.some((r) => inRoundedRect(x, y, r))) return WHITE;
  return y < HEADER_BOTTOM ? TEAL : BLUE;
}

// RGBA pixels of the icon at `size`×`size`.
function draw(size) {
  const samples = 16;
  const scale = 256 / size;
  const pixels = Buffer.alloc(size * size * 4);
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      const sum = [0, 0, 0];
      let covered = 0;
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const colour = colourAt((px + (sx + 0.5) / samples) * scale, (py + (sy + 0.5) / samples) * scale);
          if (colour === null) continue;
          covered++;
          for (let c = 0; c < 3; c++) sum[c] += colour[c];
        }
      }
      if (covered === 0) continue;
      const at = (py * size + px) * 4;
      // The mean colour of the covered part; coverage becomes the alpha.
      for (let c = 0; c < 3; c++) pixels[at + c] = Math.round(sum[c] / covered);
      pixels[at + 3] = Math.round((covered * 255) / (samples * samples));
    }
  }
  return pixels;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// The image data before compression: each row behind its filter byte (none).
function rows(size) {
  const pixels = draw(size);
  const out = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) pixels.copy(out, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return out;
}

function png(size) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits per channel
  header[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows(size), { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The header and decompressed image data of a PNG file, or null when it is
// not one.
function decodePng(bytes) {
  if (bytes.length < 8 || bytes.readUInt32BE(0) !== 0x89504e47) return null;
  let header = null;
  const data = [];
  for (let at = 8; at + 8 <= bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('ascii', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') header = Buffer.from(body);
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  try {
    return header && { header, rows: inflateSync(Buffer.concat(data)) };
  } catch {
    return null;
  }
}

function matches(file, expected) {
  let bytes;
  try {
    bytes = readFileSync(file);
  } catch {
    return false;
  }
  if (expected.size === undefined) return bytes.equals(expected.bytes);
  const found = decodePng(bytes);
  const want = decodePng(expected.bytes);
  return found !== null && found.header.equals(want.header) && found.rows.equals(want.rows);
}

const hicolor = path.join(root, 'packaging', 'icons', 'hicolor');
const pngFile = (file, size) => [file, { bytes: png(size), size }];
const outputs = [
  [path.join(hicolor, 'scalable', 'apps', `${ICON_NAME}.svg`), { bytes: Buffer.from(svg()) }],
  ...SIZES.map((n) => pngFile(path.join(hicolor, `${n}x${n}`, 'apps', `${ICON_NAME}.png`), n)),
  pngFile(path.join(root, 'web', 'public', 'favicon.png'), 64),
  pngFile(path.join(root, 'web', 'app', 'app-icon.png'), 96),
];

if (process.argv.includes('--check')) {
  const stale = outputs.filter(([file, expected]) => !matches(file, expected));
  for (const [file] of stale) console.error(`out of date: ${path.relative(root, file)}`);
  if (stale.length > 0) {
    console.error('run: node packaging/make-icons.mjs');
    process.exit(1);
  }
} else {
  for (const [file, { bytes }] of outputs) {
    mkdirSync(path.dirname(file), { recursive: true });
    writeFileSync(file, bytes);
  }
}
