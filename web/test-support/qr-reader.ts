// For tests: reads a drawn QrCode back as a phone camera would. The path's
// unit squares are painted #111 on white, a few pixels per module, and the
// picture goes to an independent QR decoder.

import jsQR from 'jsqr';

const SQUARE = /M(\d+) (\d+)h1v1h-1z/g;

/** The dark modules of the picture's path, as a grid of the view box's size; fails on any other path command. */
export function modulesOf(svg: SVGSVGElement): { size: number; dark: boolean[][] } {
  const size = Number(svg.getAttribute('viewBox')!.split(' ')[2]);
  const d = svg.querySelector('path')!.getAttribute('d')!;
  if (d.replace(SQUARE, '') !== '') throw new Error('the path holds more than unit squares');
  const dark = Array.from({ length: size }, () => new Array<boolean>(size).fill(false));
  for (const [, x, y] of d.matchAll(SQUARE)) dark[Number(y)]![Number(x)] = true;
  return { size, dark };
}

/** The decoded bytes of the picture, or null when no code is found. */
export function readQrBytes(svg: SVGSVGElement, scale = 4): number[] | null {
  const { size, dark } = modulesOf(svg);
  const side = size * scale;
  const pixels = new Uint8ClampedArray(side * side * 4).fill(255);
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) {
      if (dark[Math.floor(y / scale)]![Math.floor(x / scale)]) pixels.set([0x11, 0x11, 0x11, 255], (y * side + x) * 4);
    }
  }
  return jsQR(pixels, side, side, { inversionAttempts: 'dontInvert' })?.binaryData ?? null;
}

export function readQrText(svg: SVGSVGElement): string | null {
  const bytes = readQrBytes(svg);
  return bytes === null ? null : new TextDecoder().decode(new Uint8Array(bytes));
}
