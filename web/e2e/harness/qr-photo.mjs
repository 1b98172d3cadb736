// A QR code as a phone camera sees it: a screenshot of the picture on the
// page, decoded to pixels by the page itself and read by jsQR.

import jsQR from 'jsqr';

/**
 * The `ImageData` of a PNG given in base64, decoded by the page: run in the
 * page, as `(${imageDataOf})(…)`, it uses nothing outside itself.
 */
export async function imageDataOf(base64) {
  const image = new Image();
  image.src = `data:image/png;base64,${base64}`;
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  return context.getImageData(0, 0, canvas.width, canvas.height);
}

/** The RGBA pixels of a PNG, decoded by the page. */
export function pixelsOf(page, png) {
  return page.evaluate(
    `(${imageDataOf})(${JSON.stringify(png.toString('base64'))}).then((d) => ({ width: d.width, height: d.height, data: [...d.data] }))`,
  );
}

/** The text of the QR code `picture` (a locator) shows, or null when it cannot be read. */
export async function photographQr(page, picture) {
  const { width, height, data } = await pixelsOf(page, await picture.screenshot());
  return jsQR(Uint8ClampedArray.from(data), width, height, { inversionAttempts: 'dontInvert' })?.data ?? null;
}
