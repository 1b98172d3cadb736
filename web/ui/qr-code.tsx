// The QR code of a text as one vector image: error correction level M, the
// smallest version that holds the text, the mask the encoder finds best, and
// a quiet zone of 3 modules. One path draws every dark module as a unit
// square, so the picture scales without blurring between modules.

import { useMemo } from 'preact/hooks';
import qrcode from 'qrcode-generator';

// The encoder's own byte mode keeps only the low byte of each character;
// texts go in as their UTF-8 bytes, which is what readers expect.
const utf8 = new TextEncoder();
qrcode.stringToBytes = (text: string) => Array.from(utf8.encode(text));

export const QR_QUIET_ZONE = 3;

export interface QrShape {
  /** Modules per side, quiet zone included: the view box's width and height. */
  size: number;
  /** "M<x> <y>h1v1h-1z" for every dark module. */
  path: string;
}

export function qrShape(metin: string): QrShape {
  const qr = qrcode(0, 'M');
  qr.addData(metin, 'Byte');
  qr.make();
  const count = qr.getModuleCount();
  const squares: string[] = [];
  for (let row = 0; row < count; row++) {
    for (let col = 0; col < count; col++) {
      if (qr.isDark(row, col)) squares.push(`M${col + QR_QUIET_ZONE} ${row + QR_QUIET_ZONE}h1v1h-1z`);
    }
  }
  return { size: count + 2 * QR_QUIET_ZONE, path: squares.join('') };
}

export function QrCode({ metin }: { metin: string }) {
  const { size, path } = useMemo(() => qrShape(metin), [metin]);
  return (
    <svg
      class="py-karekod"
      xmlns="http://www.w3.org/2000/svg"
      viewBox={`0 0 ${size} ${size}`}
      shape-rendering="crispEdges"
      role="img"
      aria-label="Eşleştirme karekodu"
    >
      <rect width={size} height={size} fill="#fff" />
      <path d={path} fill="#111" />
    </svg>
  );
}
